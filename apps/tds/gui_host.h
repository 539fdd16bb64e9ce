#pragma once
// The stand-in host as a window ("tds gui"): the payroll program's menu of the
// component's windows, each entry calling TDSMain as the host does. Entries
// whose windows are not built yet are shown greyed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"

namespace tds {
class TDSMain;
namespace ui {
class Form;
}
}  // namespace tds

namespace tds::app {

// One of the host's actions.
struct GuiAction {
    std::string caption;  // the menu entry ("&" marks its access key)
    std::string method;   // the TDSMain method it calls
    bool built = false;   // false: the window is still an empty shell (greyed)
    std::function<void(TDSMain&)> run;
    // The window the action opens (its shared instance); null for none.
    std::function<ui::Form*()> window;
};
// The host's actions in menu order.
const std::vector<GuiAction>& guiActions();

// A data folder made by "tds init" or "tds demo", opened for the component.
struct OpenedFolder {
    HostFiles files;
    std::string assessmentYear;
    std::string companyName;
    std::string companyAddress;
    HostDatabases databases;
    // Where the component finds its report templates: the templates shipped
    // with tds when they are there, else the folder's "reports".
    std::string reportFolder;
};
// Opens the databases of `folder`: the TDS database of `year`, or the only (or
// latest) one there when `year` is empty. Throws std::runtime_error naming
// what is missing.
OpenedFolder openDataFolder(const std::string& folder, const std::string& year = "");
// Hands the folder to the component as the host does (databases, year,
// company, report folder) and sets the financial year.
void connectComponent(TDSMain& tdsMain, const OpenedFolder& opened);

// Shows the host window on `tdsMain` until the person closes it.
void runGuiWindow(TDSMain& tdsMain, const OpenedFolder& opened);

}  // namespace tds::app
