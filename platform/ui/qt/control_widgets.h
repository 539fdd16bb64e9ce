#pragma once
// The widget of any control of the window model: the control's kind chooses
// its widget (each kind's own file makes it). Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui::qt {

// Builds the widget of one control (its kind's own widget, its events wired
// to the model's user actions, its mouse events routed to the control). A
// kind the frontend does not draw gets a framed label with its kind's name.
std::unique_ptr<Binding> makeBinding(WidgetHost& w, Control& control, QWidget* parent);

}  // namespace tds::ui::qt
