#pragma once
// The report viewer's widget. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

namespace tds::report {
class ReportViewer;
}

namespace tds::ui::qt {

std::unique_ptr<Binding> reportBinding(WidgetHost& window, report::ReportViewer& viewer,
                                       QWidget* parent);

}  // namespace tds::ui::qt
