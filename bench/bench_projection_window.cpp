// The projection through its window against the same projection from the
// command line. A demo employer of E employees is made with `tds demo`; then,
// on that folder, `tds project` runs in a process of its own, and `tds gui`'s
// window runs in this one on a private X server: the host's menu, "&Process
// Projection", Submit in the constraint dialog and OK in the employee dialog
// with every employee chosen. The window's time runs from that OK to the
// summary exposed on the screen (drawn, as the person sees it), and beside it
// to the summary window shown (the moment the toolkit makes it visible, which
// the X server exposes a little later); the command's time is its whole run,
// the program's start and its printed table included. Both reach the
// projection with the same options (the window's defaults). Prints both
// times, best of R runs, and their ratio. Beside them, the command naming
// every employee with --emp: the employee filter the window's selection
// hands the run (the ids of every employee ticked), so what the filter costs
// the run shows apart from what the window costs.
//
//   bench_projection_window [employees] [runs]   (default 3000 3)
//
// Run it from a Release build; the folder is made in the private temp folder
// and removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/tds/gui_host.h"
#include "apps/tds/host_connection.h"
#include "bench/run_tds.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/os/component_folder.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_files.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_summary.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace {

namespace fs = std::filesystem;
namespace kit = tds::ui::qt::testkit;
using Clock = std::chrono::steady_clock;
using namespace tds;

// The wall time in seconds of a run of the tds program.
double runTds(const std::vector<std::string>& arguments) {
    return bench::runTds(arguments).seconds;
}

struct WindowRun {
    double seconds = 0;  // from OK to the summary exposed on the screen
    double shown = 0;    // from OK to the summary window shown
    int rows = 0;        // employees the summary lists
};

// One run of the projection window in tds gui on `folder`.
WindowRun runWindow(const std::string& folder) {
    os::setComponentFolder(folder);
    os::setSettingsStoreFile((fs::path(folder) / "user-settings").string());
    ui::resetDefaultInstances();
    resetContext();
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    app::OpenedFolder opened = app::openDataFolder(folder);
    auto host = std::make_unique<TDSMain>();
    app::connectComponent(*host, opened);

    WindowRun run;
    Clock::time_point start;
    std::optional<Clock::time_point> shownAt, end;
    const std::vector<kit::Step> steps = {
        {"the host window is up", [] { return kit::hostWindowOpen(); }, [] {}},
        {"choose the projection", {}, [] { kit::chooseHostMenuEntry("&Projection..."); }},
        {"the projection window is up",
         [] { return kit::readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *kit::readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.CmdProjection);
         }},
        {"the constraint dialog is up",
         [] { return kit::readyWindow<FrmSelectConstraints>("FrmSelectConstraints") != nullptr; },
         [] {
             auto& d = *kit::readyWindow<FrmSelectConstraints>("FrmSelectConstraints");
             kit::click(d, d.CmdSubmit);
         }},
        {"the employee dialog is up",
         [] { return kit::readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
         [&] {
             auto& d = *kit::readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
             start = Clock::now();
             kit::click(d, d.CmdOk);
         }},
        {"the summary is up",
         [&] {
             auto* s = kit::shownWindow<frmTDSSummary>("frmTDSSummary");
             if (s && !shownAt) shownAt = Clock::now();
             if (s && !end && kit::windowExposed(*s)) end = Clock::now();
             return end && kit::readyWindow<frmTDSSummary>("frmTDSSummary");
         },
         [&] {
             auto& s = *kit::readyWindow<frmTDSSummary>("frmTDSSummary");
             run.rows = s.fpGrid.MaxRows() - 2;
             kit::click(s, s.cmdClose);
         }},
        {"the projection window is back",
         [] { return kit::readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *kit::readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.cmdCancel);
         }},
        {"the projection window is closed",
         [] { return !kit::shownWindow<ui::Form>("FrmProjection"); },
         {}},
        {"close the host window", {}, [] { kit::closeHostWindow(); }}};
    const std::string failure = kit::runScript(steps, [&] { app::runGuiWindow(*host, opened); });
    if (!failure.empty() || !end || !shownAt) {
        std::fprintf(stderr, "the window's run failed: %s\n", failure.c_str());
        std::exit(1);
    }
    run.seconds = std::chrono::duration<double>(*end - start).count();
    run.shown = std::chrono::duration<double>(*shownAt - start).count();
    host.reset();
    ui::resetDefaultInstances();
    resetContext();
    ui::setUserInterface(nullptr);
    opened = {};
    os::setSettingsStoreFile("");
    os::setComponentFolder("");
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (std::string why = kit::startDisplay(); !why.empty()) {
        std::fprintf(stderr, "bench_projection_window: no display: %s\n", why.c_str());
        return 1;
    }
    const fs::path root = fs::path(os::privateTempFolder()) / "bench-projection-window";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string folder = (root / "demo").string();
    runTds({"demo", folder, "--employees", std::to_string(employees)});

    std::vector<std::string> named = {"project", folder};
    for (int e = 1; e <= employees; ++e) {
        char id[16];
        std::snprintf(id, sizeof id, "E%04d", e);
        named.insert(named.end(), {"--emp", id});
    }

    std::printf("%-28s %9s %9s\n", "projection of the employer", "employees", "seconds");
    double command = 1e9, window = 1e9, filtered = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double c = runTds({"project", folder});
        std::printf("%-28s %9d %9.2f\n", "tds project", employees, c);
        std::fflush(stdout);
        const double f = runTds(named);
        std::printf("%-28s %9d %9.2f\n", "tds project --emp (each)", employees, f);
        std::fflush(stdout);
        filtered = std::min(filtered, f);
        const WindowRun w = runWindow(folder);
        std::printf("%-28s %9d %9.2f\n", "window, OK to summary shown", w.rows, w.shown);
        std::printf("%-28s %9d %9.2f\n", "window, OK to summary drawn", w.rows, w.seconds);
        std::fflush(stdout);
        if (w.rows != employees) {
            std::fprintf(stderr, "the summary lists %d employees, not %d\n", w.rows, employees);
            return 1;
        }
        command = std::min(command, c);
        window = std::min(window, w.seconds);
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf(
        "best of %d: command %.2f s, window %.2f s, window / command %.2f"
        " (load average %.1f)\n",
        runs, command, window, window / command, load[0]);
    std::printf("the command naming every employee %.2f s: window / that %.2f\n", filtered,
                window / filtered);
    fs::remove_all(root);
    return 0;
}
