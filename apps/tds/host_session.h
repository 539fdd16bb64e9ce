#pragma once
// The component as the stand-in host sets it up on a data folder: the three
// databases opened as a payroll program keeps them, and TDSMain handed them
// with the host's context.
#include <string>

#include "apps/tds/demo_data.h"

namespace tds {
class TDSMain;
}

namespace tds::app {

// Opens the folder's databases: the company and TDS databases durable, the
// Temp DB durable too (it holds the payroll months) with its savepoint
// journals in memory.
HostDatabases openHostDatabases(const HostFiles& files);

// Hands `tdsMain` the databases and the host's context as the payroll program
// does: the year, the company's name and address from its Company row (the
// demo employer's when it has none), the folder's "reports" as the report
// folder, the data folder, the employee filter and the sort orders; then sets
// the financial year.
void connectHost(TDSMain& tdsMain, const HostFiles& files, const HostDatabases& dbs,
                 const std::string& assessmentYear, const std::string& employeeFilter);

}  // namespace tds::app
