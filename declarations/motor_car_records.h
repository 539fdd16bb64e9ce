#pragma once
// The motor-car perquisite of an employee as the year's MotarCar<AY> keeps it:
// one row per employee with each month's car, engine, driver and use.
#include <array>
#include <string>

#include "platform/db/database.h"

namespace tds {

// The employee's row (his id bound); at EOF when he has none.
std::string motorCarPerksSql(const std::string& assessmentYear);
db::Recordset openMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                                const std::string& empId);

// One month as the window keeps it: the car used; its owner, engine, driver
// and use, each the position chosen in its list (-1 for none); the amount
// reimbursed and the other charges.
struct MotorCarMonth {
    bool used = false;
    int owner = -1, cubic = -1, driver = -1, usage = -1;
    double amountReimbursed = 0, otherCharges = 0;
};
// Writes the employee's row, made when he has none, in one statement; the
// months by calendar month (January first) into the columns of that month.
void saveMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                       const std::string& empId, const std::array<MotorCarMonth, 12>& months);

}  // namespace tds
