#pragma once
// The declaration reports. The declaration form prints one page per employee
// of the filter with his particulars, previewed or mailed to each employee;
// the employee-wise declaration report (frmEmployeeDeclarationReport) prints
// the stored declarations of chosen employees.
#include <string>

namespace tds {

// `employeeFilter` has the form of PassedEmpsFilter; neither changes it.
void ShowDeclarationReport(const std::string& employeeFilter);
void MailDeclarationReport(const std::string& employeeFilter);

// The SQL the declaration form's saved query rptDeclaration is given.
std::string DeclarationFormSql(const std::string& employeeFilter);

// The SQL of qryDeclaration for an employee filter and a report type
// (0 "All", 1 "Declared > Made ", 2 "Made > Declared ").
std::string EmployeeDeclarationSql(const std::string& employeeFilter, int reportType);

// Refills the Temp DB's tblDeclaration with every row of the year's table.
void CopyDeclarationsToTempDB();

// What the employee-wise report reads: the Temp DB's tblDeclaration refilled
// and its stored query qryDeclaration given the SQL for the filter and type.
void prepareEmployeeDeclarationReport(const std::string& employeeFilter, int reportType);

}  // namespace tds
