/*
 * Refreshes the Temp DB's copy of one year's declarations and rewrites the stored query that reads
 * it. PrepareDeclarationReportData runs both steps on the context's databases: the copy replaces
 * the rows, then the query text is rebuilt for the current employee filter. Each SQL text is built
 * by a function of its own, apart from the one that runs it.
 */
#include "projection_windows/declaration_report_data.h"

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"

namespace tds {

std::string copyReportDeclarationsSql(const std::string& assessmentYear) {
    return "INSERT INTO tblDeclaration SELECT * FROM tdsyear.tblDeclaration" + assessmentYear;
}

void copyReportDeclarations(db::Database& temp, const std::string& tdsDatabasePath,
                            const std::string& assessmentYear) {
    temp.Execute(kAttachTdsYearSql, vb::Variant(tdsDatabasePath));
    // Declared after the attach and before the transaction, so a failed attach detaches nothing
    // and the detach runs once the transaction has ended. The destructor may run while another
    // exception unwinds, where a second one would end the program, so it swallows its own.
    struct Detach {
        db::Database& temp;
        ~Detach() {
            try {
                temp.Execute(kDetachTdsYearSql);
            } catch (...) {
            }
        }
    } detach{temp};
    db::inTransaction(temp, [&] {
        temp.Execute(kClearReportDeclarationsSql);
        temp.Execute(copyReportDeclarationsSql(assessmentYear));
    });
}

std::string reportDeclarationQuerySql(const std::string& passedEmpsFilter) {
    // The host's filter names its column EmpId; over the join it is Employee's.
    std::string filter = passedEmpsFilter;
    const std::size_t at = vb::UCase(filter).find("EMPID");
    if (at != std::string::npos) filter.replace(at, 5, "Employee.Empid");
    // A filter brings its own WHERE: " where EmpId in ( 'E2')" becomes " where Employee.Empid in (
    // 'E2') AND ". A blank one is replaced by a plain WHERE.
    const std::string restriction = vb::Trim(filter).empty() ? " WHERE " : filter + " AND ";
    return "SELECT tblDeclaration.*, Employee.FName, Employee.MName, Employee.LName FROM "
           "Employee INNER JOIN tblDeclaration ON Employee.EmpId = tblDeclaration.Empid" +
           restriction + "(Nz(tblDeclaration.Decalartion, 0) + Nz(tblDeclaration.Actual, 0)) > 0";
}

void setReportDeclarationQuery(db::Database& temp, const std::string& passedEmpsFilter) {
    temp.QueryDefs("qryDeclaration").SQL(reportDeclarationQuerySql(passedEmpsFilter));
}

bool printsDeclarations(const std::string& reportName) {
    return vb::UCase(reportName) == "RPTPROJECTION2";
}

void PrepareDeclarationReportData() {
    const Context& c = context();
    copyReportDeclarations(*c.TempDatabase, c.TdsDatabase->Name(), c.AssessmentYear);
    setReportDeclarationQuery(*c.TempDatabase, c.PassedEmpsFilter);
}

}  // namespace tds
