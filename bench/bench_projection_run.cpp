// The cost of a whole projection run per employee: a payroll of E employees
// over six months with basic, HRA, professional tax, provident fund and TDS,
// each employee with two declarations, run through every computation step to
// the printable sheet and the host's tax information row. Timed for several
// sizes to show that the time per employee stays flat as employees grow.
//
//   bench_projection_run [employees]   (default 1000; also a quarter and a half)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_databases.h"
#include "core/context.h"
#include "core/table_services.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "projection/projection_run.h"
#include "schema/schema.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tds;
using namespace tds::bench;

// The months are made as 201504 + m with no step into the next year, so a value above 9 would
// produce 201513, which is no month.
constexpr int kMonths = 6;

struct Head {
    const char* earningHead;
    bool earning;
    const char* tdsCode;
};
// Each head has a matching amount in the PayDetails rows of makeDatabases, where deductions take a
// D prefix; the two lists must change together.
const Head kHeads[] = {{"101", true, "T2-1-1"},
                       {"102", true, "T2-2-1"},
                       {"201", false, "T14-1-1"},
                       {"202", false, "T2-5-3"},
                       {"T30", false, "T30"}};

// Every employee gets the same number of rows in each table, so the work per employee does not
// depend on how many there are.
Databases makeDatabases(const fs::path& folder, int employees) {
    Databases d = createDatabases(folder);
    db::inTransaction(*d.company, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.company, "HeadAlias",
                          {{"EarningHead", h.earningHead},
                           {"EarningAlias", h.tdsCode},
                           {"EarningDeduction", h.earning},
                           {"PrintingPrefrenceNo", 1}});
        for (int m = 0; m < kMonths; ++m)
            db::insertRow(*d.company, "PayrollData", {{"Monthval", 201504 + m}});
        // Birth dates run over forty years to mix the ages: employee 0 is born on 1 January 1950
        // and is 66 at the year's end, employee 39 on 1 April 1989 and is 26.
        for (int e = 0; e < employees; ++e)
            db::insertRow(*d.company, "Employee",
                          {{"EmpId", empId(e)},
                           {"DateofBirth", vb::DateSerial(1950 + e % 40, 1 + e % 12, 1)}});
    });
    db::inTransaction(*d.tds, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.tds, std::string("TDSSettings") + kYear,
                          {{"EarningHead", h.earningHead}, {"TDSCode", h.tdsCode}});
        // Declared and actual amounts are equal, so the sums are the same whichever column is
        // read. Two rows per employee come from this loop.
        for (int e = 0; e < employees; ++e)
            for (const auto& [head, amount] : {std::pair{"T6-4", 20000.0}, {"T11-35", 12000.0}})
                db::insertRow(*d.tds, std::string("tblDeclaration") + kYear,
                              {{"Empid", empId(e)},
                               {"TDSHead", head},
                               {"Decalartion", amount},
                               {"Actual", amount}});
    });
    db::inTransaction(*d.temp, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.temp, "HeadAlias",
                          {{"EarningHead", h.earningHead},
                           {"EarningAlias", h.tdsCode},
                           {"EarningDeduction", h.earning},
                           {"PrintingPrefrenceNo", 1}});
        for (int e = 0; e < employees; ++e) {
            db::insertRow(*d.temp, "Employee", {{"EmpId", empId(e)}, {"PAN", "ABCPR1234K"}});
            // The structure repeats what the month rows pay: employee 5 has 30005 for head 101 in
            // both, so pay stays level over the year.
            for (const auto& [head, amount] : {std::pair{"101", 30000.0 + e}, {"102", 12000.0}})
                db::insertRow(*d.temp, "SalaryStructureDefault",
                              {{"Empid", empId(e)}, {"EarningHead", head}, {"Amount", amount}});
        }
        for (int m = 0; m < kMonths; ++m) {
            const std::string month = std::to_string(201504 + m);
            // The tables are created per month, before the rows that go into them.
            schema::createMonthTables(*d.temp, month);
            for (int e = 0; e < employees; ++e) {
                db::insertRow(*d.temp, "PayMaster" + month, {{"EmpId", empId(e)}});
                db::insertRow(*d.temp, "PayDetails" + month,
                              {{"EmpId", empId(e)},
                               {"PayCode", "P"},
                               {"101", 30000.0 + e},
                               {"102", 12000.0},
                               {"D201", 3600.0},
                               {"D202", 200.0},
                               {"DT30", 2500.0}});
            }
        }
    });
    return d;
}

// Builds a fresh payroll, runs the projection twice and returns the seconds of the second run
// only; filling the databases is not timed.
double runOnce(int employees) {
    const fs::path folder = freshFolder("bench_run_" + std::to_string(employees));
    Databases d = makeDatabases(folder, employees);
    // The reference is to the context the run works from, so the year's bounds set through it must
    // be in place before the first run.
    Context& ctx = useDatabases(d);
    ctx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
    ctx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
    // Settings rows exist only in the tds database until this copy, which relies on the context
    // set up above.
    CopyTableToTempDB(std::string("TDSSettings") + kYear);
    const ProjectionOptions options{
        .declaredInvestments = true, .projectedCoverage = true, .previousEmployerIncome = true};
    // A first run warms the statement cache and the heads cache.
    RunTaxProjection(options, {});
    auto start = Clock::now();
    RunTaxProjection(options, {});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read after the clock has stopped, so the count adds nothing to the time, and before the
    // database is released. It is printed without a line break and so stands in front of the
    // result row that main prints.
    auto lines = d.temp->OpenRecordset("SELECT Count(*) AS N FROM NewProjection1");
    std::printf("(%ld sheet lines) ", static_cast<long>(lines["N"].toDouble()));
    // Context first, then handles, then the folder: the databases are released before their files
    // are removed.
    resetContext();
    d = {};
    fs::remove_all(folder);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so the full size always runs.
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    std::printf("%10s %10s %16s\n", "employees", "seconds", "ms per employee");
    // The default gives 250, 500 and 1000 employees. With an argument of 3 the quarter is 0 and is
    // skipped, leaving 1 and 3.
    for (int e : {employees / 4, employees / 2, employees}) {
        if (e < 1) continue;
        const double s = runOnce(e);
        // Milliseconds per employee: 0.5 s for 250 employees prints 2.000. A column that stays
        // level down the sizes means the time grows in step with the employees.
        std::printf("%10d %10.3f %16.3f\n", e, s, s / e * 1e3);
    }
    return 0;
}
