/*
 * Drives the progress strip of the projection window and collects the lines of the processing
 * report. StartProgress disables that window and EndProgress enables it again, so a run that skips
 * EndProgress leaves it disabled.
 */
#include "host/progress.h"

#include <cmath>
#include <exception>

#include "host/context.h"
#include "host/error_trap.h"
#include "platform/ui/form.h"
#include "projection_windows/frm_projection.h"

namespace tds {

void StartProgress(double maximum, const std::string& caption) {
    FrmProjection& window = ui::loadedDefault<FrmProjection>();
    window.LblProgress.Caption(caption + " Please wait while request is being processed.");
    window.PicProgress.Visible(true);
    window.Enabled(false);
    window.AP.Max(maximum);
    window.AP.Visible(true);
    window.AP.Min(0);
    window.AP.Value(0);
    window.AP.Visible(true);
    // Pending events are handled now, so the strip can be drawn before the run keeps the thread
    // busy.
    ui::DoEvents();
}

void StepProgress() {
    FrmProjection& window = ui::loadedDefault<FrmProjection>();
    // The bar's value is a whole number of steps.
    window.AP.Value(std::nearbyint(window.AP.Value() + 1));
    window.AP.Refresh();
}

void EndProgress() {
    FrmProjection& window = ui::loadedDefault<FrmProjection>();
    // A run of 10 that stopped after 7 steps still ends on a full bar.
    window.AP.Value(window.AP.Max());
    window.PicProgress.Visible(false);
    window.Enabled(true);
    ui::DoEvents();
}

void AppendPayrollProcessingReport(const std::string& text) {
    int line = 1;
    try {
        context().ProcessingReport += "\r\n" + text;
    } catch (const std::exception& e) {
        // A failure to append is shown here and not passed on to the caller.
        showTrappedError(e, TrapSite{"AppendPayrollProcessingReport", "SubProcessSalary"}, line);
    }
}

}  // namespace tds
