#pragma once
// The widget of a date chooser. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class DTPicker;
}  // namespace tds::ui

namespace tds::ui::qt {

// A date edit with a calendar, and a tick box beside it when the chooser has one.
std::unique_ptr<Binding> dtPickerBinding(WidgetHost& w, DTPicker& c, QWidget* parent);

}  // namespace tds::ui::qt
