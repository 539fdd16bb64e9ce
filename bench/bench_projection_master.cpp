// The cost of building the projection master: a payroll of E employees over M
// months with eight pay heads (one a reimbursement head, one repeated from
// the last month), timed for several sizes to show that the time grows with
// the rows read (employees x months) and not faster.
//
//   bench_projection_master [employees]   (default 2000; months 3, 6 and 12)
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
#include "projection/projection_master.h"
#include "schema/schema.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tds;
using namespace tds::bench;

// One entry feeds three inserts in makeDatabases: the HeadAlias tables of the company and temp
// databases and the yearly settings table, so the three agree on a head's code.
struct Head {
    const char* earningHead;
    bool earning;
    const char* tdsCode;
    // Written only to RepeatLastMonth in the yearly settings.
    bool repeat;
    // Written only to the company's HeadAlias; the temp copy is inserted without it.
    bool reimbursement;
};
// The month rows in makeDatabases name their pay columns by hand: an earning by its bare head
// ("101"), a deduction with a D in front ("D201", "DT30"). A head added here has no amounts until
// it is added there too.
const Head kHeads[] = {
    {"101", true, "T2-1-1", false, false},  {"102", true, "T2-2-1", false, false},
    {"103", true, "T2-2-25", false, false}, {"104", true, "T2-2-3", true, false},
    {"105", true, "T2-3-32", false, true},  {"201", false, "T14-1-1", false, false},
    {"202", false, "T2-5-3", false, false}, {"T30", false, "T30", false, false},
};

// Each database is filled inside one transaction, which spares a commit for every insert.
Databases makeDatabases(const fs::path& folder, int employees, int months) {
    Databases d = createDatabases(folder);
    db::inTransaction(*d.company, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.company, "HeadAlias",
                          {{"EarningHead", h.earningHead},
                           {"EarningAlias", h.tdsCode},
                           {"EarningDeduction", h.earning},
                           {"PrintingPrefrenceNo", 1},
                           {"reimbursement", h.reimbursement}});
        for (int m = 0; m < months; ++m) {
            // Months run from April, so the number has to jump at the new year: m = 8 gives
            // 201512, m = 9 gives 201601 and m = 11 gives 201603.
            const int yyyymm = m < 9 ? 201504 + m : 201601 + (m - 9);
            db::insertRow(*d.company, "PayrollData", {{"Monthval", yyyymm}});
            // Every fourth employee claims the reimbursement head, so 2000 employees give 500
            // claims a month.
            for (int e = 0; e < employees; e += 4)
                db::insertRow(*d.company, "Reimbursements",
                              {{"EmpId", empId(e)},
                               {"EarningHead", "105"},
                               {"DateOfPayment", vb::DateSerial(yyyymm / 100, yyyymm % 100, 12)},
                               {"BillsRaised", 1250.0}});
        }
    });
    db::inTransaction(*d.tds, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.tds, std::string("TDSSettings") + kYear,
                          {{"EarningHead", h.earningHead},
                           {"TDSCode", h.tdsCode},
                           {"RepeatLastMonth", h.repeat}});
    });
    db::inTransaction(*d.temp, [&] {
        for (const auto& h : kHeads)
            db::insertRow(*d.temp, "HeadAlias",
                          {{"EarningHead", h.earningHead},
                           {"EarningAlias", h.tdsCode},
                           {"EarningDeduction", h.earning},
                           {"PrintingPrefrenceNo", 1}});
        for (int e = 0; e < employees; ++e) {
            // Retirement dates are spread so that some fall inside the payroll year: employee 0
            // gets 1 January 2015, employee 40 gets 1 May 2015 and employee 39 gets 1 April 2054.
            db::insertRow(*d.temp, "Employee",
                          {{"EmpId", empId(e)},
                           {"RetirementDate", vb::DateSerial(2015 + e % 40, 1 + e % 12, 1)}});
            for (const char* head : {"101", "102", "103"})
                db::insertRow(*d.temp, "SalaryStructureDefault",
                              {{"Empid", empId(e)}, {"EarningHead", head}, {"Amount", 1000.0 + e}});
        }
        for (int m = 0; m < months; ++m) {
            // This must give the same months as the PayrollData loop above, or the listed months
            // and the month tables would differ.
            const int yyyymm = m < 9 ? 201504 + m : 201601 + (m - 9);
            const std::string month = std::to_string(yyyymm);
            // The month's tables carry the month in their names and must exist before the inserts
            // below.
            schema::createMonthTables(*d.temp, month);
            for (int e = 0; e < employees; ++e) {
                db::insertRow(*d.temp, "PayMaster" + month, {{"EmpId", empId(e)}});
                // One row per employee and month, the product main divides the time by. Head 104
                // rises by 1 each month, so its last amount differs from the earlier ones.
                db::insertRow(*d.temp, "PayDetails" + month,
                              {{"EmpId", empId(e)},
                               {"PayCode", "P"},
                               {"101", 30000.0},
                               {"102", 12000.0},
                               {"103", 1600.0},
                               {"104", 5000.0 + m},
                               {"105", 1250.0},
                               {"D201", 3600.0},
                               {"D202", 200.0},
                               {"DT30", 2500.0}});
            }
        }
    });
    return d;
}

double buildOnce(int employees, int months) {
    const fs::path folder =
        freshFolder("bench_pm_" + std::to_string(employees) + "_" + std::to_string(months));
    Databases d = makeDatabases(folder, employees, months);
    useDatabases(d);
    // The settings were filled only in the tds database. The copy takes no database argument, so
    // useDatabases has to come first.
    CopyTableToTempDB(std::string("TDSSettings") + kYear);
    // A first build warms the statement cache and the heads cache.
    PrepareProjectionMaster({});
    auto start = Clock::now();
    PrepareProjectionMaster({});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The context and then the handles are let go before the folder that holds the databases is
    // deleted.
    resetContext();
    d = {};
    fs::remove_all(folder);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    std::printf("%10s %7s %12s %10s %16s\n", "employees", "months", "pay rows", "seconds",
                "us per pay row");
    // With 2000 employees the pay rows are 6000, 12000, 6000, 12000 and 24000. The equal counts
    // come from different shapes, which shows whether rows alone set the time.
    std::vector<std::pair<int, int>> sizes = {
        {employees / 4, 12}, {employees / 2, 12}, {employees, 3}, {employees, 6}, {employees, 12}};
    for (auto [e, m] : sizes) {
        // Fewer than four employees make the quarter size zero, which would divide by zero below.
        if (e < 1) continue;
        const double s = buildOnce(e, m);
        const double rows = static_cast<double>(e) * m;
        std::printf("%10d %7d %12.0f %10.3f %16.2f\n", e, m, rows, s, s / rows * 1e6);
    }
    return 0;
}
