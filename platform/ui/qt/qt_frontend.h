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
//   window whose form has unloaded or hidden itself closes.
// - Message boxes, input boxes, file dialogs and the printer choice are Qt's
//   dialogs with the model's titles, texts, buttons and icons.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"

namespace tds::ui::qt {

// Creates the process's Qt application object on first use. False when no
// display can be opened (no DISPLAY, no X server): the caller falls back.
bool startApplication();

class QtDriver : public UserInterface {
  public:
    QtDriver();
    ~QtDriver() override;
    void runModal(Form& form) override;
    MsgBoxResult msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> choosePrinter() override;
    void doEvents() override;
    void setMousePointer(int pointer) override;
    WindowFrame windowFrame() const override;

  private:
    int overrideCursors_ = 0;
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
