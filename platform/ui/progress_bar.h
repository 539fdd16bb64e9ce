#pragma once
// The progress bar. See control.h for the conventions every control follows.
#include "platform/ui/control.h"

namespace tds::ui {

struct ProgressBarData {
    double max = 100;
    double min = 0;
    double value = 0;
};

// A progress bar: a numeric maximum, lower bound and value. The value is not
// held within the bounds: a run counting past its maximum keeps counting.
class ProgressBar : public StatefulControl<ProgressBarData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "ProgressBar"; }
    bool focusable() const override { return false; }
    double Max() const;
    void Max(double v);
    double Min() const;
    void Min(double v);
    double Value() const;
    void Value(double v);
};

}  // namespace tds::ui
