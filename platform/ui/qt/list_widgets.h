#pragma once
// The widgets of combo boxes and list boxes. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class ComboBox;
class ListBox;
}  // namespace tds::ui

namespace tds::ui::qt {

std::unique_ptr<Binding> comboBoxBinding(WidgetHost& w, ComboBox& c, QWidget* parent);
std::unique_ptr<Binding> listBoxBinding(WidgetHost& w, ListBox& c, QWidget* parent);

}  // namespace tds::ui::qt
