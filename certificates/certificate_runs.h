#pragma once
// The two certificate runs over the host's employees, apart from the window
// that starts them: Form 16 (the Temp DB's Form 16 tables emptied, then each
// employee's form written) and Form 12BA (the work table emptied, then each
// employee's statement of perquisites written from his projection and the
// employer's particulars). Each returns the list the digital-signature export
// reads, ",<report id>|<emp id>" (Form 16) or ",|<emp id>" (Form 12BA) per
// employee.
#include <functional>
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "platform/vb/date.h"

namespace tds {

// The employees of a run: the host's employee filter, in the host's order.
std::string certificateEmployeesSql(const std::string& passedEmpsFilter,
                                    const std::string& sortKeysOnlyEmpIdName);

// Empties the Temp DB's Form 16 tables (kClearForm16Sql).
void clearForm16Tables(db::Database& temp);
// Empties the Temp DB's Form 12BA table (kClearPerks12BASql).
void clearPerks12BATable(db::Database& temp);

// Called after each employee's form with his id; false stops the run.
using CertificateProgress = std::function<bool(const std::string& empId)>;

// Writes Form 16 for each employee of the host's filter (the tables emptied
// first), numbering the forms from 1. The list, or nothing when `progress`
// stopped the run.
std::optional<std::string> BuildForm16s(vb::Date dateOfIssue, const CertificateProgress& progress);

// The employer's particulars printed on every Form 12BA.
inline constexpr const char* kCertificateCompanySql = "Select * From company";
struct Perks12BAEmployer {
    std::string name, address, tan, circle;
};
// Error 3021 when the company table has no row.
Perks12BAEmployer readPerks12BAEmployer(db::Database& company);

// Writes Form 12BA for each employee of the host's filter. The list.
std::string BuildPerks12BAs(vb::Date dateOfIssue);

}  // namespace tds
