// The rows a quarter's return will need, counted before the build. The
// passes that write deductee rows are followed with grouped reads of the same
// tables: the tax deposited under the quarter's challans, the tax deducted
// but not deposited, and (when asked for) the salaries paid without
// deduction. A row the pass would skip (an employee the company database
// does not hold, an amount that is all deposited, a salary without a valid
// PAN) is not counted. What only the build can know is left out: the salary
// rows of employees no challan brings in come from the quarter's projection.
// So the count never exceeds what the build writes. A read that fails counts
// nothing: the build meets the same fault and reports it.
#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/projection_master.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

// A sum of `amount` grouped by employee and pay code, by "id|code" in lower case.
std::unordered_map<std::string, double> sumsByEmployeeAndCode(db::Database& database,
                                                              const std::string& sql, int month) {
    std::unordered_map<std::string, double> sums;
    db::Recordset rs = database.OpenRecordset(sql, month);
    for (; !rs.Eof(); rs.MoveNext())
        sums[vb::LCase(NZText(rs.Fields(0).Value())) + "|" +
             vb::LCase(NZText(rs.Fields(1).Value()))] += NZAmount(rs.Fields(2).Value());
    return sums;
}

// Runs one part of the count; a failure leaves its rows uncounted.
template <class Fn>
void quietly(Fn&& part) {
    try {
        part();
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception&) {
    }
}

// The deductee rows counted so far, and the employees they name. A detail of
// someone the company database does not hold gives no deductee row.
class DeducteeCount {
  public:
    // The company's employees by lower-case id, with their PANs.
    DeducteeCount() {
        quietly([&] {
            db::Recordset rs =
                context().CompanyDatabase->OpenRecordset("Select EmpId, PAN from Employee");
            for (; !rs.Eof(); rs.MoveNext())
                employees_.emplace(vb::LCase(NZText(rs["EmpId"])), NZText(rs["PAN"]));
        });
    }
    void add(const std::string& empId, long n) {
        const std::string key = vb::LCase(empId);
        if (n <= 0 || !employees_.count(key)) return;
        rows_ += n;
        deductees_.insert(key);
    }
    // Whether the company holds the employee and his PAN is valid.
    bool hasValidPan(const std::string& empId) const {
        auto found = employees_.find(vb::LCase(empId));
        return found != employees_.end() && IsValidPAN(found->second);
    }
    long rows() const { return rows_; }
    long deductees() const { return static_cast<long>(deductees_.size()); }

  private:
    std::unordered_map<std::string, std::string> employees_;
    long rows_ = 0;
    std::unordered_set<std::string> deductees_;
};

// The tax deposited: a row for each detail of the quarter's months under a
// recorded challan.
void countDeposited(DeducteeCount& count, const std::vector<vb::Variant>& months) {
    if (months.empty()) return;
    const std::string ay = context().AssessmentYear;
    quietly([&] {
        db::Recordset rs = context().TdsDatabase->OpenRecordsetWith(
            "Select EmpId, Count(*) AS N from DepositSalaryDetails" + ay + " where MonthNo in (" +
                db::Placeholders(months.size()) + ") and DepositId in (Select DepositId from " +
                "DepositSalary" + ay + ") group by EmpId",
            months);
        for (; !rs.Eof(); rs.MoveNext())
            count.add(NZText(rs["EmpId"]), static_cast<long>(NZAmount(rs["N"])));
    });
}

