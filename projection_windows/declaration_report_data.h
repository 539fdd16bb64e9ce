#pragma once
// What the detailed projection report of the second form (which prints each
// employee's declarations beside his projection) reads from the Temp DB: the
// year's declarations copied out of the TDS database into tblDeclaration, and
// the stored query qryDeclaration over them for the host's employees. Every
// route that prints or mails that report (a row's Detail, Show All and Mail in
// the summary, the projection window's e-mail run) prepares them afresh
// through the report's one way out (projection_reports.h), so an employee's
// statement always shows his declarations as they stand.
#include <string>

namespace tds::db {
class Database;
}

namespace tds {

// Replaces the Temp DB's tblDeclaration with the TDS database's
// tblDeclaration<AY>, in one transaction on the Temp DB. The TDS database is
// attached to the Temp DB's connection by its bound path for the copy alone
// and detached again on every path.
inline constexpr const char* kAttachTdsYearSql = "ATTACH DATABASE ? AS tdsyear";
inline constexpr const char* kDetachTdsYearSql = "DETACH DATABASE tdsyear";
inline constexpr const char* kClearReportDeclarationsSql = "DELETE * FROM tblDeclaration";
std::string copyReportDeclarationsSql(const std::string& assessmentYear);
void copyReportDeclarations(db::Database& temp, const std::string& tdsDatabasePath,
                            const std::string& assessmentYear);

// The text of qryDeclaration: the copied declarations with a declared or
// actual amount, with the employee's names, for the host's employee filter
// (its EmpId read as Employee's over the join).
std::string reportDeclarationQuerySql(const std::string& passedEmpsFilter);
void setReportDeclarationQuery(db::Database& temp, const std::string& passedEmpsFilter);

// Whether `reportName` (a template's base name, in any letter case) is the
// projection report that prints the declarations: rptPROJECTION2.
bool printsDeclarations(const std::string& reportName);

// Both steps for the context's databases, year and employee filter.
void PrepareDeclarationReportData();

}  // namespace tds
