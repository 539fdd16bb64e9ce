#include "projection_windows/projection_progress.h"

#include <cmath>

#include "platform/ui/form.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_run_progress.h"

namespace tds {

namespace {

// Whether the clerk sees the window: shown, and no other window in front of it.
bool inFront(const ui::Form& window) {
    const auto& modal = ui::Form::modalStack();
    return window.Visible() && (modal.empty() || modal.back() == &window);
}

class ProjectionStrip : public ProgressDisplay {
  public:
    void start(double maximum, const std::string& caption) override {
        FrmProjection& window = ui::loadedDefault<FrmProjection>();
        const std::string text = caption + " Please wait while request is being processed.";
        // A run started where the strip cannot be seen (the declarations, the
        // summary in front of the projection window, the host with no
        // window) shows its progress in a window of its own.
        own_ = !inFront(window);
        if (own_) ui::defaultInstance<FrmRunProgress>().begin(maximum, caption, text);
        window.LblProgress.Caption(text);
        window.PicProgress.Visible(true);
        window.Enabled(false);
        window.AP.Max(maximum);
        window.AP.Visible(true);
        window.AP.Min(0);
        window.AP.Value(0);
        window.AP.Visible(true);
        ui::DoEvents();
    }

    void step() override {
        FrmProjection& window = ui::loadedDefault<FrmProjection>();
        // The bar's value is a whole number of steps.
        window.AP.Value(std::nearbyint(window.AP.Value() + 1));
        window.AP.Refresh();
        if (own_) ui::defaultInstance<FrmRunProgress>().advance();
    }

    void end() override {
        FrmProjection& window = ui::loadedDefault<FrmProjection>();
        window.AP.Value(window.AP.Max());
        window.PicProgress.Visible(false);
        window.Enabled(true);
        if (own_) ui::defaultInstance<FrmRunProgress>().finish();
        own_ = false;
        ui::DoEvents();
    }

  private:
    bool own_ = false;  // the run's progress shows in a window of its own
};

}  // namespace

ProgressDisplay& projectionWindowProgress() {
    static ProjectionStrip strip;
    return strip;
}

}  // namespace tds
