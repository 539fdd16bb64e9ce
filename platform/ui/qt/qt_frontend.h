#pragma once
// The desktop frontend: the window model drawn as real Qt 6 Widgets windows.
//
// This header is free of Qt so that the host program (and anything else above
// the platform) can install the frontend without seeing Qt; only the sources
// of this folder include Qt headers.
//
//     if (!ui::qt::startApplication()) ... no display: fall back to the terminal
//     ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
//     ui::qt::runHostWindow("Payroll", {{"&TDS", {{"&Projection...", true, [&] { ... }}}}});
//
// What the frontend does with the model
// - A form shown modally becomes a dialog with one widget per control, placed
//   at the control's Left/Top/Width/Height (twips, scaled to the screen's
//   DPI). Controls the window model gives no size are laid out in tab order
//   (a label beside the box after it, buttons in a row at the bottom).
// - What a person does in a widget reaches the model as the model's own user
//   actions (click(), userSelect(), userCheck() ...): focus moves run
//   Validate, and a cancelled Validate keeps the focus where it was; KeyDown
//   and KeyPress handlers see every key and may swallow it; Enter and Escape go
//   to the window's Default and Cancel buttons; typing in a box raises Change.
// - After every such action, every open window is redrawn from the model
//   (captions, texts, values, items, visibility, enabled state, focus), and a
//   window whose form has unloaded or hidden itself closes. A redraw touches
//   only the widgets whose model differs from what they show.
// - DoEvents during a long run (a caption per employee, events pumped after
//   each) redraws and lets Qt paint at a person's pace: the first pump of a
//   run, then at most one pump in every PumpPacing::interval; the pumps
//   between return at once. What they left undrawn is drawn by the next pump
//   that runs, when the run gives control back to the event loop, and before
//   any message box or dialog opens. A click (Cancel) waits at most one
//   interval; DoPendingEvents pumps whatever the pace, so a run that reads
//   it before it keeps its results misses no click of its last stretch.
// - Message boxes, input boxes, file dialogs and the printer choice are Qt's
//   dialogs with the model's titles, texts, buttons and icons.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"

namespace tds::ui::qt {

// Creates the process's Qt application object on first use. False when no
// display can be opened (no DISPLAY, no X server): the caller falls back.
bool startApplication();

// How often DoEvents lets Qt run while code pumps events in a loop.
struct PumpPacing {
    using Clock = std::chrono::steady_clock;
    // At most one redraw and paint in this time: some 25 a second.
    std::chrono::milliseconds interval{40};
    // The time; tests hand in a clock of their own.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

class QtDriver : public UserInterface {
  public:
    explicit QtDriver(PumpPacing pacing = {});
    ~QtDriver() override;
    void runModal(Form& form) override;
    MsgBoxResult msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> choosePrinter() override;
    bool printText(const std::string& text, const std::string& title) override;
    std::optional<PrintChoice> choosePrint(const PrintRequest& request) override;
    void doEvents() override;
    void doPendingEvents() override;
    void setMousePointer(int pointer) override;
    WindowFrame windowFrame() const override;
    // False on Qt's offscreen platform, whose screen nobody sees.
    bool personAnswersMessages() const override;

  private:
    // Draws what pumps skipped, before a dialog covers the windows.
    void drawSkipped();

    int overrideCursors_ = 0;
    PumpPacing pacing_;
    std::optional<PumpPacing::Clock::time_point> lastPump_;  // none: no pump yet
    std::uint64_t pumpTurn_ = 0;  // the event loop's turn of the last pump
    bool skipped_ = false;        // a pump returned without drawing
};

// One entry of the host window's menu. A disabled entry is shown greyed.
struct HostAction {
    std::string caption;  // "&" marks the access key
    bool enabled = true;
    std::function<void()> run;
};
struct HostMenu {
    std::string caption;
    std::vector<HostAction> actions;
};

// Shows the host program's main window (a menu bar of `menus`, `lines` of
// text in its body) and returns when the person closes it. An error escaping
// an action is shown as a message box titled `title`; the window stays.
void runHostWindow(const std::string& title, const std::vector<std::string>& lines,
                   const std::vector<HostMenu>& menus);

// Twips to pixels at `dpi` dots per inch (1440 twips to the inch), rounded.
int twipsToPixels(double twips, double dpi);
// The text a caption shows: "&&" is one "&", a single "&" marks the access
// key and is not shown.
std::string shownCaption(const std::string& caption);

}  // namespace tds::ui::qt
