#include "declarations/motor_car_records.h"

namespace tds {

std::string motorCarPerksSql(const std::string& assessmentYear) {
    return "SELECT * FROM MotarCar" + assessmentYear + " WHERE Empid = ?";
}

db::Recordset openMotorCarPerks(db::Database& tds, const std::string& assessmentYear,
                                const std::string& empId) {
    return tds.OpenRecordset(motorCarPerksSql(assessmentYear), empId);
}

}  // namespace tds
