// The salary rows of the fourth quarter (Annexure II): one row per employee
// with the year's salary, chapter VI-A deductions and tax, taken from the
// fourth-quarter projection.
#include "return_workbook/annexure2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_set>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/os/files.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_tests.h"
#include "projection/tax_step.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

std::shared_ptr<AnnexureIIRoutines>& installed() {
    static std::shared_ptr<AnnexureIIRoutines> routines = std::make_shared<AnnexureIIRoutines>();
    return routines;
}

std::string dateTextOf(vb::Date d) {
    return vb::Format(vb::Variant(d), "dd/MM/yyyy");
}

// A stored date as the return writes it (dd/MM/yyyy); "" when missing.
std::string storedDateText(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return "";
    if (v.isDate()) return dateTextOf(v.toDate());
    return vb::Trim(v.toString());
}

// The quoted ids of an id list ('E001','E002', quotes inside doubled) one by one.
std::vector<std::string> quotedIds(const std::string& list) {
    std::vector<std::string> ids;
    std::string cur;
    bool inside = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const char ch = list[i];
        if (!inside) {
            if (ch == '\'') inside = true, cur.clear();
            continue;
        }
        if (ch == '\'') {
            if (i + 1 < list.size() && list[i + 1] == '\'') {
                cur += '\'';
                ++i;
            } else {
                inside = false;
                ids.push_back(cur);
            }
        } else {
            cur += ch;
        }
    }
    return ids;
}

std::string quoted(const std::string& id) {
    return "'" + vb::Replace(id, "'", "''") + "'";
}

// The amount of each projection code of one employee (the first row of a code counts).
using CodeAmounts = std::map<std::string, double>;

CodeAmounts projectionAmounts(const std::string& empId) {
    CodeAmounts out;
    db::Recordset rs = context().TempDatabase->OpenRecordset(
        "Select * from ProjectionReport Where EmpId=?", empId);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string code = vb::UCase(NZText(rs["Tbl"]));
        if (!out.count(code)) out[code] = NZAmount(rs["Taxable"]);
    }
    return out;
}

// Whether the employee's projection is to charge him the higher rate: his
// PAN (missing: "") is not valid and his projection setting asks for it.
bool higherRateAsked(const std::string& empId, const std::string& pan) {
    if (IsValidPAN(pan)) return false;
    const vb::Variant custom = GetProjectionInformation(empId, "customisedtaxrate");
    return !custom.isEmpty() && custom.toDouble() != 0;
}

// Whether the projection put 20 % of the taxable income (T12) in place of
// the tax on the slabs, in the tax (T13) and in the tax with surcharge and
// cess (T17) alike; where the slabs with cess came to more, they stand.
bool higherRateTaxStands(const CodeAmounts& amounts) {
    const auto taxable = amounts.find("T12"), tax = amounts.find("T13"),
               payable = amounts.find("T17");
    if (taxable == amounts.end() || tax == amounts.end() || payable == amounts.end()) return false;
    const double higher = HigherRateTax(taxable->second);
    return higher > 0 && RoundOff(vb::Variant(tax->second), 0) == higher &&
           RoundOff(vb::Variant(payable->second), 0) == higher;
}

// Whether the higher rate decided the tax of the employee whose projected
// figures are `amounts`: he was to pay it, and it stands in his tax.
bool higherRateDecided(const std::string& empId, const std::string& pan,
                       const CodeAmounts& amounts) {
    return higherRateAsked(empId, pan) && higherRateTaxStands(amounts);
}

// A salary row's cells: text as text, everything else as a value.
using CellWriter = std::function<void(int col, const vb::Variant& value)>;

// The next row of the salary sheet, made where the sheet ends: a new row takes
// the format of the row above, never of a heading row, so on a workbook
// without a model row the first salary row keeps the columns' data formats.
int nextSalaryRow(ReturnBuilder& w) {
    grid::Spread& g = w.workbook();
    if (w.SalaryLastRow == 32767) throw vb::VbError(6, "Overflow");
    ++w.SalaryLastRow;
    const int r = w.SalaryLastRow;
    g.Sheet(ret::sheet::Salaries);
    if (g.MaxRows() < r) {
        g.MaxRows(r);
        if (r - 1 > w.SalaryHeaderRows) g.CopyRowRange(r - 1, r - 1, r);
        g.ClearRange(1, r, std::max(g.MaxCols(), ret::salary::LastCol), r, true);
    }
    return r;
}

