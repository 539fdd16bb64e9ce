/*
 * Passes a run's caption on, testing the receiver first because calling an empty std::function
 * throws.
 */
#include "projection/run_progress.h"

#include "platform/ui/user_interface.h"

namespace tds {

void ReportProgress(const ProjectionProgress& progress, const std::string& caption) {
    if (progress)
        progress(caption);
    else
        ui::DoEvents();
}

}  // namespace tds
