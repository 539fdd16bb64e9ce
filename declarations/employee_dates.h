#pragma once
// What the exemption calculators read about an employee: the dates of joining
// and retirement they count service with, and the employee's row of the
// year's ProjectionInformation table where their figures are kept. Each
// calculator's save writes its own columns of that row, in one statement;
// the row's other columns keep their values.
#include <string>

#include "platform/db/database.h"

namespace tds {

struct EmployeeDates {
    std::string joining;     // today's date when none is recorded; "" without a row
    std::string retirement;  // "" when none is recorded
};

// Reads the employee's Employee row of the company database.
EmployeeDates ReadEmployeeDates(const std::string& empid);

// The employee's ProjectionInformation row of the year (Eof when none).
db::Recordset OpenProjectionInformation(const std::string& empid);
// The same row ready for writing: in Edit, or a new row (AddNew) carrying the
// Empid when the employee has none yet. The caller sets its columns and Updates.
db::Recordset EditProjectionInformation(const std::string& empid);

// The gratuity calculator's figures.
struct GratuityFigures {
    bool seasonalEstablishment = false;      // SeasonalEstablisment
    double receivedFromEarlierEmployer = 0;  // GratuityRecievedFromEarlierEmployer
    double received = 0;                     // GratuityRecieved
    double lastDrawnSalary = 0;              // Grativity_BasicDa
    double averageSalary = 0;                // Grativity_AverageSalary
    bool actApplicable = false;              // Grativity_ActApplicable
};
void saveGratuityFigures(const std::string& empid, const GratuityFigures& figures);

// The leave-encashment calculator's figures.
struct LeaveEncashmentFigures {
    double received = 0;                   // LeaveEncashmentRecieved
    double receivedFromOtherEmployer = 0;  // LeaveEncashmentRecievedFromOtherEmployee
    double entitledPerYear = 0;            // LeaveEntitledPerYear
    double alreadyTaken = 0;               // LeaveAlreadyTaken
    double averageSalary = 0;              // Leave_AverageSalary
    bool paidToLegalHeirs = false;         // Leave_LegelHeirs
};
void saveLeaveEncashmentFigures(const std::string& empid, const LeaveEncashmentFigures& figures);

}  // namespace tds
