// Form 16 at the size of a large employer, through the real paths:
//
//   export  - the export for digital signing (one PDF per employee, as the
//             certificates window runs it): seconds per certificate at each
//             size, and that time at the largest size over the time at the
//             smallest;
//   print   - the Form 16 of every employee as one report written to one PDF
//             (the preview's and the printer's path), each size in a process
//             of its own: pages, pages a second and the peak memory the kernel
//             saw, and the peak at the largest size over the peak at the
//             smallest.
//
//   bench_certificates [export|print|both] [sizes ...] [--sample K]
//   bench_certificates --prepare <folder> <employees>; --print-child <folder>
//                                    (the print alone, for a profiler)
//
// Sizes are employees: by default 1000 5000 20000 for the export, and 667 6667
// for the print (a Form 16 with its Part A is three pages: 2,001 and 20,001).
// --sample K exports K certificates spread over the whole list instead of
// every one (a quick look; the figures in the README export every
// certificate).
//
// The employer's certificates are real ones: the demo employer of a few
// employees is projected and its Form 16 records are built as the Form 16 run
// builds them, then copied under new employee ids and report ids up to the
// size asked for. Run it from a Release build; everything is made in the
// private temp folder and removed afterwards.
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"
#include "apps/tds/host_connection.h"
#include "bench/run_tds.h"
#include "bench/silent_driver.h"
#include "certificates/certificate_export.h"
#include "certificates/form16_record.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/temp_files.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/ui/controls.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tds;

constexpr int kSeedEmployees = 24;
constexpr const char* kForm16Template = "newRPTForm16_2017Full";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

db::ColumnValues rowValues(db::Recordset& rs) {
    db::ColumnValues row;
    for (int i = 0; i < rs.FieldCount(); ++i)
        row.emplace_back(rs.Fields(i).Name(), rs.Fields(i).Value());
    return row;
}

std::vector<db::ColumnValues> rowsOf(db::Database& database, const std::string& sql,
                                     const vb::Variant& key) {
    std::vector<db::ColumnValues> rows;
    auto rs = database.OpenRecordset(sql, key);
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(rowValues(rs));
    return rows;
}

void set(db::ColumnValues& row, const char* column, const vb::Variant& value) {
    for (auto& [name, v] : row)
        if (strcasecmp(name.c_str(), column) == 0) v = value;
}

std::string benchEmpId(int k) {
    char id[16];
    std::snprintf(id, sizeof id, "B%06d", k + 1);
    return id;
}

// One seed employee's certificate as the Form 16 run left it.
struct Seed {
    db::ColumnValues employee;
    std::vector<db::ColumnValues> emppp, form16;
    std::vector<std::pair<std::string, std::vector<db::ColumnValues>>> schedules;
};

