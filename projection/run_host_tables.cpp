/*
 * Compares the host's databases with a list of needed tables and columns and notes each gap
 * through noteRunProblem. The list is built afresh for each check, since some names carry the
 * assessment year and some entries depend on what the run is asked to do. It is then gone over
 * twice: first to find a database with none of its needed year tables, then table by table,
 * passing over what the first round has already named. Nothing is returned, so the noted problems
 * are the whole outcome.
 */
#include "projection/run_host_tables.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/run_watch.h"
#include "core/table_services.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// A table of the host's and the columns of it the run cannot do without.
struct NeededTable {
    HostDatabase database;
    // For a table kept per year the name ends with the assessment year; both passes of the check
    // tell such tables by that ending.
    std::string name;
    // Left empty when only the table's presence is checked.
    std::vector<std::string> columns;
    const char* use;  // what the run does with it: "reads" or "writes"
};

// Names run month by month, with each suffix in turn: {"", "E"} gives "1", "1E", "2", "2E" and so
// on to "12E", 24 names in all.
std::vector<std::string> monthColumns(std::initializer_list<const char*> suffixes) {
    std::vector<std::string> columns;
    for (int m = 1; m <= 12; ++m)
        for (const char* suffix : suffixes) columns.push_back(std::to_string(m) + suffix);
    return columns;
}

// Takes `a` by value, so the fixed column names can be passed as a temporary and extended in
// place.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A table or column the run newly comes to use has to be entered here, or its absence goes
// unnoticed by the check. The order of the entries is the order in which the second pass notes
// problems.
std::vector<NeededTable> neededTables(const RunTableNeeds& needs) {
    const std::string& year = context().AssessmentYear;
    using enum HostDatabase;
    std::vector<NeededTable> tables = {
        // What the run writes, with every column it writes.
        {Temp, "ProjectionMaster",
         joined({"EmpId", "TblName", "GroupText", "Description", "FromMonth", "ToMonth",
                 "IsSingleUpdate", "MasterValue", "TillMonth"},
                monthColumns({"", "E"})),
         "writes"},
        {Temp, "ProjDetail",
         joined({"Empid", "T", "x", "TblName", "Description", "GroupText", "IsSingleUpdate"},
                monthColumns({"", "A"})),
         "writes"},
        {Temp, "ProjectionReport", {"Tbl", "Total", "Taxable", "EmpId", "ExtraText"}, "writes"},
        {Temp,
         "NewProjection1",
         {"Srno", "Empid", "Heading", "Group", "Amount1", "Amount2", "Total", "IsBold",
          "ISUpperLine", "ProjectedMonth", "ActualMonth"},
         "writes"},
        {Temp, "tblTemp_ProjectionNotes", {"Emp_fid", "Group", "Notes"}, "writes"},
        {Temp,
         "tblInterestFreeLoan",
         {"LDID_F", "OpeningAmt", "ReceivedAmt", "BalanceAmt", "IntReceived", "IntIncomeTax",
          "zMonthYear", "Remarks"},
         "writes"},
        {Company,
         "tblTdsInformation",
         {"empid", "TDS", "TotalLiablity", "BalanceTax", "NoofMonths", "GrossTotalInc",
          "AverageRate"},
         "writes"},
        // What it reads through look-ups that take what they cannot read as
        // none, with the columns they ask for.
        {Tds,
         "ProjectionInformation" + year,
         {"Empid", "HRAMonthly", "IsNonMetro", "customisedtaxrate", "IsDirector", "Severe80DD",
          "Paid80DDB", "VerySeniorPaid80DDB", "PhysicallyHandi80U", "PhysicallySever80U"},
         "reads"},
        {Company, "EmpPP", {"EmpId", "Children"}, "reads"},
        // The rest of what it reads.
        {Tds, "TDSSettings" + year, {}, "reads"},
        {Tds, "tblDeclaration" + year, {}, "reads"},
        {Tds, "MotarCar" + year, {}, "reads"},
        {Tds, "RentFreeAccomdation" + year, {}, "reads"},
        {Temp, "TDSSettings" + year, {}, "reads"},
        {Temp, "Employee", {}, "reads"},
        {Temp, "SalaryStructureDefault", {}, "reads"},
        {Temp, "PayrollData", {}, "reads"},
        {Temp, "HeadAlias", {}, "reads"},
        {Temp, "HeadVirtual", {}, "reads"},
        {Temp, "2-3", {}, "reads"},
        {Temp, "11", {}, "reads"},
        {Temp, "14-1", {}, "reads"},
        {Temp, "LoanDistribution", {}, "reads"},
        {Temp, "LoanRecovered", {}, "reads"},
        {Company, "PayrollData", {}, "reads"},
        {Company, "HeadAlias", {}, "reads"},
        {Company, "Reimbursements", {}, "reads"},
    };
    // Asked for only when the run uses it, so a host without this table can still run the other
    // projections.
    if (needs.onSpotTable)
        tables.push_back({Temp,
                          "tbl_OnSpotTDS",
                          {"Empid", "TotalLiablity", "TdsDeducted", "BalanceTax", "BalancePerMonth",
                           "BalanceMonth"},
                          "writes"});
    // No columns are listed, so only the table's presence is checked.
    if (needs.marchToFeb) tables.push_back({Temp, "tempProjectionMaster", {}, "writes"});
    return tables;
}

}  // namespace

