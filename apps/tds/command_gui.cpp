// tds gui: the payroll program's window on the databases of a folder.
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "apps/tds/command.h"
#include "apps/tds/command_arguments.h"
#include "apps/tds/command_folder.h"
#ifdef TDS_HAVE_QT
#include "apps/tds/gui_host.h"
#include "apps/tds/host_check.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"
#include "apps/tds/host_session.h"
#include "apps/tds/host_settings.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/ui/qt/display_check.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/user_interface.h"
#include "projection/projection_run.h"
#endif

namespace tds::cli {

namespace {

namespace fs = std::filesystem;

// Arguments, display, lock, folder check and report templates are all dealt with before the
// toolkit starts, so a refusal among them ends the command with no window and no component. The
// component then needs its own order: data folder, user interface, context, TDSMain, connection.
void runGui(const Arguments& arguments) {
#ifdef TDS_HAVE_QT
    Arguments args = arguments;
    // Without --year the folder check settles the year, which is why openDataFolder below is given
    // check.assessmentYear and not this value.
    const std::string year = takeYear(args).value_or("");
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"gui takes one folder"};
    // The display first: nothing is opened for a window that cannot open.
    if (const std::string problem = ui::qt::displayProblem(); !problem.empty())
        throw Failure{problem + "; nothing was opened"};
    // What the window's toolkit writes itself (a print to a file) is the
    // user's alone too.
    app::keepNewFilesPrivate();
    const std::string folder = absoluteFolder(args[0]);
    // A local of the whole function, so the folder stays locked until the window has closed and
    // the component is put away.
    const auto lock = lockFolder(folder);
    // The folder is checked as tds project checks it, with the same words.
    const app::FolderCheck check = app::checkHostFolder(folder, year);
    if (!check.problem.empty()) throw Failure{check.problem + "; nothing was changed"};
    app::OpenedFolder opened;
    try {
        // Any standard exception from opening becomes a Failure with the same text, so the user
        // sees an ordinary message of the command.
        opened = app::openDataFolder(folder, check.assessmentYear);
    } catch (const std::exception& e) {
        throw Failure{e.what()};
    }
    std::error_code ec;
    if (opened.reportFolder.empty())
        throw Failure{
            "no report templates: an installed tds keeps them in share/kestrum/templates "
            "beside its bin folder; name a folder with mReportPath in " +
            (fs::path(folder) / app::kHostSettingsFile).string()};
    // The error code keeps is_directory from throwing: a path that is missing or cannot be read
    // simply counts as no folder. The case of no folder being named at all was told apart above,
    // as its remedy is different.
    if (!fs::is_directory(opened.reportFolder, ec))
        throw Failure{"the report folder '" + opened.reportFolder + "' of " +
                      (fs::path(folder) / app::kHostSettingsFile).string() + " is not a folder"};
    // A folder a payroll program has not filled yet still opens (its income-tax
    // settings are entered in the window), and says what it lacks.
    opened.notice = app::missingPayroll(check);
    if (!opened.notice.empty()) std::cerr << kPrefix << "note: " << opened.notice << "\n";
    // The display check above does not replace this one: starting the toolkit can fail by itself,
    // and the windows need it running.
    if (!ui::qt::startApplication())
        throw Failure{"no graphical display to open the window on (DISPLAY is not set)"};
    useDataFolder(opened.files.folder);
    // Set before the component is connected, so that what it shows from then on goes through the
    // desktop windows.
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    // Cleared before TDSMain is made and connected, so nothing from earlier use of the context is
    // carried into this folder.
    resetContext();
    TDSMain tdsMain;
    try {
        app::connectComponent(tdsMain, opened);
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    // Dereferences the context's TempDatabase, so it can only be asked after connectComponent has
    // succeeded.
    if (projectionRunUnfinished(*context().TempDatabase)) {
        const std::string note =
            unfinishedRunNote(opened.files.folder) + "; run the projection again (TDS, Projection)";
        std::cerr << kPrefix << "note: " << note << "\n";
        // Added to what the notice may already say about missing payroll, parted by "; ", so the
        // window is given both. The terminal got the first part earlier and gets only the new one
        // here.
        opened.notice += (opened.notice.empty() ? "" : "; ") + note;
    }
    app::runGuiWindow(tdsMain, opened);
    // The default instances are dropped first and the context after them, so that no instance is
    // left standing on a context already cleared.
    ui::resetDefaultInstances();
    resetContext();
#else
    (void)arguments;
    throw Failure{
        "this build of tds has no desktop frontend (Qt 6 was not found when it was built)"};
#endif
}

}  // namespace

// The row exists in every build, since only the body of runGui depends on TDS_HAVE_QT. Without it
// the command is still listed and has its help, and it fails with a plain message when run.
Command guiCommand() {
    return {"gui",
            {},
            "<folder> [--year <assessment year>]",
            "open the payroll program's window on the databases in <folder>",
            "Opens the payroll program's main window on the databases 'tds init' or 'tds demo'\n"
            "made in <folder>. Its TDS menu holds the component's windows (projection,\n"
            "computation, declarations, challans, income-tax settings, return, hard copy\n"
            "return, certificates and the declaration report). Needs a graphical display\n"
            "(DISPLAY), which is asked for before anything is opened; the program ends when\n"
            "the main window is closed.\n"
            "The folder is checked as 'tds project' checks it; one that holds no employees,\n"
            "no payroll month or no income-tax settings yet opens, and says what it lacks.\n"
            "\n"
            "What the host hands the component besides the databases (company name and\n"
            "address, report folder, employee filter, sort orders, disabled grades, deductor\n"
            "type and the two return switches) comes from the [Host] section of tds.ini in\n"
            "<folder>; 'tds demo' writes one that names every key. Without the file the host\n"
            "takes the Company row and the report templates installed with tds.\n"
            "\n"
            "  --year <assessment year>  the year whose databases to open, when the folder\n"
            "                            holds more than one\n",
            runGui};
}

}  // namespace tds::cli
