#pragma once
// The motor-car perquisite of an employee as the year's MotarCar<AY> keeps it:
// one row per employee with each month's car, engine, driver and use.
#include <string>

#include "platform/db/database.h"

namespace tds {

// The employee's row (his id bound); at EOF when he has none.
std::string motorCarPerksSql(const std::string& assessmentYear);
db::Recordset openMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                                const std::string& empId);

}  // namespace tds