void CheckHostTablesOfRun(const RunTableNeeds& needs) {
    const std::string& year = context().AssessmentYear;
    const std::vector<NeededTable> tables = neededTables(needs);
    // A database that holds none of the year's tables the run needs is named
    // once, with the year handed over and the years it holds.
    std::set<HostDatabase> withoutTheYear;
    // Only these two databases have entries whose names carry the year; the Company entries are
    // all without it.
    for (HostDatabase which : {HostDatabase::Tds, HostDatabase::Temp}) {
        db::Database& database = handedDatabase(which);
        std::vector<std::string> names;
        // One year table found is enough to leave the database to the second pass, which then
        // names the missing ones singly.
        bool anyHeld = false;
        for (const NeededTable& table : tables)
            if (table.database == which && table.name.ends_with(year)) {
                if (database.TableDefs().Exists(table.name))
                    anyHeld = true;
                else
                    names.push_back(table.name);
            }
        if (anyHeld || names.empty()) continue;
        withoutTheYear.insert(which);
        std::string held;
        for (const std::string& y : AssessmentYearsOf(database))
            if (y != year) held += (held.empty() ? "" : ", ") + y;
        // Puts commas between the names and "and" before the last: three names read "A, B and C",
        // a single one stands alone.
        std::string listed;
        for (size_t i = 0; i < names.size(); ++i)
            listed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        noteRunProblem("The " + hostDatabaseOfFile(database.Name()) +
                       " holds no tables of the assessment year handed over "
                       "(TDSMain::AssignAssessmentYear), " +
                       year + ", and the projection reads " + listed + "; " +
                       (held.empty() ? std::string("it holds the tables of no other year.")
                                     : "it holds those of " + held + "."));
    }
    for (const NeededTable& table : tables) {
        // Only the year's tables are passed over here; the other tables of the same database are
        // still checked.
        if (withoutTheYear.count(table.database) && table.name.ends_with(year)) continue;
        db::Database& database = handedDatabase(table.database);
        const std::string databaseName = hostDatabaseOfFile(database.Name());
        if (!database.TableDefs().Exists(table.name)) {
            noteRunProblem("The " + databaseName + " has no table " + table.name +
                           ", which the projection " + table.use + ".");
            // A missing table is noted once; asking for its columns as well would add a problem
            // for each of them.
            continue;
        }
        if (table.columns.empty()) continue;
        const std::vector<std::string> held = database.TableDefs().Fields(table.name);
        // Column names are compared without regard to case, so "EmpId" in the list is met by
        // "Empid" in the table. Each missing column is noted on its own.
        for (const std::string& column : table.columns)
            if (std::none_of(held.begin(), held.end(),
                             [&](const std::string& c) { return vb::EqualsIgnoreCase(c, column); }))
                noteRunProblem("The " + databaseName + "'s table " + table.name +
                               " has no column " + column + ", which the projection " + table.use +
                               ".");
    }
}

}  // namespace tds
