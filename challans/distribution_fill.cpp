/*
 * Works out which deducted tax a challan can still be distributed over. ReadDistribution walks the
 * ticked months, reads the payroll rows from the temporary database, and sets each against the
 * adjustments and deposits in the TDS database; what is not yet covered becomes a line. The month
 * helpers turn a position in the TDS year into a calendar month and a payroll table suffix.
 * EmployeeConditionFromSelection prepares the text that a caller puts in the filter's
 * employeeCondition before the read.
 */
#include "challans/distribution_fill.h"

#include <cctype>

#include "challans/challan_records.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Values bind by position as month, pay code, employee and then id, so the SQL must hold its
// placeholders in that order, and withId must be true exactly when it has the fourth. A Sum
// without GROUP BY returns one row even when nothing matches, so no Eof test is needed.
double single(db::Database& db, const std::string& sql, std::int32_t id, const std::string& emp,
              int month, const std::string& code, bool withId) {
    auto rs = withId ? db.OpenRecordset(sql, month, code, emp, id)
                     : db.OpenRecordset(sql, month, code, emp);
    return NZAmount(rs.Fields(0).Value());
}

// Null and blank parts are skipped before the separator is added, so a missing middle name leaves
// no double blank.
std::string nameOf(db::Recordset& rs) {
    std::string name;
    for (const char* part : {"FName", "MName", "LName"}) {
        const vb::Variant& v = rs[part];
        const std::string text = v.isNull() ? std::string() : vb::Trim(v.toString());
        if (text.empty()) continue;
        if (!name.empty()) name += " ";
        name += text;
    }
    return vb::ProperCase(name);
}

// The cast matters: isalnum is undefined for negative values, which a plain char may hold for
// non-ASCII bytes.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

// From April, k = 0 gives 3 % 12 + 1 = 4 and k = 9 gives 12 % 12 + 1 = 1, January. From March, k =
// 0 gives 3 and k = 11 gives 2.
int tdsMonthNumber(int k, bool marchToFeb) {
    return (k + (marchToFeb ? 2 : 3)) % 12 + 1;
}

// The TDS year lies one year before the assessment year. For "20162017", first is 2015 and last is
// 2016, so April is 201504 and the following March 201603; with March first, March is 201503
// instead.
std::string tdsMonthValue(const std::string& assessmentYear, int k, bool marchToFeb) {
    const int month = tdsMonthNumber(k, marchToFeb);
    const int first = static_cast<int>(vb::Val(vb::Left(assessmentYear, 4))) - 1;
    const int last = static_cast<int>(vb::Val(vb::Right(assessmentYear, 4))) - 1;
    const bool firstYear = month >= (marchToFeb ? 3 : 4);
    return std::to_string((firstYear ? first : last) * 100 + month);
}

