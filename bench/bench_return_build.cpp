// Building the fourth quarter's return workbook for E employees: the deductor
// sheet, the year's employees read from the payroll months and their
// projection, the challan passes with a deductee row per employee and month,
// and the salary-row links. Timed with and without the projection, so the
// cost of the passes shows on its own.
// Before each build, the count of the rows the quarter needs that the
// quarter dialog makes before it builds (the deductee sheet of an Excel
// 97-2003 workbook holds 65536 rows), with its time. After each build the
// process's peak memory so far, and what it still holds once the window is
// closed (with the window object itself still alive, as the desktop keeps it).
//
//   bench_return_build [employees]   (default 5000)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_databases.h"
#include "core/context.h"
#include "core/table_services.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/ui/headless_driver.h"
#include "platform/vb/date.h"
#include "platform/xls/xls_writer.h"
#include "return_workbook/annexure2.h"
#include "return_workbook/frm_quarterly_return.h"
#include "schema/schema.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tds;
using namespace tds::bench;

const int kMonths[] = {201601, 201602, 201603};

Databases makeDatabases(const fs::path& folder, int employees) {
    Databases d = createDatabases(folder);
    db::inTransaction(*d.company, [&] {
        db::insertRow(*d.company, "Company", {{"Name", "Bench Mills"}, {"TAN", "PNEB01234E"}});
        db::insertRow(*d.company, "CompanyBank", {{"CBankId", "B1"}, {"BSRCode", "0510308"}});
        db::insertRow(*d.company, "HeadAlias",
                      {{"EarningHead", "101"},
                       {"EarningAlias", "Basic"},
                       {"EarningDeduction", true},
                       {"PrintingPrefrenceNo", 1}});
        for (int m : kMonths) db::insertRow(*d.company, "PayrollData", {{"Monthval", m}});
        for (int e = 0; e < employees; ++e)
            db::insertRow(*d.company, "Employee",
                          {{"EmpId", empId(e)},
                           {"FName", "Emp"},
                           {"LName", empId(e)},
                           {"PAN", "ABCPR1234K"}});
    });
    db::inTransaction(*d.tds, [&] {
        db::insertRow(*d.tds, std::string("TDSSettings") + kYear,
                      {{"EarningHead", "101"}, {"TDSCode", "T2-1-1"}});
        int id = 1;
        for (int m : kMonths) {
            db::insertRow(*d.tds, std::string("DepositSalary") + kYear,
                          {{"DepositId", id},
                           {"IncomeTax", 2500.0 * employees},
                           {"GrossAmount", 2500.0 * employees},
                           {"PaidInBankId", "B1"},
                           {"DepositDate", "2016-04-07"},
                           {"CustomId", std::to_string(id)}});
            for (int e = 0; e < employees; ++e)
                db::insertRow(*d.tds, std::string("DepositSalaryDetails") + kYear,
                              {{"DepositId", id},
                               {"EmpId", empId(e)},
                               {"MonthNo", m % 100},
                               {"Paycode", "P"},
                               {"Amount", 2500.0},
                               {"IT", 2427.0},
                               {"Ecess", 73.0}});
            ++id;
        }
    });
    db::inTransaction(*d.temp, [&] {
        db::insertRow(*d.temp, "HeadAlias",
                      {{"EarningHead", "101"},
                       {"EarningAlias", "Basic"},
                       {"EarningDeduction", true},
                       {"PrintingPrefrenceNo", 1}});
        for (int e = 0; e < employees; ++e)
            db::insertRow(*d.temp, "Employee", {{"EmpId", empId(e)}, {"PAN", "ABCPR1234K"}});
        for (int m : kMonths) {
            const std::string month = std::to_string(m);
            db::insertRow(*d.temp, "PayrollData", {{"Monthval", m}});
            schema::createMonthTables(*d.temp, month);
            for (int e = 0; e < employees; ++e) {
                db::insertRow(*d.temp, "PayMaster" + month, {{"EmpId", empId(e)}});
                db::insertRow(*d.temp, "PayDetails" + month,
                              {{"EmpId", empId(e)},
                               {"PayCode", "P"},
                               {"101", 40000.0},
                               {"DT30", 2500.0},
                               {"GrossSalary", 40000.0}});
            }
        }
    });
    return d;
}

