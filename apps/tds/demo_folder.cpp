#include "apps/tds/demo_folder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "apps/tds/demo_employer.h"
#include "apps/tds/host_check.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"
#include "apps/tds/projection_table.h"
#include "core/context.h"
#include "core/report_output.h"
#include "host/tds_main.h"
#include "platform/os/component_folder.h"
#include "platform/ui/label.h"

namespace tds::app {
namespace fs = std::filesystem;

HostSettings demoHostSettings() {
    HostSettings settings;
    settings.deductorType = "K";
    settings.tdsReturnDates = true;
    settings.modifyMonthsWhileQR = true;
    return settings;
}

namespace {

// What the office's March payroll deducts: the monthly balance the payroll
// program's own projection gives just before it, the projection it asks the
// component for (ShowESSModule, projected figures: the investments as
// declared, the reimbursements up to their limits, March's salary projected),
// as a payroll program deducts the tax information the projection leaves it.
// The component works on the folder as the host connects it.
std::map<std::string, double> dueAtTheYearsEnd(const HostFiles& files, const HostDatabases& dbs) {
    os::setComponentFolder(files.folder);
    resetContext();
    std::map<std::string, double> due;
    {
        TDSMain tdsMain;
        connectComponent(tdsMain, files, dbs, kDemoAssessmentYear, demoHostSettings());
        tdsMain.ShowTDSAdjustment();  // the Temp DB's copy of the settings
        auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
        vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
        bool isprojected = true;
        tdsMain.ShowESSModule(lbl, isprojected);
        forEachProjectionLine(*dbs.company, *dbs.temp, [&](const ProjectionLine& line) {
            due[line.empId] = line.balancePerMonth;
        });
    }
    resetContext();  // the databases stay the caller's alone
    return due;
}

}  // namespace

DemoFolder writeDemoFolder(const HostFiles& files, int employees, int months) {
    writeHostFile(files.settings, demoSettingsText());
    writeHostFile((fs::path(files.folder) / kHostSettingsFile).string(),
                  hostSettingsText(demoHostSettings()));
    DemoFolder demo;
    demo.databases = createHostDatabases(files, kDemoAssessmentYear);
    demo.months = fillDemoEmployer(demo.databases, employees, months,
                                   [&] { return dueAtTheYearsEnd(files, demo.databases); });
    for (const std::string& month : demo.months)
        writeHostFile(payrollMonthFile(files.folder, month), "");
    placeWorkbookTemplate(files.folder);
    return demo;
}

std::vector<std::string> demoFolderFiles(const HostFiles& files) {
    const fs::path folder(files.folder);
    std::vector<std::string> all = {files.settings, (folder / kHostSettingsFile).string(),
                                    (folder / kWorkbookTemplateFile).string()};
    for (const auto& db : {files.company, files.tds, files.temp}) {
        all.push_back(db);
        for (const auto& side : databaseSideFiles(db)) all.push_back(side);
    }
    for (int i = 0; i < demoMonthsBetween(kDemoFirstMonth, kDemoYearEnd); ++i)
        all.push_back(
            payrollMonthFile(files.folder, std::to_string(demoMonthAfter(kDemoFirstMonth, i))));
    return all;
}

namespace {

// A Mails folder holding nothing but the component's page files.
bool onlyMailPages(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return false;
    return !ec;
}

void removeOrFail(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        throw HostFolderError("cannot remove '" + path.string() +
                              "': " + writeFailureReason(ec.value()));
}

}  // namespace

bool clearDemoFolder(const HostFiles& files) {
    const fs::path folder(files.folder);
    std::error_code ec;
    std::set<std::string> ours;
    for (const auto& path : demoFolderFiles(files)) ours.insert(fs::path(path).filename().string());
    ours.insert(kDemoMark);
    ours.insert(kUnfinishedDemoMark);
    ours.insert(kCheckedDatabasesRecord);
    // A demo stopped before it wrote its first mark whole (or on a disk too
    // full to write it) leaves its unfinished mark alone: the folder is still
    // the demo's.
    const bool earlierDemo =
        fs::exists(fs::symlink_status(folder / kDemoMark, ec)) ||
        fs::is_regular_file(fs::symlink_status(folder / kUnfinishedDemoMark, ec));
    // The files an unfinished init made are its own, and it makes them whole.
    if (!earlierDemo) {
        if (const std::string unfinished = unfinishedInitProblem(files.folder); !unfinished.empty())
            throw HostFolderError(unfinished +
                                  ", or choose a new or empty folder for the demo; "
                                  "nothing was changed");
    }
    // The folder the component writes its mail pages in, under its own folder.
    const fs::path mails(reportMailFolder(files.folder));
    std::vector<std::string> foreign;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool mine =
            earlierDemo && ours.count(name) && !entry.is_symlink(ec) && !entry.is_directory(ec);
        const bool pages = earlierDemo && name == mails.filename() && onlyMailPages(entry.path());
        if (!mine && !pages) foreign.push_back(name);
    }
    if (ec)
        throw HostFolderError("cannot read the folder '" + files.folder +
                              "': " + openFailureReason(files.folder, ec.value()));
    if (!foreign.empty()) {
        std::sort(foreign.begin(), foreign.end());
        std::string list;
        for (size_t i = 0; i < foreign.size() && i < 5; ++i) list += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 5) list += " and " + std::to_string(foreign.size() - 5) + " more";
        throw HostFolderError(
            "the folder '" + files.folder + "' holds files that tds demo did not make (" + list +
            (earlierDemo ? "), beside an earlier demo; move them out or choose a new or empty "
                           "folder; nothing was changed"
                         : "); choose a new or empty folder; nothing was changed"));
    }
    // Marked unfinished before anything is removed: a demo stopped from here
    // on leaves a folder that says so.
    writeHostFile((folder / kUnfinishedDemoMark).string(),
                  "'tds demo' is writing this folder, or was stopped while it wrote it; running "
                  "'tds demo' on it again\nmakes it whole.\n");
    writeHostFile((folder / kDemoMark).string(),
                  "Made by 'tds demo'. Running it again on this folder replaces the files it\n"
                  "wrote here.\n");
    for (const auto& path : demoFolderFiles(files)) removeOrFail(path);
    removeOrFail(folder / kCheckedDatabasesRecord);
    if (earlierDemo && fs::exists(mails, ec)) {
        for (const auto& entry : fs::directory_iterator(mails, ec)) removeOrFail(entry.path());
        removeOrFail(mails);
    }
    return earlierDemo;
}

void markDemoFinished(const HostFiles& files) {
    removeOrFail(fs::path(files.folder) / kUnfinishedDemoMark);
}

bool holdsUnfinishedDemo(const std::string& folder) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(fs::path(folder) / kUnfinishedDemoMark, ec));
}

}  // namespace tds::app
