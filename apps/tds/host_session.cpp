/*
 * Sets up the component for one command, runs its projection and takes it down again. A reported
 * failure is only remembered by project(), so the command can still describe the folder before
 * failIfTheRunFailed() ends it.
 */
#include "apps/tds/host_session.h"

#include "core/context.h"
#include "platform/vb/variant.h"

namespace tds::cli {

HostSession::HostSession(const app::HostFiles& files, const app::HostDatabases& dbs,
                         const std::string& year, const app::HostSettings& settings,
                         const std::string& employeeFilter) {
    // The terminal is installed and the context reset before the component exists, and the
    // databases are connected before it is used.
    ui::setUserInterface(driver);
    resetContext();
    tdsMain = std::make_unique<TDSMain>();
    app::connectComponent(*tdsMain, files, dbs, year, settings);
    // Comes after the connection, so the command line's filter is the last one handed over.
    if (!employeeFilter.empty()) tdsMain->PassedEmps(employeeFilter);
}

HostSession::~HostSession() {
    // The component goes before the context it worked with.
    tdsMain.reset();
    resetContext();  // closes the databases
}

void HostSession::project() {
    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    driver->followProgress(label);
    bool isprojected = true;
    try {
        tdsMain->ShowESSModule(lbl, isprojected);
    } catch (const ReportedFailure&) {
        // The message is on the terminal already; the command fails once it
        // has said what the folder holds (failIfTheRunFailed).
        failed = true;
    } catch (...) {
        // The progress line is ended on this path too, before the error travels on.
        driver->endProgressLine();
        throw;
    }
    driver->endProgressLine();
}

void HostSession::failIfTheRunFailed() const {
    if (failed)
        throw Failure{"the projection run failed; the message above says why and what was kept"};
}

std::string unfinishedRunNote(const std::string& folder) {
    return "the folder '" + folder +
           "' holds a projection run that did not finish (its projected figures and the tax "
           "information kept for the payroll may disagree)";
}

std::string employeeFilter(const std::vector<std::string>& ids) {
    if (ids.empty()) return "";
    std::string list;
    for (const auto& id : ids) {
        std::string quoted = "'";
        // An id O'Neil becomes 'O''Neil', so its apostrophe cannot end the SQL text.
        for (char c : id) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        list += (list.empty() ? "" : ",") + quoted + "'";
    }
    return " where EmpId in ( " + list + ")";
}

}  // namespace tds::cli