// The tax deducted but not deposited in the payroll month `mv`: when its
// deductions exceed its deposits, a row for each pay row whose tax is not all
// deposited.
void countNotDeposited(DeducteeCount& count, const std::string& mv) {
    Context& cx = context();
    const std::string ay = cx.AssessmentYear;
    const std::string t30 = cx.T30Column;
    quietly([&] {
        const int month = static_cast<int>(vb::Val(mv.substr(4)));
        const double deducted =
            NZAmount(cx.TempDatabase->OpenRecordset("Select Sum(" + t30 + ") from PayDetails" + mv)
                         .Fields(0)
                         .Value());
        const double deposited = NZAmount(
            cx.TdsDatabase
                ->OpenRecordset(
                    "Select Sum(Amount) from DepositSalaryDetails" + ay + " where MonthNo=?", month)
                .Fields(0)
                .Value());
        if (!(deposited < deducted)) return;
        const auto already =
            sumsByEmployeeAndCode(*cx.TdsDatabase,
                                  "Select EmpId, Paycode, Sum(Amount) from DepositSalaryDetails" +
                                      ay + " where MonthNo=? group by EmpId, Paycode",
                                  month);
        const auto refunds =
            sumsByEmployeeAndCode(*cx.TdsDatabase,
                                  "Select EmpId, PaymentCode, Sum(Amount) from tblTDSAdjustments" +
                                      ay + " where MonthNo=? group by EmpId, PaymentCode",
                                  month);
        db::Recordset rs = cx.TempDatabase->OpenRecordset(
            "Select Employee.EmpId, " + t30 + ", PayCode from Paydetails" + mv +
            " inner join Employee on Paydetails" + mv + ".empid=Employee.Empid where " + t30 +
            ">0 " + cx.DisabledGradesFilter);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string key =
                vb::LCase(NZText(rs.Fields(0).Value())) + "|" + vb::LCase(NZText(rs["PayCode"]));
            auto sumOf = [&key](const std::unordered_map<std::string, double>& sums) {
                auto it = sums.find(key);
                return it == sums.end() ? 0.0 : it->second;
            };
            const double amount =
                std::max(0.0, NZAmount(rs.Fields(1).Value()) - sumOf(already) + sumOf(refunds));
            if (amount > 0) count.add(NZText(rs.Fields(0).Value()), 1);
        }
    });
}

// The salaries paid without deduction in the payroll month `mv`: a row for
// each such pay row of an employee with a valid PAN.
void countPaidWithoutDeduction(DeducteeCount& count, const std::string& mv) {
    Context& cx = context();
    quietly([&] {
        db::Recordset rs = cx.TempDatabase->OpenRecordset(
            "Select Employee.EmpId from Paydetails" + mv + " inner join Employee on Paydetails" +
            mv + ".empid=Employee.Empid where " + cx.T30Column + "=0 " + cx.DisabledGradesFilter);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string id = NZText(rs.Fields(0).Value());
            if (count.hasValidPan(id)) count.add(id, 1);
        }
    });
}

}  // namespace

ReturnBuilder::SheetRows ReturnBuilder::rowsAtLeast() const {
    Context& cx = context();
    const ReturnChoices& choices = choices_;
    DeducteeCount count;
    bool companyHasRow = false;
    quietly(
        [&] { companyHasRow = !cx.CompanyDatabase->OpenRecordset("Select * from Company").Eof(); });
    std::vector<vb::Variant> months;
    if (!choices.vMonthStringForInQuery.empty())
        for (const std::string& part : vb::Split(choices.vMonthStringForInQuery, ","))
            months.emplace_back(static_cast<std::int32_t>(vb::Val(part)));

    countDeposited(count, months);
    if (companyHasRow)
        for (const std::string& mv : vb::Split(choices.vMonthString, ","))
            if (IsMonthValue(mv) && PayrollMonthExists(mv)) countNotDeposited(count, mv);
    // The salaries paid without deduction are counted when they are asked for.
    if (choices.BAllEmployeesinAnnexure1 && companyHasRow) {
        const int ayFirst = ret::assessmentFirstYear(cx.AssessmentYear);
        for (const vb::Variant& m : months) {
            const int month = static_cast<int>(m.toLong());
            const std::string mv = ret::monthValueText(month, ayFirst, cx.TdsMarchToFebSetting);
            if (IsMonthValue(mv) && TableExists(cx.TempDatabase, "Paydetails" + mv))
                countPaidWithoutDeduction(count, mv);
        }
    }

    SheetRows needed;
    needed.deductees = 1 + count.rows();  // the heading row and the deductee rows
    if (choices.QuarterNo == 4) needed.salaries = SalaryHeaderRows + count.deductees();
    return needed;
}

}  // namespace tds