// Makes the data folder of `employees` certificates in `folder` (the
// component's tables in its databases; report ids 1 to `employees`, employee
// ids B000001 ...). Leaves the component connected to it.
void makeCertificates(const fs::path& folder, int employees, std::unique_ptr<TDSMain>& tdsMain,
                      app::HostDatabases& dbs) {
    fs::create_directories(folder);
    const app::HostFiles files = app::hostFiles(folder.string(), app::kDemoAssessmentYear);
    dbs = app::createHostDatabases(files, app::kDemoAssessmentYear);
    app::fillDemoEmployer(dbs, kSeedEmployees, 12);
    std::FILE* settings = std::fopen(files.settings.c_str(), "w");
    std::fputs(app::demoSettingsText().c_str(), settings);
    std::fclose(settings);
    os::setComponentFolder(folder.string());
    resetContext();
    tdsMain = std::make_unique<TDSMain>();
    app::connectComponent(*tdsMain, files, dbs, app::kDemoAssessmentYear, app::HostSettings{});
    tdsMain->ShowTDSAdjustment();
    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool isprojected = true;
    tdsMain->ShowESSModule(lbl, isprojected);
    context().ReportPath = TDS_TEMPLATE_DIR;

    // The seed employees' records, built as the Form 16 run builds them.
    std::vector<std::string> seedIds;
    for (auto rs = dbs.company->OpenRecordset("SELECT EmpId FROM Employee ORDER BY EmpId");
         !rs.Eof(); rs.MoveNext())
        seedIds.push_back(rs["EmpId"].toString());
    db::inTransaction(*dbs.temp, [&] {
        for (const char* t : {"Form16", "Form16Details", "Form16F2", "form16f9"})
            dbs.temp->Execute(std::string("DELETE FROM ") + t);
        for (std::size_t i = 0; i < seedIds.size(); ++i)
            GenerateForm16(seedIds[i], static_cast<ReportId>(i + 1), vb::DateSerial(2016, 5, 31));
    });
    std::vector<Seed> seeds;
    for (std::size_t i = 0; i < seedIds.size(); ++i) {
        Seed s;
        const vb::Variant id(seedIds[i]), reportId(static_cast<int>(i + 1));
        s.employee = rowsOf(*dbs.company, "SELECT * FROM Employee WHERE EmpId = ?", id).at(0);
        s.emppp = rowsOf(*dbs.company, "SELECT * FROM EmpPP WHERE EmpId = ?", id);
        s.form16 = rowsOf(*dbs.temp, "SELECT * FROM form16 WHERE ReportId = ?", reportId);
        for (const char* t : {"Form16Details", "Form16F2", "form16f9"})
            s.schedules.emplace_back(
                t, rowsOf(*dbs.temp, std::string("SELECT * FROM ") + t + " WHERE ReportId = ?",
                          reportId));
        seeds.push_back(std::move(s));
    }

    // Copied under new ids up to the size asked for.
    db::inTransaction(*dbs.temp, [&] {
        for (const char* t : {"Form16", "Form16Details", "Form16F2", "form16f9"})
            dbs.temp->Execute(std::string("DELETE FROM ") + t);
        db::inTransaction(*dbs.company, [&] {
            for (int k = 0; k < employees; ++k) {
                Seed& s = seeds[static_cast<std::size_t>(k) % seeds.size()];
                const std::string empId = benchEmpId(k);
                const vb::Variant reportId(k + 1);
                db::ColumnValues employee = s.employee;
                set(employee, "EmpId", empId);
                db::insertRow(*dbs.company, "Employee", employee);
                for (db::ColumnValues row : s.emppp) {
                    set(row, "EmpId", empId);
                    db::insertRow(*dbs.company, "EmpPP", row);
                }
                for (db::ColumnValues row : s.form16) {
                    set(row, "ReportId", reportId);
                    set(row, "empid", empId);
                    db::insertRow(*dbs.temp, "form16", row);
                }
                for (auto& [table, rows] : s.schedules)
                    for (db::ColumnValues row : rows) {
                        set(row, "ReportId", reportId);
                        db::insertRow(*dbs.temp, table, row);
                    }
            }
        });
    });
}

void disconnect(std::unique_ptr<TDSMain>& tdsMain, app::HostDatabases& dbs) {
    tdsMain.reset();
    resetContext();
    dbs = {};
}

// ---- export ----------------------------------------------------------------

struct ExportFigures {
    int employees = 0, exported = 0, written = 0;
    double seconds = 0;
};

ExportFigures timeExport(const fs::path& root, int employees, int sample) {
    const fs::path folder = root / ("export-" + std::to_string(employees));
    std::unique_ptr<TDSMain> tdsMain;
    app::HostDatabases dbs;
    makeCertificates(folder, employees, tdsMain, dbs);
    // The list of the run, or `sample` of its entries spread over all of it.
    const int count = sample > 0 ? std::min(sample, employees) : employees;
    std::string list;
    for (int i = 0; i < count; ++i) {
        const int k = static_cast<int>(static_cast<long long>(i) * employees / count);
        list += "," + std::to_string(k + 1) + "|" + benchEmpId(k);
    }
    const std::string out = (folder / "signing").string();
    ExportFigures f;
    f.employees = employees;
    f.exported = count;
    const auto start = Clock::now();
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature(list, out, kForm16Template, kForm16Section);
    f.seconds = secondsSince(start);
    f.written = static_cast<int>(s.written.size());
    disconnect(tdsMain, dbs);
    fs::remove_all(folder);
    return f;
}

// ---- print -----------------------------------------------------------------

struct PrintFigures {
    int employees = 0;
    long pages = 0;
    double seconds = 0;
    long peakKb = 0;
};

// In the child: the whole Form 16 report of the Temp DB in `folder` to one PDF.
int printChild(const std::string& folder) {
    const app::HostFiles files = app::hostFiles(folder, app::kDemoAssessmentYear);
    auto temp = db::Database::Open(files.temp, db::Durability::Working);
    const auto start = Clock::now();
    auto r = report::Report::open(report::findTemplateFile(TDS_TEMPLATE_DIR, kForm16Template));
    for (auto& sub : r->Subreports())
        for (auto& t : sub.Tables()) t.Location(temp);
    for (auto& t : r->Tables()) t.Location(temp);
    const long pages = r->PageCount();
    r->Export(report::ExportFormat::Pdf, 1, pages, folder + "/all.pdf");
    std::printf("%ld %.3f\n", pages, secondsSince(start));
    return 0;
}

