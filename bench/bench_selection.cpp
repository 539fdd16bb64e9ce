// The employee dialog's list loading for a large employer: every employee paid
// in each of the twelve payroll months of the year, all month files present.
// Prints the time to load the list (the month scan and the names), best and
// median of several loads.
//
//   bench_selection [employees] [loads]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "schema/schema.h"
#include "selection/frm_select_employees.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// From index 9 on, the year turns and the month count restarts: 8 gives 8 + 4 = 12, so "201512",
// while 9 gives 9 - 8 = 1, so "201601".
std::string month(int index) {  // 0 = April 2015 ... 11 = March 2016
    int year = index < 9 ? 2015 : 2016;
    int number = index < 9 ? index + 4 : index - 8;
    char text[16];  // room for any int, as GCC asks under -Werror
    std::snprintf(text, sizeof text, "%04d%02d", year, number);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int loads = argc > 2 ? std::atoi(argv[2]) : 5;
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X in place and creates the folder, so it needs a writable buffer,
    // and the path is copied only after the call.
    std::string pattern = tds::os::tempFolder() + "/bench_selection_XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    const std::string folder = pattern;

    auto company = tds::schema::createCompanyDatabase(folder + "/company.db");
    auto temp = tds::schema::createTempDatabase(folder + "/temp.db", "20162017");
    tds::db::inTransaction(*company, [&] {
        for (int e = 1; e <= employees; ++e)
            tds::db::insertRow(*company, "Employee",
                               {{"EmpId", "E" + std::to_string(e)},
                                {"FName", "First" + std::to_string(e)},
                                {"LName", "Last"}});
    });
    tds::os::createFolder(folder + "/data");
    // With the default 5000 employees, this single transaction takes 12 x 5000 = 60000 PayMaster
    // rows.
    tds::db::inTransaction(*temp, [&] {
        for (int m = 0; m < 12; ++m) {
            const std::string yyyymm = month(m);
            tds::schema::createMonthTables(*temp, yyyymm);
            tds::db::insertRow(*temp, "PayrollData", {{"Monthval", std::stoi(yyyymm)}});
            // Odd ids get B01 and even ones B02, both named in the dialog's Branches below, and G1
            // is not the G9 that the grade filter excludes, so neither condition rules out an
            // employee.
            for (int e = 1; e <= employees; ++e)
                tds::db::insertRow(*temp, "PayMaster" + yyyymm,
                                   {{"EmpId", "E" + std::to_string(e)},
                                    {"BCode", e % 2 ? "B01" : "B02"},
                                    {"GCode", "G1"},
                                    {"ForFNF", false}});
            tds::os::writeText(folder + "/data/db" + yyyymm + ".mdb", "");
        }
    });

    tds::Context& ctx = tds::context();
    ctx.CompanyDatabase = company;
    ctx.TempDatabase = temp;
    ctx.AssessmentYear = "20162017";
    ctx.DataPath = folder + "/data";
    ctx.ReportPath = folder;
    ctx.SortKeysOnlyEmpIdName = " order by Employee.EmpId";
    ctx.DisabledGradesFilter = " and GCode <> 'G9'";

    std::vector<double> times;
    int rows = 0;
    for (int i = 0; i < loads; ++i) {
        // Each pass builds a new dialog, so no load starts from the form state of the one before.
        // The clock covers Load alone, not the construction, the row count or Unload.
        tds::FrmSelectEmployees dialog;
        dialog.FromMonths = true;
        dialog.FromMonth = "201504";
        dialog.ToMonth = "201603";
        dialog.Branches = "'B01','B02'";
        auto start = Clock::now();
        dialog.Load();
        times.push_back(seconds(start));
        rows = dialog.LstEmployees.count();
        dialog.Unload();
    }
    // Sorting puts the best time first and the median in the middle: 5 loads give index 2, the
    // third fastest. An even number takes the slower of the two middle times, as 4 loads also give
    // index 2.
    std::sort(times.begin(), times.end());
    std::printf("employees %d x 12 months: %d list rows; load best %.1f ms, median %.1f ms\n",
                employees, rows, times.front() * 1000, times[times.size() / 2] * 1000);
    // The context has its own pointers to both databases, so it lets go of them before the local
    // ones do. The folder goes last, once nothing here still refers to the files in it.
    tds::resetContext();
    company.reset();
    temp.reset();
    fs::remove_all(folder);
    return 0;
}
