/*
 * Reads an employee's service dates from the company database and keeps the calculators' figures
 * in the employee's row of the year's projection table. Both save functions take a writable row
 * from EditProjectionInformation, set their own columns and finish with Update, without which
 * nothing is stored. The table name is built from the context's assessment year at each call, so
 * the context must be filled first.
 */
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
    // Null and an empty text both count as not recorded, and service then runs to today. A missing
    // retirement date gets no such default and stays empty.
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

void saveGratuityFigures(const std::string& empid, const GratuityFigures& figures) {
    db::Recordset rs = EditProjectionInformation(empid);
    // The column names here and in the leave function keep the table's own spelling; a respelled
    // name would not find its column.
    rs("SeasonalEstablisment").Value(figures.seasonalEstablishment);
    rs("GratuityRecievedFromEarlierEmployer").Value(figures.receivedFromEarlierEmployer);
    rs("GratuityRecieved").Value(figures.received);
    rs("Grativity_BasicDa").Value(figures.lastDrawnSalary);
    rs("Grativity_AverageSalary").Value(figures.averageSalary);
    rs("Grativity_ActApplicable").Value(figures.actApplicable);
    rs.Update();
}

void saveLeaveEncashmentFigures(const std::string& empid, const LeaveEncashmentFigures& figures) {
    db::Recordset rs = EditProjectionInformation(empid);
    rs("LeaveEncashmentRecieved").Value(figures.received);
    rs("LeaveEncashmentRecievedFromOtherEmployee").Value(figures.receivedFromOtherEmployer);
    rs("LeaveEntitledPerYear").Value(figures.entitledPerYear);
    rs("LeaveAlreadyTaken").Value(figures.alreadyTaken);
    rs("Leave_AverageSalary").Value(figures.averageSalary);
    rs("Leave_LegelHeirs").Value(figures.paidToLegalHeirs);
    rs.Update();
}

}  // namespace tds
