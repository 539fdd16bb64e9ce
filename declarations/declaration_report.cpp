/*
 * Prepares the data behind two declaration reports by rewriting saved queries in the Temp DB. The
 * blank form lists employees with their masters and is shown or mailed at once. The report of
 * stored declarations first copies the year's rows into the Temp DB and then sets its query,
 * leaving the printing to the caller. Both take the host's employee filter and qualify its
 * employee id, which would otherwise be ambiguous between the joined tables.
 */
#include "declarations/declaration_report.h"

#include <vector>

#include "core/context.h"
#include "core/report_output.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

void runDeclarationForm(const std::string& employeeFilter, bool mail) {
    Context& c = context();
    // The saved query is set before ShowReport, so that the report finds this run's employees in
    // it.
    c.TempDatabase->QueryDefs("rptDeclaration").SQL(DeclarationFormSql(employeeFilter));
    const std::string ay = c.AssessmentYear;
    // The financial year lies one year before the assessment year: with 2016 and 2017 at the two
    // ends of the text, the heading reads "2015 - 2016".
    const long first = static_cast<long>(vb::Val(vb::Left(ay, 4)));
    const long last = static_cast<long>(vb::Val(vb::Right(ay, 4)));
    const std::vector<FormulaValue> formulas = {
        {"EmpName", c.CompanyName},
        {"FY", std::to_string(first - 1) + " - " + std::to_string(last - 1)},
    };
    ShowReport(c.CompanyName, c.CompanyAddress, formulas, "Declaration", c.TempDatabase,
               "Declaration_1617", 0, "", mail);
}

}  // namespace

std::string DeclarationFormSql(const std::string& employeeFilter) {
    // For example, "where Empid = 'E1'" becomes "where Employee.EmpId = 'E1'".
    const std::string filter = vb::Replace(employeeFilter, "Empid", "Employee.EmpId", true);
    return vb::Trim(
        "SELECT Employee.EmpId, Employee.FName, Employee.MName, Employee.LName, "
        "Employee.FathersName, Employee.HusbandName, Employee.Gender, Employee.DateOfBirth, "
        "Employee.DateOfJoining, Employee.PAN, EmpPP.Flat, EmpPP.Premise, EmpPP.Road, EmpPP.Area, "
        "EmpPP.Town, EmpPP.State, EmpPP.Country, EmpPP.PinCode, Department.DPDescription, "
        "Grade.GDescription, Designation.DDescription, Branch.BDescription "
        " FROM ((((Employee INNER JOIN EmpPP ON Employee.EmpId = EmpPP.EmpId) INNER JOIN "
        "Department ON Employee.DPCode = Department.DPCode) INNER JOIN Grade ON Employee.GCode = "
        "Grade.GCode) INNER JOIN Designation ON Employee.DCode = Designation.DCode) INNER JOIN "
        "Branch ON Employee.BCode = Branch.BCode " +
        filter + " " + vb::Trim(context().SortKeysOnlyEmpIdName));
}

std::string EmployeeDeclarationSql(const std::string& employeeFilter, int reportType) {
    static const char* const conditions[] = {"(Decalartion+Actual)>0", "(Decalartion>Actual)",
                                             "(Decalartion<Actual)"};
    // A report type outside 0 to 2 falls back to the first condition. A row with 500 declared and
    // 200 made passes types 0 and 1, but not 2.
    const char* condition = conditions[reportType >= 0 && reportType <= 2 ? reportType : 0];
    // The condition is joined on with "and", so it extends the filter's WHERE clause; with an
    // empty filter it extends the join condition, which selects the same rows. Upper-casing the
    // filter leaves Replace a single spelling to look for.
    return "SELECT tblDeclaration.*, Employee.FName, Employee.MName, Employee.LName FROM Employee "
           "INNER JOIN tblDeclaration ON Employee.EmpId = tblDeclaration.Empid " +
           vb::Replace(vb::UCase(employeeFilter), "EMPID", "Employee.Empid") + " and " + condition;
}

void CopyDeclarationsToTempDB() {
    Context& c = context();
    // Rows of an earlier run are removed first, or they would be reported together with the new
    // copy.
    c.TempDatabase->Execute("Delete * from tblDeclaration");
    // The Temp DB's file name goes into the statement as a quoted literal with
    // its quotes doubled; the database layer attaches that file by a bound
    // parameter, so no path can change the statement.
    const std::string path = vb::Replace(c.TempDatabase->Name(), "'", "''");
    // The source table carries the assessment year in its name and the target does not. SELECT *
    // relies on the two having matching columns.
    c.TdsDatabase->Execute("INSERT INTO tblDeclaration IN '" + path +
                           "' SELECT * From tblDeclaration" + c.AssessmentYear);
}

void prepareEmployeeDeclarationReport(const std::string& employeeFilter, int reportType) {
    // Copying comes first, because the query set next reads the Temp DB's table and not the year's
    // own.
    CopyDeclarationsToTempDB();
    context()
        .TempDatabase->QueryDefs("qryDeclaration")
        .SQL(EmployeeDeclarationSql(employeeFilter, reportType));
}

void ShowDeclarationReport(const std::string& employeeFilter) {
    runDeclarationForm(employeeFilter, false);
}

void MailDeclarationReport(const std::string& employeeFilter) {
    runDeclarationForm(employeeFilter, true);
}

}  // namespace tds
