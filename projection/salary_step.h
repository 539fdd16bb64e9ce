#pragma once
// The salary step: one result row and one monthly detail row (group "Salary")
// per salary head T2-1-n of the employee, the months not yet paid projected,
// with the gratuity, leave-encashment and voluntary-retirement exemptions.
#include <string>

namespace tds::db {
class Database;
}

namespace tds {

void projSalaryProc(const std::string& empId, db::Database& database, bool declared);

}  // namespace tds
