// The report preview's Print against its Export, through the desktop window
// on a private X server: the Form 16 of every employee of a large employer in
// the preview, printed with "Print to File (PDF)" chosen in the print dialog
// and exported to a PDF file. Each is timed from the press that confirms its
// dialog to the file written; the best of the rounds, the files' sizes and
// the ratios are printed (goal: the print within 1.5 times the export's time
// and twice its size).
//
//   bench_print [employees] [rounds]     (default 334 employees, 1,002 pages; 2 rounds)
//
// The certificates are those bench_certificates makes (real Form 16 records
// of a projected demo employer, copied under new ids), made by it in a process
// of its own. Run it from a Release build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"
#include "bench/run_tds.h"
#include "core/frm_crystal_report_preview.h"
#include "platform/db/database.h"
#include "platform/os/temp_files.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace kit = tds::ui::qt::testkit;
using namespace tds;

constexpr const char* kForm16Template = "newRPTForm16_2017Full";

struct Round {
    double printSeconds = 0, exportSeconds = 0;
    std::uintmax_t printBytes = 0, exportBytes = 0;
};

// One print and one export of the report in the preview window.
Round oneRound(report::Report& r, const fs::path& folder) {
    const std::string printed = (folder / "printed.pdf").string();
    const std::string exported = (folder / "exported.pdf").string();
    fs::remove(printed);
    fs::remove(exported);
    FrmCrystalReportPreview form;
    form.prpFortheRptName = kForm16Template;
    form.Load();
    form.CRView.ReportSource(&r);
    form.CRView.ViewReport();
    Clock::time_point start;
    std::optional<Clock::time_point> end;
    Round round;
    const std::string failure = kit::runScript(
        {{"the preview is up", [&] { return kit::windowReady(form); },
          [&] { kit::clickReportTool(form, form.CRView, "Print"); }},
         {"the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
          [&] {
              start = Clock::now();
              if (!kit::printToFile(printed)) std::fprintf(stderr, "no print to a file\n");
          }},
         {"the report is printed",
          [&] {
              const bool done = !form.CRView.printing() && fs::exists(printed);
              if (done && !end) end = Clock::now();
              return done && kit::windowReady(form);
          },
          [&] {
              round.printSeconds = std::chrono::duration<double>(*end - start).count();
              end.reset();
              kit::clickReportTool(form, form.CRView, "Export");
          }},
         {"the export asks for a file", [] { return kit::fileDialog().has_value(); },
          [&] {
              start = Clock::now();
              kit::acceptFileDialog(exported);
          }},
         {"the report is exported",
          [&] {
              const bool done = fs::exists(exported);
              if (done && !end) end = Clock::now();
              return done && kit::windowReady(form);
          },
          [&] {
              round.exportSeconds = std::chrono::duration<double>(*end - start).count();
              kit::closeWindow(form);
          }}},
        [&] { form.ShowModal(); });
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_print: %s\n", failure.c_str());
        std::exit(1);
    }
    round.printBytes = fs::file_size(printed);
    round.exportBytes = fs::file_size(exported);
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 334;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    if (std::string why = kit::startDisplay(); !why.empty()) {
        std::fprintf(stderr, "bench_print: no display: %s\n", why.c_str());
        return 1;
    }
    const fs::path root = fs::path(os::privateTempFolder()) / "bench-print";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path folder = root / "certificates";
    const bench::TdsRun made = bench::runChild(
        {BENCH_CERTIFICATES, "--prepare", folder.string(), std::to_string(employees)}, "", "");
    if (!made.succeeded) {
        std::fprintf(stderr, "bench_print: the certificates could not be made\n");
        return 1;
    }
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    int status = 0;
    try {
        const app::HostFiles files = app::hostFiles(folder.string(), app::kDemoAssessmentYear);
        auto temp = db::Database::Open(files.temp, db::Durability::Working);
        auto r = report::Report::open(report::findTemplateFile(TDS_TEMPLATE_DIR, kForm16Template));
        for (auto& sub : r->Subreports())
            for (auto& t : sub.Tables()) t.Location(temp);
        for (auto& t : r->Tables()) t.Location(temp);
        const long pages = r->PageCount();
        std::printf(
            "The preview's Print to a PDF file against its Export (%s, %d employees, "
            "%ld pages)\n",
            kForm16Template, employees, pages);
        std::printf("%6s %10s %10s %12s %12s\n", "round", "print s", "export s", "print bytes",
                    "export bytes");
        Round best;
        for (int i = 1; i <= rounds; ++i) {
            const Round round = oneRound(*r, root);
            std::printf("%6d %10.2f %10.2f %12ju %12ju\n", i, round.printSeconds,
                        round.exportSeconds, round.printBytes, round.exportBytes);
            std::fflush(stdout);
            if (i == 1 || round.printSeconds < best.printSeconds) {
                best.printSeconds = round.printSeconds;
                best.printBytes = round.printBytes;
            }
            if (i == 1 || round.exportSeconds < best.exportSeconds) {
                best.exportSeconds = round.exportSeconds;
                best.exportBytes = round.exportBytes;
            }
        }
        std::printf(
            "best: print %.2f s (%.0f pages a second), export %.2f s; print over export: "
            "time %.2f, size %.2f\n",
            best.printSeconds, pages / best.printSeconds, best.exportSeconds,
            best.printSeconds / best.exportSeconds,
            static_cast<double>(best.printBytes) / static_cast<double>(best.exportBytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print: %s\n", e.what());
        status = 1;
    }
    ui::setUserInterface(nullptr);
    fs::remove_all(root);
    return status;
}