std::vector<DistributionLine> ReadDistribution(
    const DistributionFilter& filter, bool modify, std::int32_t depositId,
    const std::function<std::string(const std::string& key)>& payTypeName) {
    Context& c = context();
    std::vector<DistributionLine> lines;
    // Without codes the list in the payroll query would be "in ()", which is not usable SQL.
    if (vb::Trim(filter.selectedPayCodes).empty()) return lines;
    const std::string details = depositDetailsTable(c.AssessmentYear);
    const std::string refunds = "Select Sum(Amount) from tblTDSAdjustments" + c.AssessmentYear +
                                " where MonthNo=? and PaymentCode=? and Empid=?";
    // In modify mode the challan's own rows are left out, as they would otherwise use up the
    // balance being edited. The extra placeholder stands last to suit the binding order in single.
    const std::string depositedSql = "Select Sum(Amount) from " + details +
                                     " where MonthNo=? and Paycode=? and EmpId=?" +
                                     (modify ? " and DepositId<>?" : "");
    const std::string ownSql = "Select Sum(Amount), Sum(IT), Sum(Surcharge), Sum(Ecess) from " +
                               details +
                               " where MonthNo=? and Paycode=? and EmpId=? and DepositId=?";
    const std::string t30 = "[" + c.T30Column + "]";
    for (int k = 0; k < 12; ++k) {
        if (!filter.months[static_cast<std::size_t>(k)]) continue;
        const std::string month = tdsMonthValue(c.AssessmentYear, k, c.TdsMarchToFebSetting);
        // Tested before the PayDetails table of the month is named in a query, so months outside
        // the payroll are passed over.
        if (c.CompanyDatabase
                ->OpenRecordset("Select * from PayrollData where Monthval=?", vb::Val(month))
                .Eof())
            continue;
        const int monthNo = tdsMonthNumber(k, c.TdsMarchToFebSetting);
        const std::string pay = "PayDetails" + month;
        // The pay codes and the employee condition are spliced in as SQL text, so they must arrive
        // already quoted, and a condition that is not blank must begin with "and".
        auto rs = c.TempDatabase->OpenRecordset(
            "Select " + pay + "." + t30 +
            " AS TDS, Employee.FName, Employee.MName, "
            "Employee.LName, Employee.EmpId, " +
            pay + ".PayCode from " + pay + " INNER JOIN Employee ON " + pay +
            ".EmpId = Employee.EmpId where " + pay + "." + t30 + "<>0 and " + pay +
            ".PayCode in (" + filter.selectedPayCodes + ")" + filter.employeeCondition +
            " order by Employee.EmpId");
        for (; !rs.Eof(); rs.MoveNext()) {
            DistributionLine line;
            line.empId = rs["EmpId"].toString();
            const std::string code = rs["PayCode"].isNull() ? "" : rs["PayCode"].toString();
            // Adjustments are added with their own sign: 1000 in the payroll and -200 in the
            // adjustments give 800 deducted.
            line.deducted = NZAmount(rs["TDS"]) +
                            single(*c.TdsDatabase, refunds, 0, line.empId, monthNo, code, false);
            line.deposited =
                single(*c.TdsDatabase, depositedSql, depositId, line.empId, monthNo, code, modify);
            if (modify) {
                auto own =
                    c.TdsDatabase->OpenRecordset(ownSql, monthNo, code, line.empId, depositId);
                line.amount = NZAmount(own.Fields(0).Value());
                line.incomeTax = NZAmount(own.Fields(1).Value());
                line.surcharge = NZAmount(own.Fields(2).Value());
                line.ecess = NZAmount(own.Fields(3).Value());
                // A stored amount larger than its split has the difference put into income tax:
                // amount 1030 with cess 30 and no other part gives income tax 1000.
                if (line.amount > line.incomeTax + line.surcharge + line.ecess)
                    line.incomeTax = line.amount - line.surcharge - line.ecess;
            }
            // With 1030 deducted and 500 deposited the line stays with a balance of 530; with 1030
            // deposited it is dropped.
            if (!(line.deducted > 0 && line.deducted > line.deposited)) continue;
            line.balance = line.deducted - line.deposited;
            line.name = nameOf(rs);
            line.monthNo = monthNo;
            line.monthName = vb::monthName(monthNo, false);
            line.payTypeKey = "QelvarKey" + code;
            line.payTypeName = payTypeName ? payTypeName(line.payTypeKey) : std::string();
            lines.push_back(std::move(line));
        }
    }
    if (!lines.empty()) {
        auto info = c.TdsDatabase->OpenRecordset(
            "Select Empid, IsManuallySurEcess from ProjectionInformation" + c.AssessmentYear);
        for (auto& line : lines) {
            if (info.RecordCount() == 0) break;
            info.FindFirst("Empid='" + vb::Replace(line.empId, "'", "''") + "'");
            // NoMatch is tested first, so the column is read only when the employee was found; a
            // missing row or a Null leaves the flag false.
            line.surchargeApplicable = !info.NoMatch() && !info["IsManuallySurEcess"].isNull() &&
                                       info["IsManuallySurEcess"].toBool();
        }
    }
    return lines;
}

std::string EmployeeConditionFromSelection(const std::string& employees) {
    // "where" outside literals becomes " and "; literals are copied as written.
    std::string out;
    for (std::size_t i = 0; i < employees.size();) {
        const char ch = employees[i];
        // Quotes delimit texts and # delimits dates in Jet SQL. A doubled quote inside a text, as
        // in 'O''N', belongs to it and does not end it; # has no such doubling.
        if (ch == '\'' || ch == '"' || ch == '#') {
            std::size_t j = i + 1;
            while (j < employees.size()) {
                if (employees[j] == ch) {
                    if (ch != '#' && j + 1 < employees.size() && employees[j + 1] == ch) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A literal that is never closed runs to the end of the text, which also ends the
            // loop.
            const std::size_t end = j < employees.size() ? j + 1 : j;
            out.append(employees, i, end - i);
            i = end;
            continue;
        }
        // Both neighbours are checked so that only the whole word matches: "elsewhere" and
        // "where_1" are copied unchanged.
        if (isWordChar(ch) && (i == 0 || !isWordChar(employees[i - 1])) &&
            vb::LCase(employees.substr(i, 5)) == "where" &&
            (i + 5 >= employees.size() || !isWordChar(employees[i + 5]))) {
            out += " and ";
            i += 5;
            continue;
        }
        out += ch;
        ++i;
    }
    return db::replaceJetColumn(out, "EmpId", "Employee.EmpId");
}

}  // namespace tds