// Lists nobody, so the build runs no projection: the passes alone.
struct NoEmployees : AnnexureIIRoutines {
    std::string ReturnYearlyEmpIds(ReturnBuilder&) override { return ""; }
};

// The process's peak resident memory so far, MB.
double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The process's resident memory now, MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

struct Built {
    double seconds = 0;
    double peakMb = 0;        // the process's peak so far
    double openingMb = 0;     // resident as the window opens
    double closedMb = 0;      // resident once the window is closed
    int deducteeRows = 0;     // on the deductee sheet, its heading row included
    long countedRows = 0;     // the deductee sheet's rows counted before the build
    double countSeconds = 0;  // the time of that count
};

Built build(bool project) {
    // With the projection, the year's employees are read as the build reads
    // them: from the payroll months processed (every employee of the quarter).
    setAnnexureIIRoutines(project ? nullptr : std::make_shared<NoEmployees>());
    context().ProjectionCancelled = false;
    FrmQuarterlyReturn window;
    window.QuarterNo = 4;
    window.vMonthString = "201601,201602,201603";
    window.vMonthStringForInQuery = "1,2,3";
    Built built;
    auto counting = Clock::now();
    built.countedRows = window.builder().rowsAtLeast().deductees;
    built.countSeconds = std::chrono::duration<double>(Clock::now() - counting).count();
    // What setting up the folder left free goes back first: the window's
    // own closing is what hands back what the build took.
    malloc_trim(0);
    built.openingMb = residentMb();
    auto start = Clock::now();
    window.Load();
    built.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    built.peakMb = peakMb();
    window.fpSpread1.Sheet(4);
    built.deducteeRows = window.fpSpread1.MaxRows();
    window.Unload();
    built.closedMb = residentMb();
    setAnnexureIIRoutines(nullptr);
    return built;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const fs::path folder = freshFolder("bench_return_" + std::to_string(employees));
    Databases d = makeDatabases(folder, employees);
    Context& cx = useDatabases(d);
    // The payroll program's month files: the quarter's months are processed.
    cx.DataPath = folder.string();
    for (int m : kMonths) std::ofstream(payrollMonthFile(cx.DataPath, std::to_string(m)));
    cx.CompanyName = "Bench Mills";
    cx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
    cx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
    cx.T30Column = "DT30";
    CopyTableToTempDB(std::string("TDSSettings") + kYear);
    os::setComponentFolder(TDS_TEMPLATE_DIR);
    auto driver = std::make_shared<ui::HeadlessDriver>();
    ui::setUserInterface(driver);

    std::printf("%10s %12s %14s %10s %14s %10s %10s %9s %11s\n", "employees", "projection",
                "deductee rows", "seconds", "rows counted", "count s", "opening MB", "peak MB",
                "closed MB");
    for (bool project : {false, true}) {
        const Built b = build(project);
        std::printf("%10d %12s %14d %10.3f %14ld %10.3f %10.1f %9.1f %11.1f\n", employees,
                    project ? "yes" : "no", b.deducteeRows, b.seconds, b.countedRows,
                    b.countSeconds, b.openingMb, b.peakMb, b.closedMb);
    }
    std::printf("an Excel 97-2003 sheet holds %u rows\n", xls::kXlsMaxRows);
    for (const auto& m : driver->msgBoxes()) std::printf("message: %s\n", m.prompt.c_str());
    ui::setUserInterface(nullptr);
    resetContext();
    d = {};
    fs::remove_all(folder);
    return 0;
}
