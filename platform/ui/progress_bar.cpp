// The progress bar.
#include "platform/ui/progress_bar.h"

namespace tds::ui {

double ProgressBar::Max() const {
    return properties_.max;
}
// Stores the bound as given and leaves Min and Value alone, so the three can be set in any order
// without changing one another.
void ProgressBar::Max(double v) {
    properties_.max = v;
}
double ProgressBar::Min() const {
    return properties_.min;
}
void ProgressBar::Min(double v) {
    properties_.min = v;
}
double ProgressBar::Value() const {
    return properties_.value;
}
void ProgressBar::Value(double v) {
    properties_.value = v;
}

}  // namespace tds::ui
