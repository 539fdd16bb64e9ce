#include "declarations/employee_dates.h"

#include "core/context.h"
#include "core/table_services.h"
#include "platform/db/database.h"
#include "platform/os/clock.h"
#include "platform/vb/date.h"

namespace tds {

EmployeeDates ReadEmployeeDates(const std::string& empid) {
    EmployeeDates dates;
    db::Recordset rs = context().CompanyDatabase->OpenRecordset(
        "SELECT DateOfJoining, RetirementDate FROM Employee WHERE EmpId = ?", empid);
    if (rs.Eof()) return dates;
    const vb::Variant joined = rs["DateOfJoining"];
    const vb::Variant retired = rs["RetirementDate"];
    dates.joining = joined.isNull() || (joined.isString() && joined.toString().empty())
                        ? vb::dateText(vb::DateOnly(os::now()))
                        : joined.toString();
    dates.retirement = retired.isNull() ? "" : retired.toString();
    return dates;
}

db::Recordset OpenProjectionInformation(const std::string& empid) {
    return context().TdsDatabase->OpenRecordset(
        "SELECT * FROM ProjectionInformation" + context().AssessmentYear + " WHERE Empid = ?",
        empid);
}

db::Recordset EditProjectionInformation(const std::string& empid) {
    return EditEmployeeRow("ProjectionInformation" + context().AssessmentYear, empid);
}

}  // namespace tds
