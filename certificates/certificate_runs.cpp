/*
 * Drives the two certificate runs: each opens the employees chosen and sorted by the context,
 * builds one certificate per employee and collects the export list on the way. Form 16 hands all
 * the work on an employee to GenerateForm16 and adds only the report number. Form 12BA instead
 * fills a header here, from the employer row read once and the employee's own look-ups, and passes
 * it to GeneratePerks12Ab.
 */
#include "certificates/certificate_runs.h"

#include "certificates/certificate_lookups.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/vb/vb_error.h"
#include "projection/declaration_lookups.h"

namespace tds {

namespace {

db::Recordset openCertificateEmployees(const Context& ctx) {
    return ctx.CompanyDatabase->OpenRecordset(
        certificateEmployeesSql(ctx.PassedEmpsFilter, ctx.SortKeysOnlyEmpIdName));
}

}  // namespace

std::string certificateEmployeesSql(const std::string& passedEmpsFilter,
                                    const std::string& sortKeysOnlyEmpIdName) {
    // The parts are joined as they stand. The filter follows a blank, but nothing separates it
    // from the sort text, so that text must bring its own leading blank.
    return "Select * From Employee " + passedEmpsFilter + sortKeysOnlyEmpIdName;
}

void clearForm16Tables(db::Database& temp) {
    for (const char* clear : kClearForm16Sql) temp.Execute(clear);
}

void clearPerks12BATable(db::Database& temp) {
    temp.Execute(kClearPerks12BASql);
}

std::optional<std::string> BuildForm16s(vb::Date dateOfIssue, const CertificateProgress& progress) {
    const Context& ctx = context();
    // Numbering restarts at 1, so rows left by an earlier run would share report ids with the new
    // ones.
    clearForm16Tables(*ctx.TempDatabase);
    db::Recordset employees = openCertificateEmployees(ctx);
    ReportId reportId = 1;
    std::string list;
    for (; !employees.Eof(); employees.MoveNext()) {
        const std::string empId = NZ(employees["Empid"], "").toString();
        GenerateForm16(empId, reportId, dateOfIssue);
        // Each entry starts with a comma, the first one too: two employees give ",1|E1,2|E2".
        list += "," + std::to_string(reportId) + "|" + empId;
        ++reportId;
        // The form is already stored when progress is asked, so a stop keeps it and drops only the
        // list. An empty function means that nobody is asked.
        if (progress && !progress(empId)) return std::nullopt;
    }
    return list;
}

Perks12BAEmployer readPerks12BAEmployer(db::Database& company) {
    db::Recordset rs = company.OpenRecordset(kCertificateCompanySql);
    if (rs.Eof()) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");
    auto text = [&](const char* column) { return NZ(rs[column], "").toString(); };
    return {text("Name"),
            joinAddressParts({text("Flat"), text("Premise"), text("Road"), text("Area"),
                              text("Town"), text("State")}),
            text("TAN"), text("TDSCircle")};
}

std::string BuildPerks12BAs(vb::Date dateOfIssue) {
    const Context& ctx = context();
    // Read before the loop, so a missing company row raises its error before a statement is
    // written.
    const Perks12BAEmployer employer = readPerks12BAEmployer(*ctx.CompanyDatabase);
    const std::string financialYear = std::to_string(vb::Year(ctx.FinancialYearStart)) + "-" +
                                      std::to_string(vb::Year(ctx.FinancialYearEnd));
    db::Recordset employees = openCertificateEmployees(ctx);
    std::string list;
    for (; !employees.Eof(); employees.MoveNext()) {
        Perks12BAHeader h;
        h.empid = NZ(employees["Empid"], "").toString();
        const vb::Variant director = GetProjectionInformation(h.empid, "IsDirector");
        // A missing answer, Empty or Null, counts as not a director and never reaches toBool.
        h.IsDirector = !director.isEmpty() && !director.isNull() && director.toBool();
        CertificateEmployeeInfo employee = GetEmployeeDetails(h.empid);
        list += ",|" + h.empid;
        // Either head may lack a row; it then adds 0.
        h.GrossSalary = GetProjectionReportRow("T2-2", h.empid).Taxable +
                        GetProjectionReportRow("T2-1", h.empid).Taxable;
        h.TaxDeductedFromSal = GetProjectionReportRow("T30", h.empid).Taxable;
        std::string ignored;
        h.TaxpaidbyEmp = GetDeclaredAmount("T2-1-28", false, ignored, h.empid, false);
        h.Nameofemployer = employer.name;
        h.addressofemployer = employer.address;
        h.nameofemployee = employee.Name;
        h.designationofemployee = employee.DDescription;
        h.AssessmentYear = ctx.AssessmentYear;
        h.TAN = employer.tan;
        h.TDSCircle = employer.circle;
        h.FinancialYear = financialYear;
        h.PANofEmp = employee.PAN;
        h.DateofPayment = "01/04/2007";
        GeneratePerks12Ab(h, dateOfIssue);
    }
    return list;
}

}  // namespace tds
