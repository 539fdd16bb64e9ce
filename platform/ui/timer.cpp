// The timer.
#include "platform/ui/timer.h"

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"

namespace tds::ui {

using namespace detail;

// Raises onTimer on demand through the form's dispatcher; it keeps no clock, only an interval that
// must be above zero to run.
int Timer::Interval() const {
    return properties_.interval;
}
void Timer::Interval(int milliseconds) {
    if (milliseconds < 0) throw invalidPropertyValue();
    properties_.interval = milliseconds;
}
bool Timer::running() const {
    // The parent form is tested first because Loaded is called through it.
    return parentForm() && parentForm()->Loaded() && Enabled() && properties_.interval > 0;
}
void Timer::fire() {
    if (!running()) throw ScriptError("timer " + Name() + " is not running");
    Form::dispatch([this] { raise(onTimer); });
}

}  // namespace tds::ui
