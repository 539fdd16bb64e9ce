/*
 * Reads and writes an employee's car row in the table of one assessment year. The year becomes
 * part of the table name while the employee id is passed as a bound value. Saving fetches the row
 * through EditEmployeeRow, sets its month columns and sends them with a single Update.
 */
#include "declarations/motor_car_records.h"

#include <cstddef>

#include "core/table_services.h"

namespace tds {

std::string motorCarPerksSql(const std::string& assessmentYear) {
    return "SELECT * FROM MotarCar" + assessmentYear + " WHERE Empid = ?";
}

db::Recordset openMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                                const std::string& empId) {
    return tds.OpenRecordset(motorCarPerksSql(assessmentYear), empId);
}

void saveMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                       const std::string& empId, const std::array<MotorCarMonth, 12>& months) {
    db::Recordset rs = EditEmployeeRow(tds, "MotarCar" + assessmentYear, empId);
    for (int month = 1; month <= 12; ++month) {
        // The array starts at 0 but the column suffix at 1, so months[0] fills MotarCarUsed_1.
        const MotorCarMonth& perks = months[static_cast<std::size_t>(month - 1)];
        const std::string m = std::to_string(month);
        rs("MotarCarUsed_" + m).Value(perks.used);
        rs("Owner_" + m).Value(perks.owner);
        rs("Cubic_" + m).Value(perks.cubic);
        rs("Driver_" + m).Value(perks.driver);
        rs("AmountReimb_" + m).Value(perks.amountReimbursed);
        rs("Usage_" + m).Value(perks.usage);
        rs("OtherCharges_" + m).Value(perks.otherCharges);
    }
    // The assigned values are written here, after all twelve months are set.
    rs.Update();
}

}  // namespace tds
