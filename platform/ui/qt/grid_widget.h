#pragma once
// The grid's widget. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

// The grid's widget: its table over the sheet shown (grid_view.h), the
// sheets' tabs under it (sheet_tabs.h), the keys that move and clear in it
// (the binding's key, grid_actions.h) and its redraw (grid_sync.h).
std::unique_ptr<Binding> gridBinding(WidgetHost& window, grid::Spread& spread, QWidget* parent);

}  // namespace tds::ui::qt
