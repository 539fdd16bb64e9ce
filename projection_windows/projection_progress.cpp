#include "projection_windows/projection_progress.h"

#include <cmath>

#include "platform/ui/form.h"
#include "projection_windows/frm_projection.h"

namespace tds {

namespace {

class ProjectionStrip : public ProgressDisplay {
  public:
    void start(double maximum, const std::string& caption) override {
        FrmProjection& window = ui::loadedDefault<FrmProjection>();
        window.LblProgress.Caption(caption + " Please wait while request is being processed.");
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
    }

    void end() override {
        FrmProjection& window = ui::loadedDefault<FrmProjection>();
        window.AP.Value(window.AP.Max());
        window.PicProgress.Visible(false);
        window.Enabled(true);
        ui::DoEvents();
    }
};

}  // namespace

ProgressDisplay& projectionWindowProgress() {
    static ProjectionStrip strip;
    return strip;
}

}  // namespace tds
