#pragma once
// The component as the commands set it up and ask it for a projection.
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/host_connection.h"
#include "apps/tds/terminal_driver.h"
#include "host/tds_main.h"

namespace tds::cli {

// The component as the host payroll program sets it up (see
// host_connection.h), the employee filter of the command line standing in for
// the host's own when one is given. The component lives in the data folder
// (its settings file is there) and talks to nobody but the terminal.
struct HostSession {
    std::shared_ptr<TerminalDriver> driver = std::make_shared<TerminalDriver>();
    std::unique_ptr<TDSMain> tdsMain;

    HostSession(const app::HostFiles& files, const app::HostDatabases& dbs, const std::string& year,
                const app::HostSettings& settings, const std::string& employeeFilter = "");
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The projection as the host asks for it (ShowESSModule, projected
    // figures), its progress on the terminal. A run that fails keeps nothing
    // and says why in one message (written to the terminal): the command ends
    // in failure once it has said what it had to.
    void project();

    // Ends the command in failure when the projection run failed.
    void failIfTheRunFailed() const;

    bool failed = false;
};

// What a command says of a folder whose last projection run stopped between
// the Temp DB's commit and the company database's.
std::string unfinishedRunNote(const std::string& folder);

// The employee filter as the host writes it: " where EmpId in ( 'E1','E2')",
// each id quoted with its apostrophes doubled; empty for every employee.
std::string employeeFilter(const std::vector<std::string>& ids);

}  // namespace tds::cli
