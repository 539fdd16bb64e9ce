#pragma once
// A realistic projection result in a Temp DB, for the report tests, the report
// benchmark and the pictures of the reports: employees with a designation,
// their printable projection sheets (NewProjection1), their result rows by head
// code (ProjectionReport) and a few declarations (tblDeclaration), as a
// projection run leaves them. Needs no test framework.
#include <string>

namespace tds::db {
class Database;
}

namespace tds::schema {

struct SampleEmployee {
    std::string empId;
    std::string name;  // first and last name
    std::string pan;
    double monthlyBasic = 0;
};

// The employee of index i (0-based) of the sample: ids "E0001", "E0002", ...
SampleEmployee sampleEmployee(int index);

// Writes `count` employees' projection results into the Temp DB in one
// transaction; `projectedCoverage` adds the per-month balance line.
void fillProjectionSample(db::Database& temp, int count, bool projectedCoverage = true);

}  // namespace tds::schema
