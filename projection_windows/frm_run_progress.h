#pragma once
// The progress of a long run (preparing and sending mails) in a small window
// of its own, for a run whose projection window is hidden or stands behind
// another window: the caption and a bar, in front of the window the clerk
// works in, until the run ends. The person cannot close it while it shows.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class FrmRunProgress : public ui::Form {
  public:
    FrmRunProgress();

    // Shows the window with `text` and the bar at 0 of `maximum`.
    void begin(double maximum, const std::string& caption, const std::string& text);
    // One step more on the bar.
    void advance();
    // Hides and unloads the window.
    void finish();

    ui::Label LblProgress{this, "LblProgress"};
    ui::ProgressBar AP{this, "AP"};

  private:
    bool running_ = false;
};

}  // namespace tds
