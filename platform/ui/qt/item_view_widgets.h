#pragma once
// The widgets of list views and tree views. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class ListView;
class TreeView;
}  // namespace tds::ui

namespace tds::ui::qt {

// The report view: one row per item, the sub-items in the columns.
std::unique_ptr<Binding> listViewBinding(WidgetHost& w, ListView& c, QWidget* parent);
std::unique_ptr<Binding> treeViewBinding(WidgetHost& w, TreeView& c, QWidget* parent);

}  // namespace tds::ui::qt
