/*
 * Builds one employee's form16 row out of projection results, payroll months, challan shares, the
 * company row and the signatory. GenerateForm16 gathers the salary items and the quarters first,
 * then fills a list of column and value pairs block by block and inserts it once at the end. The
 * schedules are written on the way under the same report id, so an error in a later step leaves
 * schedule lines without a form16 row. The projection figures come through GetProjectionReportRow,
 * where a missing head counts as 0.
 */
#include "certificates/form16_record.h"

#include <algorithm>
#include <array>

#include "certificates/certificate_info.h"
#include "certificates/certificate_lookups.h"
#include "core/amount_in_words.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_tests.h"
#include "projection/taxable_income.h"

namespace tds {
namespace {

// The heads whose Taxable part counts in the gross salary (their exempt part
// is shown among the exempt allowances or is not salary at all).
bool grossAtTaxable(const std::string& code) {
    static const char* const codes[] = {"T2-1-17", "T2-1-18", "T2-1-22", "T2-1-23", "T2-1-24",
                                        "T2-1-26", "T2-2-7",  "T2-2-8",  "T2-2-9"};
    // The code must match in full: T2-2-7 is listed, but T2-2-70 would not be.
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

// Builds 91 codes: 40 under T2-1, without 29, which has its own item f1c, and 51 under T2-2. Code
// T2-2-41 is placed by hand after 27, so the two loops behind it must leave 41 out or it would be
// added twice.
std::vector<std::string> grossSalaryCodes() {
    std::vector<std::string> codes;
    for (int k = 1; k <= 41; ++k)
        if (k != 29) codes.push_back("T2-1-" + std::to_string(k));
    for (int k = 1; k <= 27; ++k) codes.push_back("T2-2-" + std::to_string(k));
    codes.push_back("T2-2-41");
    for (int k = 28; k <= 40; ++k) codes.push_back("T2-2-" + std::to_string(k));
    for (int k = 42; k <= 51; ++k) codes.push_back("T2-2-" + std::to_string(k));
    return codes;
}

double taxable(const char* code, const std::string& empId) {
    return GetProjectionReportRow(code, empId).Taxable;
}

// A period bound: the employee's date when it is a valid date on the right
// side of the default, else the default text.
std::string periodBound(const std::string& defaultText, const std::string& employeeDate,
                        bool later) {
    auto fallback = vb::parseDate(defaultText);
    auto own = vb::parseDate(employeeDate);
    // Both texts must parse and the comparison is strict; an empty or unreadable date keeps the
    // default. With the default 01/04/2015, joining on 15/06/2015 replaces it, while joining on
    // 01/01/2010 does not. The employee's own text is returned, not a reformatted date.
    if (own && fallback && (later ? *own > *fallback : *own < *fallback)) return employeeDate;
    return defaultText;
}

}  // namespace

Form16Tax Form16TaxOnTotalIncome(const std::string& empId) {
    const double charged = taxable("T13", empId);
    const bool senior = IsSeniorCitizen(empId);
    const bool verySenior = senior && IsVerySeniorCitizen(empId);
    // The tax by the slabs alone, before the rebate that T13 already contains; the gap between the
    // two is what the certificate shows apart.
    const double plain =
        TaxOnSlabs(taxable("T12", empId), senior, verySenior, SmallIncomeBand::Plain);
    Form16Tax tax;
    // With T12 at 280000 the plain slabs give 3000 and T13 holds 1000, so the rebate is 2000. A
    // T13 above the plain tax makes the difference negative, and the lower bound turns it into 0.
    tax.rebate87A = std::clamp(plain - charged, 0.0, kRebate87ALimit);
    // Added back to T13 rather than taken from the plain tax, so that item 12 less the rebate
    // equals T13 even where a bound of the clamp applies.
    tax.onTotalIncome = charged + tax.rebate87A;
    return tax;
}

double Form16GrossSalary(const std::string& empId) {
    // The list is the same for every employee and is built once; each call still runs one query
    // per code.
    static const std::vector<std::string> codes = grossSalaryCodes();
    double sum = 0;
    for (const std::string& code : codes) {
        ProjectionReportRow row = GetProjectionReportRow(code, empId);
        // A head with Total 120000 and Taxable 80000 adds 80000 if it is listed above, otherwise
        // 120000.
        sum += grossAtTaxable(code) ? row.Taxable : row.Total;
    }
    return sum;
}

// The quarter must be 1 to 4, as it is used as an index without a check. The result points to
// three months in a static table, which the caller must not free.
const int* depositQuarterMonths(int quarter, bool marchToFebruary) {
    static const int aprilToMarch[4][3] = {{4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {1, 2, 3}};
    static const int marchToFeb[4][3] = {{3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 1, 2}};
    return marchToFebruary ? marchToFeb[quarter - 1] : aprilToMarch[quarter - 1];
}

namespace {

// Adds the columns of the form16 row it is given.
class Form16Row {
  public:
    // Columns are appended without a look at those already there, so each may be set only once per
    // row.
    void set(const char* column, const vb::Variant& value) { row_.emplace_back(column, value); }
    void add(const db::ColumnValues& columns) {
        row_.insert(row_.end(), columns.begin(), columns.end());
    }
    const db::ColumnValues& columns() const { return row_; }

  private:
    db::ColumnValues row_;
};

// The certificate's numbered items of Part B, from the employee's projection
// results. On the way his exempt allowances and Chapter VI-A lines are
// written, keyed by the report id, before any employer datum is read.
Form16Row salaryComputation(const std::string& empId, ReportId reportId) {
    Form16Row items;
    items.set("f1a", Form16GrossSalary(empId));
    items.set("f1b", taxable("T2-3", empId));
    items.set("f1c", taxable("T2-1-29", empId));
    items.set("f2", GetExemptAmount(empId, reportId));
    items.set("f4a", taxable("T2-5-1", empId));
    items.set("f4b", taxable("T2-5-2", empId));
    items.set("f4c", taxable("T2-5-3", empId));
    // The four heads are added with their signs: a loss of 20000 under T3 and 5000 under T6 give
    // -15000.
    items.set("f7", taxable("T3", empId) + taxable("T4", empId) + taxable("T5", empId) +
                        taxable("T6", empId));
    InsertDeductibleAmount(empId, reportId, false);
    items.set("f8", taxable("T10", empId));
    items.set("f10", taxable("T11", empId));
    items.set("f11", taxable("T12", empId));
    const Form16Tax tax = Form16TaxOnTotalIncome(empId);
    items.set("f12", tax.onTotalIncome);
    items.set("Rebate87A", tax.rebate87A);
    items.set("f13IIa", taxable("T14-2", empId));
    items.set("f13IIb", taxable("T14-3", empId));
    items.set("f13III", taxable("T18", empId));
    items.set("f15", taxable("T17", empId));
    items.set("f16", taxable("T30", empId));
    items.set("fTDSOthers", taxable("T28", empId));
    // T14 can be negative; -5 is printed as 0.
    items.set("FinalRebate", CheckNegative(taxable("T14", empId)));
    items.set("Rebate88D", taxable("T14-4", empId));
    items.set("fPreviousEmpIncome", taxable("T2-1-30", empId));
    return items;
}

// The tax of each quarter (April to June first): deducted in the payroll and
// deposited through the challans.
struct QuarterAmounts {
    // The braces start all eight amounts at 0, which is what an employee without payroll or
    // challan rows keeps.
    std::array<double, 4> deducted{}, deposited{};
};

QuarterAmounts quarterAmounts(const std::string& empId) {
    const Context& ctx = context();
    QuarterAmounts q;
    // The row has one column per calendar month, named by its number, so the months of a quarter
    // serve as column names.
    auto t30 = ctx.TempDatabase->OpenRecordset(
        "SELECT * FROM ProjectionMaster WHERE EmpID = ? AND TblName = 'T30'", empId);
    if (!t30.Eof())
        for (int quarter = 1; quarter <= 4; ++quarter)
            for (int i = 0; i < 3; ++i)
                q.deducted[quarter - 1] +=
                    NZ(t30[std::to_string(depositQuarterMonths(quarter, false)[i])], 0).toDouble();

    // The shares are summed per month by the database. The condition on D.EmpID drops deposits
    // without a share of this employee, although the join would keep them. The year tables' names
    // cannot be bound; certificateYearTable checks the year before they enter the text.
    auto shares = ctx.TdsDatabase->OpenRecordset(
        "SELECT D.MonthNo, Sum(D.Amount) AS MonthAmount FROM " +
            certificateYearTable("DepositSalary") + " AS S LEFT JOIN " +
            certificateYearTable("DepositSalaryDetails") +
            " AS D ON S.DepositId = D.DepositId WHERE D.EmpID = ? GROUP BY D.MonthNo",
        empId);
    for (; !shares.Eof(); shares.MoveNext()) {
        const long month = NZ(shares["MonthNo"], 0).toLong();
        for (int quarter = 1; quarter <= 4; ++quarter)
            for (int i = 0; i < 3; ++i)
                if (depositQuarterMonths(quarter, ctx.TdsMarchToFebSetting)[i] == month)
                    q.deposited[quarter - 1] += NZ(shares["MonthAmount"], 0).toDouble();
    }
    return q;
}

// Each quarter's amount under its column, then their total.
void setQuarters(Form16Row& row, const std::array<double, 4>& amounts,
                 const char* const (&columns)[4], const char* totalColumn) {
    double total = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        row.set(columns[q], amounts[q]);
        total += amounts[q];
    }
    row.set(totalColumn, total);
}

// The deductor's block, from the company row.
void setDeductor(Form16Row& row) {
    auto company = context().CompanyDatabase->OpenRecordset("Select * From company");
    // By now the schedules of exempt allowances and deductions have been written, and they stay
    // when this error ends the record.
    if (company.Eof()) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");
    // Left the form16 column, right the company column it is copied from.
    static const std::pair<const char*, const char*> kColumns[] = {
        {"Deductername", "Name"}, {"erFlat", "Flat"},       {"erPRemise", "Premise"},
        {"erRoad", "Road"},       {"erArea", "Area"},       {"erTown", "Town"},
        {"erState", "State"},     {"ercountry", "Country"}, {"ERPinCode", "Pincode"},
        {"erpan", "PAN"},         {"TDNO", "TAN"},          {"TDSCircle", "TDSCircle"}};
    for (const auto& [column, companyColumn] : kColumns)
        row.set(column, NZ(company[companyColumn], "").toString());
}

// The employee's block: who he is, his period of employment in the year, and
// the amounts the certificate states beside his salary.
void setEmployee(Form16Row& row, const std::string& empId) {
    Context& ctx = context();
    const double housingLoan = taxable("T3", empId);
    std::string ignored;
    const double taxOnPerqs = GetDeclaredAmount("TaxonPer", false, ignored, empId, false);
    const double taxWithSurcharge = taxable("T17", empId);
    const CertificateEmployeeInfo employee = GetEmployeeDetails(empId);
    // The first four digits name the year in which the period ends: 20162017 gives 2016, hence
    // 01/04/2015 to 31/03/2016.
    const int year = static_cast<int>(vb::Val(vb::Left(ctx.AssessmentYear, 4)));
    row.set("empid", empId);
    row.set("DeducteeName", employee.Name);
    row.set("EEDesignation", employee.DDescription);
    row.set("EEPAn", employee.PAN);
    row.set("HousingLoanInterest", housingLoan);
    // The flag picks the side: a joining date counts only after the start of the year, a
    // retirement date only before its end.
    row.set("FromthePeriod",
            periodBound("01/04/" + std::to_string(year - 1), employee.DateofJoining, true));
    row.set("ToThePeriod",
            periodBound("31/03/" + std::to_string(year), employee.RetirementDate, false));
    row.set("TaxOnPerqs", taxOnPerqs);
    row.set("TaxIncluSurcharge", taxWithSurcharge);
}

// The signatory's block and the date of issue.
void setSignatory(Form16Row& row, const std::string& empId, vb::Date dateOfIssue) {
    const CertificateInfoRecord info = GetCertificateInfo();
    row.set("Place", vb::Trim(info.Place));
    // Only the printed reference is trimmed; the empid column keeps the id as given, so "E1 "
    // appears there with its blank.
    row.set("RefNo", vb::Trim(empId));
    row.set("Date", dateOfIssue);
    row.set("Signatory", vb::Trim(info.Name));
    row.set("Designation", vb::Trim(info.Designation));
    row.set("son", vb::Trim(info.Name));
    row.set("Father", vb::Trim(info.FathersName));
    row.set("Desi", vb::Trim(info.Designation));
}

}  // namespace

void GenerateForm16(const std::string& empId, ReportId reportId, vb::Date dateOfIssue) {
    Context& ctx = context();
    const Form16Row items = salaryComputation(empId, reportId);
    const QuarterAmounts quarters = quarterAmounts(empId);

    Form16Row row;
    row.set("ReportId", static_cast<long>(reportId));
    setDeductor(row);
    setEmployee(row, empId);
    // Written to the shared context, where it stays after the call: 20162017 becomes "2016-2017".
    // The AssessmentYear column below takes it from there.
    ctx.AssessmentYearText =
        vb::Left(ctx.AssessmentYear, 4) + "-" + vb::Right(ctx.AssessmentYear, 4);
    row.add(items.columns());
    setQuarters(row, quarters.deducted, {"Q1Ded", "Q2Ded", "Q3Ded", "Q4Ded"}, "QTotDed");
    setQuarters(row, quarters.deposited, {"Q1Dep", "Q2Dep", "Q3Dep", "Q4Dep"}, "QTotDep");
    setSignatory(row, empId, dateOfIssue);

    // The deposit lines are written last, while the row is not yet stored.
    const double paid = InsertDetailsOfPaymentForm16(reportId, empId);
    row.set("Amount", paid);
    // The words follow the same figure as Amount: 5607 gives "Five Thousand Six Hundred Seven
    // ONLY", and 0 gives "- ONLY".
    row.set("Inwords", vb::Trim(AmountInWords(vb::Variant(paid))) + " ONLY");
    row.set("AssessmentYear", ctx.AssessmentYearText);
    db::insertRow(*ctx.TempDatabase, "form16", row.columns());
}

}  // namespace tds