// The row's figures from the employee's projection (columns 8 to 57). When the
// higher rate decided his tax the row shows neither surcharge nor cess, and
// says so in its last column.
void writeSalaryFigures(const CellWriter& set, const CodeAmounts& amounts, bool higher) {
    auto num = [&](int col, double v) { set(col, vb::Variant(v)); };
    auto has = [&](const char* code) { return amounts.count(code) > 0; };
    auto amt = [&](const char* code) {
        auto it = amounts.find(code);
        return it == amounts.end() ? 0.0 : it->second;
    };
    const double P = amt("T2-1-30");
    if (has("T2-1-30")) num(12, P);
    if (has("T2-4")) num(8, amt("T2-4") - P);
    if (has("T2-5-2")) num(9, amt("T2-5-2"));
    if (has("T2-5-3")) num(10, amt("T2-5-3"));
    if (has("T2")) num(11, amt("T2") - P);
    if (has("T6")) num(13, amt("T3") + amt("T6"));
    if (has("T10")) num(14, amt("T10"));
    double A = 0;
    for (const char* code : {"T11-29", "T11-30", "T11-31"})
        if (has(code)) {
            A += amt(code);
            num(15, A);
            num(16, A);
        }
    double B = amt("T11-34"), C = amt("T11-33");
    if (has("T11-34")) num(21, B), num(22, B);
    if (has("T11-33")) num(23, C), num(24, C);
    double D = amt("T11") - A - C - B;
    if (has("T11")) num(25, D), num(26, D);
    double total = amt("T11");
    if (total > amt("T10")) {
        double rest = amt("T10");
        A = std::min(rest, A);
        rest -= A;
        B = std::min(rest, B);
        rest -= B;
        C = std::min(rest, C);
        rest -= C;
        D = std::min(rest, D);
        num(16, A);
        num(22, B);
        num(24, C);
        num(26, D);
        total = A + C + D + B;
    }
    num(47, total);
    if (has("T12")) num(48, amt("T12"));
    if (has("T13")) num(49, amt("T13"));
    double R = 0, E = 0;
    if (has("T17")) {
        R = RoundOff(vb::Variant(amt("T17")), 0);
        E = RoundOff(vb::Variant(R * 3 / 103), 0);
        num(51, higher ? 0 : E);
    }
    if (has("T16")) {
        const double s = R - amt("T13") - E;
        num(50, higher ? 0 : (s < 0 ? 0 : s));
    }
    if (has("T18")) num(52, amt("T18"));
    if (has("T29")) num(53, amt("T29"));
    if (has("T30")) num(54, amt("T30"));
    num(55, amt("T28"));
    if (has("T31")) num(56, amt("T31"));
    set(57, vb::Variant(std::string(higher ? "Yes" : "No")));
}

}  // namespace

bool HigherRateDecided(const std::string& empId, const std::string& pan) {
    return higherRateDecided(empId, pan, projectionAmounts(empId));
}

std::string DateFromWhichEmployed(const std::string& dateOfJoining) {
    const Context& cx = context();
    const auto d = vb::parseDate(dateOfJoining);
    if (dateOfJoining.empty() || !d) return dateTextOf(cx.FinancialYearStart);
    return *d > vb::DateOnly(cx.FinancialYearStart) ? dateOfJoining
                                                    : dateTextOf(cx.FinancialYearStart);
}

std::string DateUptoWhichEmployed(const std::string& leavingDate) {
    const Context& cx = context();
    const std::string bare = vb::Replace(leavingDate, "_", "");
    const auto d = vb::parseDate(bare);
    if (bare.empty() || !d) return dateTextOf(cx.FinancialYearEnd);
    if (*d < vb::DateOnly(cx.FinancialYearEnd))
        return *d < vb::DateOnly(cx.FinancialYearStart) ? dateTextOf(cx.FinancialYearStart)
                                                        : leavingDate;
    return dateTextOf(cx.FinancialYearEnd);
}

std::string EmployeeCategory(const vb::Variant& dateOfBirth, const std::string& gender) {
    if (!dateOfBirth.isNull() && !dateOfBirth.isEmpty()) {
        std::optional<vb::Date> dob;
        if (dateOfBirth.isDate())
            dob = vb::DateOnly(dateOfBirth.toDate());
        else
            dob = vb::parseDate(dateOfBirth.toString());
        if (dob) {
            const int age = GetCompletedYears(*dob, context().FinancialYearEnd);
            if (age >= 80) return "O";
            if (age >= 60) return "S";
            return gender == "F" ? "W" : "G";
        }
    }
    return "G";
}

std::string AnnexureIIRoutines::ReturnYearlyEmpIds(ReturnBuilder&) {
    Context& cx = context();
    const int last = std::stoi(cx.AssessmentYear.substr(0, 4));
    std::string filter = cx.DisabledGradesFilter;
    // The host's filter starts with " and "; only that one becomes the WHERE.
    if (vb::EqualsIgnoreCase(vb::Left(filter, 5), " and "))
        filter = " where " + filter.substr(5);
    else if (!vb::Trim(filter).empty())
        filter = " where " + filter;
    std::string query = "select EmpId from Employee where EmpId='000000'";
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;  // lower-case, ids compare without case
    int year = last - 1, month = 4;
    for (int i = 0; i < 12; ++i) {
        char ym[16];
        std::snprintf(ym, sizeof ym, "%04d%02d", year, month);
        if (os::fileExists(payrollMonthFile(cx.DataPath, ym)))
            query = std::string("select EmpId from PayMaster") + ym + filter;
        const std::string sql = vb::Replace(query, "Employee.", "", true);
        try {
            db::Recordset rs = cx.TempDatabase->OpenRecordset(sql);
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::string id = NZText(rs["EmpId"]);
                if (seen.insert(vb::LCase(id)).second) ids.push_back(id);
            }
        } catch (const std::exception&) {
            if (i == 0) throw;  // April's query must open; later months add nobody on failure
        }
        if (++month > 12) month = 1, ++year;
    }
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + quoted(id);
    return out;
}

