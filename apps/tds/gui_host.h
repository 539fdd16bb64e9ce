#pragma once
// The stand-in host as a window ("tds gui"): the payroll program's menu of the
// component's windows, each entry calling TDSMain as the host does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/host_connection.h"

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
    std::function<void(TDSMain&)> run;
    // The window the action opens (its shared instance); null for none.
    std::function<ui::Form*()> window;
};
// The host's actions in menu order.
const std::vector<GuiAction>& guiActions();

// Shows the host window on `tdsMain` until the person closes it.
void runGuiWindow(TDSMain& tdsMain, const OpenedFolder& opened);

}  // namespace tds::app
