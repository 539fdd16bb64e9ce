/*
 * Shows a run's progress: begin() loads and resets the bar, advance() moves it, and finish()
 * closes it.
 */
#include "projection_windows/frm_run_progress.h"

#include <cmath>

namespace tds {

FrmRunProgress::FrmRunProgress() : Form("FrmRunProgress") {
    BorderStyle(ui::vbFixedToolWindow);
    Width(6120);
    Height(1560);
    LblProgress.Move(120, 120, 5760, 480);
    LblProgress.Alignment(ui::vbCenter);
    LblProgress.WordWrap(true);
    AP.Move(120, 720, 5760, 300);
    // Refuses the control menu's close during a run; other unloads pass.
    onQueryUnload = [this](bool& cancel, int unloadMode) {
        if (running_ && unloadMode == ui::vbFormControlMenu) cancel = true;
    };
}

void FrmRunProgress::begin(double maximum, const std::string& caption, const std::string& text) {
    Load();
    Caption(caption);
    LblProgress.Caption(text);
    AP.Min(0);
    AP.Max(maximum);
    AP.Value(0);
    running_ = true;
    Show();
}

// Does nothing once the window is unloaded, so late steps are harmless.
void FrmRunProgress::advance() {
    if (!Loaded()) return;
    AP.Value(std::nearbyint(AP.Value() + 1));
    AP.Refresh();
}

void FrmRunProgress::finish() {
    // Cleared first, so the close guard no longer applies.
    running_ = false;
    if (Loaded()) Unload();
}

}  // namespace tds