PrintFigures timePrint(const fs::path& root, int employees, const char* self) {
    const fs::path folder = root / ("print-" + std::to_string(employees));
    {
        std::unique_ptr<TDSMain> tdsMain;
        app::HostDatabases dbs;
        makeCertificates(folder, employees, tdsMain, dbs);
        disconnect(tdsMain, dbs);
    }
    const std::string output = (folder / "child.txt").string();
    const bench::TdsRun run = bench::runChild({self, "--print-child", folder.string()}, output, "");
    PrintFigures f;
    f.employees = employees;
    f.peakKb = run.peakKb;
    std::FILE* in = std::fopen(output.c_str(), "r");
    if (!run.succeeded || !in || std::fscanf(in, "%ld %lf", &f.pages, &f.seconds) != 2) {
        std::fprintf(stderr, "the print of %d employees failed\n", employees);
        std::exit(1);
    }
    std::fclose(in);
    fs::remove_all(folder);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // For a profiler: --prepare <folder> <employees> makes the data folder of
    // the print, and --print-child <folder> prints it.
    if (argc == 4 && std::strcmp(argv[1], "--prepare") == 0) {
        auto driver = std::make_shared<bench::SilentDriver>();
        ui::setUserInterface(driver);
        std::unique_ptr<TDSMain> tdsMain;
        app::HostDatabases dbs;
        makeCertificates(argv[2], std::atoi(argv[3]), tdsMain, dbs);
        disconnect(tdsMain, dbs);
        ui::setUserInterface(nullptr);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--print-child") == 0) {
        try {
            return printChild(argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_certificates: %s\n", e.what());
            return 1;
        }
    }
    std::string mode = "both";
    std::vector<int> sizes;
    int sample = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc) {
            sample = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "export") == 0 || std::strcmp(argv[i], "print") == 0 ||
                   std::strcmp(argv[i], "both") == 0) {
            mode = argv[i];
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    auto driver = std::make_shared<bench::SilentDriver>();
    ui::setUserInterface(driver);
    const fs::path root = fs::path(os::privateTempFolder()) / "bench-certificates";
    fs::remove_all(root);
    int status = 0;
    try {
        if (mode != "print") {
            std::vector<int> exportSizes =
                sizes.empty() ? std::vector<int>{1000, 5000, 20000} : sizes;
            std::printf("Form 16 for digital signing (%s)\n", kForm16Template);
            std::printf("%10s %9s %9s %9s %14s\n", "employees", "exported", "written", "seconds",
                        "ms/certificate");
            double first = 0, last = 0;
            for (int n : exportSizes) {
                ExportFigures f = timeExport(root, n, sample);
                const double per = f.exported ? f.seconds * 1000 / f.exported : 0;
                std::printf("%10d %9d %9d %9.1f %14.2f\n", f.employees, f.exported, f.written,
                            f.seconds, per);
                std::fflush(stdout);
                if (first == 0) first = per;
                last = per;
            }
            if (exportSizes.size() > 1 && first > 0)
                std::printf("time per certificate, largest over smallest size: %.2f\n",
                            last / first);
        }
        if (mode != "export") {
            std::vector<int> printSizes = sizes.empty() ? std::vector<int>{667, 6667} : sizes;
            std::printf("The Form 16 of every employee as one report to one PDF (%s)\n",
                        kForm16Template);
            std::printf("%10s %9s %9s %9s %13s\n", "employees", "pages", "seconds", "pages/s",
                        "peak memory");
            long first = 0, last = 0;
            for (int n : printSizes) {
                PrintFigures f = timePrint(root, n, argv[0]);
                std::printf("%10d %9ld %9.1f %9.0f %10.1f MB\n", f.employees, f.pages, f.seconds,
                            f.pages / f.seconds, f.peakKb / 1024.0);
                std::fflush(stdout);
                if (first == 0) first = f.peakKb;
                last = f.peakKb;
            }
            if (printSizes.size() > 1 && first > 0)
                std::printf("peak memory, largest over smallest size: %.2f\n",
                            static_cast<double>(last) / first);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_certificates: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(root);
    ui::setUserInterface(nullptr);
    return status;
}
