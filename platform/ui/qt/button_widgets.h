#pragma once
// The widgets of command buttons, check boxes and option buttons. Internal to
// the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class CommandButton;
class CheckBox;
class OptionButton;
}  // namespace tds::ui

namespace tds::ui::qt {

std::unique_ptr<Binding> commandButtonBinding(WidgetHost& w, CommandButton& c, QWidget* parent);
std::unique_ptr<Binding> checkBoxBinding(WidgetHost& w, CheckBox& c, QWidget* parent);
std::unique_ptr<Binding> optionButtonBinding(WidgetHost& w, OptionButton& c, QWidget* parent);

}  // namespace tds::ui::qt