void AnnexureIIRoutines::WriteAnnexure2Row(ReturnBuilder& w, const std::string& empId,
                                           const std::string& name) {
    try {
        Context& cx = context();
        const int r = nextSalaryRow(w);
        // An employee without a designation row keeps his data.
        db::Recordset emp = cx.CompanyDatabase->OpenRecordset(
            "SELECT Employee.*, Designation.DDescription from Employee left join Designation on "
            "Employee.DCode = Designation.DCode Where Employee.EmpId = ?",
            empId);
        ui::Label& progress = w.progressLabel();
        progress.Caption("Arranging Salary(Qtr 4) Data " + empId + ", " + name);
        ui::DoEvents();
        if (emp.Eof()) throw vb::VbError(3021, "No current record.");
        grid::Spread& g = w.workbook();
        const CellWriter set = [&](int col, const vb::Variant& v) {
            if (v.isString())
                g.SetText(col, r, v.stringRef());
            else
                g.SetValue(col, r, v);
        };
        set(1, vb::Variant(static_cast<std::int32_t>(r - w.SalaryHeaderRows)));
        const std::string pan = NZText(emp["PAN"]);
        set(2, vb::Variant(HandlePAN(pan)));
        set(3, vb::Variant(GetEmployeeFullName(emp)));
        set(4, vb::Variant(EmployeeCategory(emp["DateOfBirth"], NZText(emp["Gender"]))));
        set(5, vb::Variant(DateFromWhichEmployed(storedDateText(emp["DateOfJoining"]))));
        set(6, vb::Variant(DateUptoWhichEmployed(storedDateText(emp["RetirementDate"]))));
        set(7, vb::Variant(NZText(emp["DDescription"])));
        const CodeAmounts amounts = projectionAmounts(empId);
        writeSalaryFigures(set, amounts, higherRateDecided(empId, pan, amounts));
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        ui::MsgBox(e.what());
    }
}

void AnnexureIIRoutines::PutBalanceEmpSalaryRecords(ReturnBuilder& w) {
    Context& cx = context();
    const std::vector<std::string> ids = quotedIds(w.YearEmployeeIds);
    if (ids.empty()) return;  // nobody paid in the year: nothing to add
    std::string marks;
    std::vector<vb::Variant> params;
    for (const auto& id : ids) {
        marks += marks.empty() ? "?" : ",?";
        params.emplace_back(id);
    }
    db::Recordset emp = cx.CompanyDatabase->OpenRecordsetWith(
        "Select EmpId,Fname,Mname,Lname,PAN from Employee where EmpId in (" + marks + ")", params);
    for (; !emp.Eof(); emp.MoveNext()) {
        const std::string empId = NZText(emp["EmpId"]);
        const std::string key = "QelvarKey" + empId;
        if (ExistsInCollection(w.SalaryRowByEmployee, key)) continue;
        const bool panInvalid = !checkpan(vb::Trim(NZText(emp["PAN"])));
        const CodeAmounts amounts = projectionAmounts(empId);
        auto deductionTest = [&] {
            auto t30 = amounts.find("T30");
            if (t30 == amounts.end() || t30->second <= 0) return false;
            db::Recordset refunds = cx.TdsDatabase->OpenRecordset(
                "Select Sum(Amount) as Refunds from tblTDSAdjustments" + cx.AssessmentYear +
                    " where EmpId=?",
                empId);
            const double refund = refunds.Eof() ? 0 : NZAmount(refunds["Refunds"]);
            // Refunds are stored as negative amounts: what was deducted net of them.
            return t30->second - std::abs(refund) > 0;
        };
        bool take = false;
        if (w.choices().BAllEmployees) {
            take = !(panInvalid && w.choices().BDontShowInvalidPAN) || deductionTest();
        } else {
            auto t2 = amounts.find("T2");
            if (w.choices().BTaxableEmployees && t2 != amounts.end() && t2->second > 250000 &&
                (!panInvalid || !w.choices().BDontShowInvalidPAN))
                take = true;
            else
                take = deductionTest();
        }
        if (!take) continue;
        WriteAnnexure2Row(w, empId, GetEmployeeFullName(emp));
        w.SalaryRowByEmployee.Add(vb::Variant(static_cast<std::int32_t>(w.SalaryLastRow)), key);
    }
}

void setAnnexureIIRoutines(std::shared_ptr<AnnexureIIRoutines> routines) {
    installed() = routines ? std::move(routines) : std::make_shared<AnnexureIIRoutines>();
}

AnnexureIIRoutines& annexureIIRoutines() {
    return *installed();
}

}  // namespace tds
