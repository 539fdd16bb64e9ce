#pragma once
// Widgets of the multi-column lists, flex grid, employee lists and menus.
// Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QMenu;

namespace tds::ui {
class FormsComboBox;
class FormsListBox;
class FlexGrid;
class EmployeeGrid;
class Menu;
}  // namespace tds::ui

namespace tds::ui::qt {

std::unique_ptr<Binding> formsComboBinding(WidgetHost& w, FormsComboBox& c, QWidget* parent);
std::unique_ptr<Binding> formsListBinding(WidgetHost& w, FormsListBox& c, QWidget* parent);
std::unique_ptr<Binding> flexGridBinding(WidgetHost& w, FlexGrid& c, QWidget* parent);
// The employee lists (and the browse windows' record lists, the same control).
std::unique_ptr<Binding> employeeListBinding(WidgetHost& w, EmployeeGrid& c, QWidget* parent);
// A menu gets no widget of its own: top-level menus go in the window's menu
// bar; popping one up in code opens it.
std::unique_ptr<Binding> menuBinding(WidgetHost& w, Menu& menu, QWidget* parent);
// Fills `target` with the shown entries of `menu` (sub-menus included).
void fillMenu(QMenu& target, Form& form, Menu& menu);

}  // namespace tds::ui::qt
