#pragma once
// The declaration report of the filtered employees: previewed, or mailed to
// each employee (one page each).
#include <string>

namespace tds {

// `employeeFilter` has the form of PassedEmpsFilter.
void ShowDeclarationReport(const std::string& employeeFilter);
void MailDeclarationReport(const std::string& employeeFilter);

}  // namespace tds
