#pragma once
// The timer. See control.h for the conventions every control follows.
#include <functional>

#include "platform/ui/control.h"

namespace tds::ui {

struct TimerData {
    int interval = 0;
};

// A timer: the driver fires it (HeadlessDriver::fireTimers) while its form is
// loaded, it is enabled and its interval is not zero.
class Timer : public StatefulControl<TimerData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "Timer"; }
    bool focusable() const override { return false; }
    int Interval() const;
    void Interval(int milliseconds);
    bool running() const;  // what fire() requires

    std::function<void()> onTimer;

    // One tick from the message loop; errors are shown by the dispatcher.
    void fire();
};

}  // namespace tds::ui
