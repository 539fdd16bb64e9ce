#pragma once
// Explanatory notes a projection step leaves per employee (the house-rent
// allowance working among them), kept from one run's start to the next.
#include <string>

namespace tds {

// Adds one row (employee, group, notes) to tblTemp_ProjectionNotes in the Temp DB.
void AddProjectionNote(const std::string& empId, const std::string& group,
                       const std::string& notes);

}  // namespace tds
