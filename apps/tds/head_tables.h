#pragma once
// The head tables a payroll host keeps for the TDS component: the captions
// of the head-code items. [0], [2-3], [11] and [14-1] in the Temp DB carry
// the items the component's catalogue fixes; [2-1] (salary heads) and [2-2]
// (allowances) in the company database, repeated in the Temp DB, carry the
// host's own salary and allowance heads, numbered so that each lands on the
// head code whose exemption rule it needs.
#include "apps/tds/demo_data.h"

namespace tds::app {

// The host's salary heads [2-1] and allowances [2-2]: the last item of the
// head code a pay head is mapped to (T2-2-25 is the transport allowance).
struct HostHeadRow {
    const char* table;
    int id;
    const char* head;
};
const std::vector<HostHeadRow>& hostSalaryAndAllowanceHeads();

// Fills the head tables of freshly created databases, each database in one
// transaction.
void fillHostHeadTables(HostDatabases& dbs);

}  // namespace tds::app
