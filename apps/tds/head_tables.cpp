/*
 * Fills the head tables of a new payroll folder from two sources: the host's own list below, and
 * the catalogue behind FixedHeadTables. The host's list goes into both databases, the catalogue's
 * items into the Temp DB only.
 */
#include "apps/tds/head_tables.h"

#include <string>

#include "heads/head_codes.h"
#include "platform/db/database.h"

namespace tds::app {

const std::vector<HostHeadRow>& hostSalaryAndAllowanceHeads() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // IDs need not be consecutive, but a table holds each once: in [2-2], 42 to 51 are exempt
    // allowances 1 to 10.
    static const std::vector<HostHeadRow> rows = {
        {"2-1", 1, "Basic Salary"},
        {"2-1", 2, "Dearness Allowance"},
        {"2-1", 3, "Bonus"},
        {"2-1", 4, "Commission"},
        {"2-1", 5, "Overtime"},
        {"2-1", 10, "Leave Encashment"},
        {"2-1", 13, "Gratuity"},
        {"2-1", 25, "Voluntary Retirement Payment"},
        {"2-1", 30, "Income From Previous Employer"},
        {"2-2", 1, "House Rent Allowance"},
        {"2-2", 3, "Special Allowance"},
        {"2-2", 20, "Children Education Allowance"},
        {"2-2", 21, "Hostel Allowance"},
        {"2-2", 25, "Transport Allowance"},
        {"2-2", 42, "Any Exempt Allowance 1"},
        {"2-2", 43, "Any Exempt Allowance 2"},
        {"2-2", 44, "Any Exempt Allowance 3"},
        {"2-2", 45, "Any Exempt Allowance 4"},
        {"2-2", 46, "Any Exempt Allowance 5"},
        {"2-2", 47, "Any Exempt Allowance 6"},
        {"2-2", 48, "Any Exempt Allowance 7"},
        {"2-2", 49, "Any Exempt Allowance 8"},
        {"2-2", 50, "Any Exempt Allowance 9"},
        {"2-2", 51, "Any Exempt Allowance 10"},
    };
    return rows;
}

void fillHostHeadTables(HostDatabases& dbs) {
    // Opens no transaction itself; both callers wrap it in one.
    auto salaryAndAllowances = [](db::Database& db) {
        for (const auto& row : hostSalaryAndAllowanceHeads())
            db::insertRow(db, row.table, {{"ID", row.id}, {"Head", row.head}});
    };
    // The company database goes first: on a second fill, ID 1 of [2-1] is refused here and the
    // exception leaves before the Temp DB is touched.
    db::inTransaction(*dbs.company, [&] { salaryAndAllowances(*dbs.company); });
    db::inTransaction(*dbs.temp, [&] {
        salaryAndAllowances(*dbs.temp);
        for (const auto& table : FixedHeadTables())
            for (const auto& item : FixedHeadTableItems(table))
                db::insertRow(*dbs.temp, table, {{"ID", item.id}, {"Head", item.caption}});
    });
}

}  // namespace tds::app
