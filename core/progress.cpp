/*
 * Forwards start, step and end calls to one registered display, and separately feeds captions to a
 * label and lines to the processing report.
 */
#include "core/progress.h"

#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "platform/ui/controls.h"
#include "platform/ui/user_interface.h"

namespace tds {

namespace {
ProgressDisplay* registeredDisplay = nullptr;
}

void registerProgressDisplay(ProgressDisplay* display) {
    registeredDisplay = display;
}

void StartProgress(double maximum, const std::string& caption) {
    if (registeredDisplay) registeredDisplay->start(maximum, caption);
}

void StepProgress() {
    if (registeredDisplay) registeredDisplay->step();
}

void EndProgress() {
    if (registeredDisplay) registeredDisplay->end();
}

std::function<void(const std::string&)> LabelProgress(ui::Label& label) {
    return [&label](const std::string& caption) {
        label.Caption(caption);
        ui::DoEvents();
    };
}

void AppendPayrollProcessingReport(const std::string& text) {
    int line = 1;
    try {
        // The separator comes first, so adding "a" then "b" to an empty report gives CR LF a CR LF
        // b.
        context().ProcessingReport += "\r\n" + text;
    } catch (const std::exception& e) {
        // Shown here and not rethrown, so the caller's run goes on.
        showTrappedError(e, TrapSite{"AppendPayrollProcessingReport", "SubProcessSalary"}, line);
    }
}

}  // namespace tds
