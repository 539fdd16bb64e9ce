// The progress bar.
#include "platform/ui/progress_bar.h"

namespace tds::ui {

double ProgressBar::Max() const {
    return d_.max;
}
void ProgressBar::Max(double v) {
    d_.max = v;
}
double ProgressBar::Min() const {
    return d_.min;
}
void ProgressBar::Min(double v) {
    d_.min = v;
}
double ProgressBar::Value() const {
    return d_.value;
}
void ProgressBar::Value(double v) {
    d_.value = v;
}

}  // namespace tds::ui
