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
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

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
    if (own && fallback && (later ? *own > *fallback : *own < *fallback)) return employeeDate;
    return defaultText;
}

}  // namespace

Form16Tax Form16TaxOnTotalIncome(const std::string& empId) {
    const double charged = taxable("T13", empId);
    const bool senior = IsSeniorCitizen(empId);
    const bool verySenior = senior && IsVerySeniorCitizen(empId);
    const double plain =
        TaxOnSlabs(taxable("T12", empId), senior, verySenior, SmallIncomeBand::Plain);
    Form16Tax tax;
    tax.rebate87A = std::clamp(plain - charged, 0.0, kRebate87ALimit);
    tax.onTotalIncome = charged + tax.rebate87A;
    return tax;
}

double Form16GrossSalary(const std::string& empId) {
    static const std::vector<std::string> codes = grossSalaryCodes();
    double sum = 0;
    for (const std::string& code : codes) {
        ProjectionReportRow row = GetProjectionReportRow(code, empId);
        sum += grossAtTaxable(code) ? row.Taxable : row.Total;
    }
    return sum;
}

const int* depositQuarterMonths(int quarter, bool marchToFebruary) {
    static const int aprilToMarch[4][3] = {{4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {1, 2, 3}};
    static const int marchToFeb[4][3] = {{3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 1, 2}};
    return marchToFebruary ? marchToFeb[quarter - 1] : aprilToMarch[quarter - 1];
}

void GenerateForm16(const std::string& empId, ReportId reportId, vb::Date dateOfIssue) {
    Context& ctx = context();
    db::ColumnValues row;
    auto set = [&](const char* column, const vb::Variant& value) {
        row.emplace_back(column, value);
    };

    const double f1a = Form16GrossSalary(empId);
    const double f1b = taxable("T2-3", empId);
    const double f1c = taxable("T2-1-29", empId);
    const double f2 = GetExemptAmount(empId, reportId);
    const double f4a = taxable("T2-5-1", empId);
    const double f4b = taxable("T2-5-2", empId);
    const double f4c = taxable("T2-5-3", empId);
    const double f7 =
        taxable("T3", empId) + taxable("T4", empId) + taxable("T5", empId) + taxable("T6", empId);
    InsertDeductibleAmount(empId, reportId, false);
    const double f8 = taxable("T10", empId);
    const double f10 = taxable("T11", empId);
    const double f11 = taxable("T12", empId);
    const Form16Tax tax = Form16TaxOnTotalIncome(empId);
    const double f13IIa = taxable("T14-2", empId);
    const double f13IIb = taxable("T14-3", empId);
    const double f13III = taxable("T18", empId);
    const double f15 = taxable("T17", empId);
    const double f16 = taxable("T30", empId);
    const double others = taxable("T28", empId);
    const vb::Variant rebate = CheckNegative(taxable("T14", empId));
    const double rebate88D = taxable("T14-4", empId);
    const double previousEmployer = taxable("T2-1-30", empId);

    // Tax deducted in the payroll of each quarter (April to June first).
    std::array<double, 4> deducted{};
    auto t30 = ctx.TempDatabase->OpenRecordset(
        "SELECT * FROM ProjectionMaster WHERE EmpID = ? AND TblName = 'T30'", empId);
    if (!t30.Eof())
        for (int q = 1; q <= 4; ++q)
            for (int i = 0; i < 3; ++i)
                deducted[q - 1] +=
                    NZ(t30[std::to_string(depositQuarterMonths(q, false)[i])], 0).toDouble();

    // Tax deposited per quarter, from the challans' distribution.
    std::array<double, 4> deposited{};
    auto shares = ctx.TdsDatabase->OpenRecordset(
        "SELECT D.MonthNo, Sum(D.Amount) AS MonthAmount FROM " +
            certificateYearTable("DepositSalary") + " AS S LEFT JOIN " +
            certificateYearTable("DepositSalaryDetails") +
            " AS D ON S.DepositId = D.DepositId WHERE D.EmpID = ? GROUP BY D.MonthNo",
        empId);
    for (; !shares.Eof(); shares.MoveNext()) {
        const long month = NZ(shares["MonthNo"], 0).toLong();
        for (int q = 1; q <= 4; ++q)
            for (int i = 0; i < 3; ++i)
                if (depositQuarterMonths(q, ctx.TdsMarchToFebSetting)[i] == month)
                    deposited[q - 1] += NZ(shares["MonthAmount"], 0).toDouble();
    }

    auto company = ctx.CompanyDatabase->OpenRecordset("Select * From company");
    if (company.Eof()) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");
    auto companyText = [&](const char* column) { return NZ(company[column], "").toString(); };
    const double housingLoan = taxable("T3", empId);
    std::string ignored;
    const double taxOnPerqs = GetDeclaredAmount("TaxonPer", false, ignored, empId, false);
    const double taxWithSurcharge = taxable("T17", empId);
    CertificateEmployeeInfo employee = GetEmployeeDetails(empId);

    const int year = static_cast<int>(vb::Val(vb::Left(ctx.AssessmentYear, 4)));
    const std::string from =
        periodBound("01/04/" + std::to_string(year - 1), employee.DateofJoining, true);
    const std::string to =
        periodBound("31/03/" + std::to_string(year), employee.RetirementDate, false);
    ctx.AssessmentYearText =
        vb::Left(ctx.AssessmentYear, 4) + "-" + vb::Right(ctx.AssessmentYear, 4);

    set("ReportId", static_cast<long>(reportId));
    set("Deductername", companyText("Name"));
    set("erFlat", companyText("Flat"));
    set("erPRemise", companyText("Premise"));
    set("erRoad", companyText("Road"));
    set("erArea", companyText("Area"));
    set("erTown", companyText("Town"));
    set("erState", companyText("State"));
    set("ercountry", companyText("Country"));
    set("ERPinCode", companyText("Pincode"));
    set("erpan", companyText("PAN"));
    set("TDNO", companyText("TAN"));
    set("TDSCircle", companyText("TDSCircle"));
    set("empid", empId);
    set("DeducteeName", employee.Name);
    set("EEDesignation", employee.DDescription);
    set("EEPAn", employee.PAN);
    set("HousingLoanInterest", housingLoan);
    set("FromthePeriod", from);
    set("ToThePeriod", to);
    set("TaxOnPerqs", taxOnPerqs);
    set("TaxIncluSurcharge", taxWithSurcharge);
    set("f1a", f1a);
    set("f1b", f1b);
    set("f1c", f1c);
    set("f2", f2);
    set("f4a", f4a);
    set("f4b", f4b);
    set("f4c", f4c);
    set("f7", f7);
    set("f8", f8);
    set("f10", f10);
    set("f11", f11);
    set("f12", tax.onTotalIncome);
    set("Rebate87A", tax.rebate87A);
    set("f13IIa", f13IIa);
    set("f13IIb", f13IIb);
    set("f13III", f13III);
    set("f15", f15);
    set("f16", f16);
    set("fTDSOthers", others);
    set("FinalRebate", rebate);
    set("Rebate88D", rebate88D);
    set("fPreviousEmpIncome", previousEmployer);
    static const char* const ded[] = {"Q1Ded", "Q2Ded", "Q3Ded", "Q4Ded"};
    static const char* const dep[] = {"Q1Dep", "Q2Dep", "Q3Dep", "Q4Dep"};
    double totalDeducted = 0, totalDeposited = 0;
    for (int q = 0; q < 4; ++q) {
        set(ded[q], deducted[q]);
        totalDeducted += deducted[q];
    }
    set("QTotDed", totalDeducted);
    for (int q = 0; q < 4; ++q) {
        set(dep[q], deposited[q]);
        totalDeposited += deposited[q];
    }
    set("QTotDep", totalDeposited);

    CertificateInfoRecord info = GetCertificateInfo();
    set("Place", vb::Trim(info.Place));
    set("RefNo", vb::Trim(empId));
    set("Date", dateOfIssue);
    set("Signatory", vb::Trim(info.Name));
    set("Designation", vb::Trim(info.Designation));
    set("son", vb::Trim(info.Name));
    set("Father", vb::Trim(info.FathersName));
    set("Desi", vb::Trim(info.Designation));

    const double paid = InsertDetailsOfPaymentForm16(reportId, empId);
    set("Amount", paid);
    set("Inwords", vb::Trim(AmountInWords(vb::Variant(paid))) + " ONLY");
    set("AssessmentYear", ctx.AssessmentYearText);
    db::insertRow(*ctx.TempDatabase, "form16", row);
}

}  // namespace tds
