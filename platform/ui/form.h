#pragma once
// A window of the system, with VB's form lifecycle.
//
// A window is a class derived from Form, named as the system names it, holding
// its controls as members and wiring their events in its constructor:
//
//     class FrmProjection : public ui::Form {
//     public:
//         FrmProjection() : Form("FrmProjection") {
//             AP.Max(1);                       // designed state: set here
//             onLoad = [this] { Caption("Projection " + year); };
//             CmdCancel.onClick = [this] { Unload(); };
//         }
//         ui::PictureBox PicProgress{this, "PicProgress"};
//         ui::ProgressBar AP{this, "AP"};
//         ui::Label LblProgress{this, "LblProgress"};
//         ui::CommandButton CmdCancel{this, "CmdCancel"};
//         bool Cancelled = true;               // a result: plain member
//     };
//
// Lifecycle
// - Load() (or the first Show/ShowModal) loads the window: the first time, the
//   properties set so far (in the constructor) are kept as the designed state;
//   every later load after an Unload restores every control and the form's own
//   properties to that designed state, then runs onLoad. onLoad runs once per load.
// - Show() shows it modeless; ShowModal() shows it and asks the installed driver
//   to run it modally, returning when it has unloaded or hidden itself.
//   The first show after a load fires onResize, then every show fires
//   onActivate and gives the focus to the first control in tab order.
// - Hide() hides it and keeps it loaded. Unload() runs onQueryUnload and
//   onUnload (either may cancel) and unloads it.
// - Plain members of the derived class (results such as Cancelled, the chosen
//   employee id) are never touched by Unload or Load: a caller reads them after
//   ShowModal returns, as VB reads a form's public variables after it unloads.
//
// Shared default instances
// VB lets any module use a form by its class name (FrmProjection.AP.Value = 0):
// one shared instance, created on first use, loaded when a control is touched.
// Here: defaultInstance<F>() is the shared instance, created (not loaded) on
// first use; loadedDefault<F>() is the same instance, loaded hidden if it is
// not loaded. Code that touches a control of a shared window from outside it
// goes through loadedDefault<F>(), so the window's Load runs first, exactly as
// in VB; code that only reads result members or shows the window uses
// defaultInstance<F>(). resetDefaultInstances() destroys them all (tests).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {

class CommandButton;

enum WindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
// The frame of a window (VB's BorderStyle). Only the sizable ones can be
// resized and maximised by the person; a fixed dialog has no minimise or
// maximise button.
enum FormBorderStyle : int {
    vbBSNone = 0,
    vbFixedSingle = 1,
    vbSizable = 2,
    vbFixedDialog = 3,
    vbFixedToolWindow = 4,
    vbSizableToolWindow = 5
};

class Form {
  public:
    explicit Form(std::string name);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    const std::string& Name() const { return name_; }

    // Lifecycle (see above).
    void Load();
    void Show();
    void ShowModal();
    void Hide();
    // Returns false when QueryUnload or Unload cancelled.
    bool Unload(int unloadMode = vbFormCode);
    bool Loaded() const { return loaded_; }
    bool isModal() const { return modal_; }

    const std::string& Caption() const { return props_.caption; }
    void Caption(std::string v) { props_.caption = std::move(v); }
    bool Visible() const { return visible_; }
    void Visible(bool v);  // true: Show(), false: Hide()
    // A disabled window takes no input from the person.
    bool Enabled() const { return props_.enabled; }
    void Enabled(bool v) { props_.enabled = v; }
    double Left() const { return props_.left; }
    void Left(double v) { props_.left = v; }
    double Top() const { return props_.top; }
    void Top(double v) { props_.top = v; }
    double Width() const { return props_.width; }
    void Width(double v) { props_.width = v; }
    double Height() const { return props_.height; }
    void Height(double v) { props_.height = v; }
    // The inside of the window, where its controls stand: its Width and Height
    // less the frame the desktop draws round it (never below 0).
    double ScaleWidth() const;
    double ScaleHeight() const;
    int WindowState() const { return props_.windowState; }
    void WindowState(int v) { props_.windowState = v; }
    // The windows of this system keep the size they were designed with
    // (vbFixedSingle) unless they say otherwise. Error 380 outside 0..5.
    int BorderStyle() const { return props_.borderStyle; }
    void BorderStyle(int v);
    bool sizable() const {
        return props_.borderStyle == vbSizable || props_.borderStyle == vbSizableToolWindow;
    }
    // The title bar's close box and window menu. A window without it closes
    // only through its own buttons: a close request that still comes (a key
    // of the desktop's) presses the button named by closeRequestPresses, else
    // its Cancel button, and does nothing where it has neither.
    bool ControlBox() const { return props_.controlBox; }
    void ControlBox(bool v) { props_.controlBox = v; }
    // The button a close request takes on a window without a control box:
    // its own Close, Cancel or Exit, which need not be the button Escape
    // presses. Where that button drops what was typed without asking, the
    // window gives the question to ask first: when a box holds other than it
    // did as the window came up, the request asks it (Yes, No; No by
    // default) and No keeps the window and what was typed.
    void closeRequestPresses(CommandButton& button, std::string question = {}) {
        closeButton_ = &button;
        closeQuestion_ = std::move(question);
    }
    // The button a close request presses (nullptr: none), and whether it
    // asks first where typed work would be lost.
    CommandButton* closeRequestButton() const {
        return closeButton_ ? closeButton_ : markedButton(false);
    }
    bool closeRequestAsks() const { return !closeQuestion_.empty(); }
    // True while a close request the person agreed to presses the button: a
    // QueryUnload that would ask the same question again does not.
    bool closeAgreed() const { return closeAgreed_; }
    // The title bar's minimise and maximise buttons. A sizable window has
    // both unless it says otherwise, a fixed one neither; a window without
    // its control box, and a tool window, never shows them.
    bool MinButton() const { return props_.minButton; }
    void MinButton(bool v) { props_.minButton = v; }
    bool MaxButton() const { return props_.maxButton; }
    void MaxButton(bool v) { props_.maxButton = v; }
    bool minimisable() const { return titleButtons() && props_.minButton; }
    bool maximisable() const { return titleButtons() && props_.maxButton; }
    // Whether the title bar shows the window's icon (false: VB's Icon = Nothing).
    bool ShowIcon() const { return props_.showIcon; }
    void ShowIcon(bool v) { props_.showIcon = v; }
    // With KeyPreview the form sees KeyDown and KeyPress before the control.
    bool KeyPreview() const { return props_.keyPreview; }
    void KeyPreview(bool v) { props_.keyPreview = v; }
    long BackColor() const { return props_.backColor; }
    void BackColor(long v) { props_.backColor = v; }
    int MousePointer() const { return props_.mousePointer; }
    void MousePointer(int v) { props_.mousePointer = v; }
    void Refresh() { ++refreshCount_; }
    int refreshCount() const { return refreshCount_; }

    // The control that has the focus, nullptr for none.
    Control* ActiveControl() const { return active_; }
    // The command button Enter presses now: the focused button, else the
    // Default button unless the focused control takes Enter itself; nullptr
    // for none. A window marks that one button as the default.
    CommandButton* enterButton() const;

    // Form events.
    std::function<void()> onLoad;
    std::function<void()> onActivate;
    std::function<void()> onResize;
    // A click on the window's background (on no control).
    std::function<void()> onClick;
    std::function<void(bool& cancel, int unloadMode)> onQueryUnload;
    std::function<void(bool& cancel)> onUnload;
    std::function<void(int& keyCode, int shift)> onKeyDown;  // with KeyPreview
    std::function<void(int& keyAscii)> onKeyPress;           // with KeyPreview

    // Controls, as registered by their constructors (tab order by TabIndex).
    const std::vector<Control*>& controls() const { return controls_; }
    // The control of that name (and index in its control array), nullptr when
    // there is none. Names compare ignoring letter case, as VB's do.
    Control* findControl(const std::string& name, int index = -1) const;
    // The same, failing with ScriptError when it is missing or of another type.
    template <class T>
    T& control(const std::string& name, int index = -1) const {
        Control* c = findControl(name, index);
        T* typed = dynamic_cast<T*>(c);
        if (!typed) throw ScriptError(missingControlText(name, index, c != nullptr));
        return *typed;
    }

    // What a person does to the window itself.
    // Closes it with the title bar's close box (QueryUnload with
    // vbFormControlMenu); a window without a control box takes its own way
    // out instead (closeRequestPresses), or stays as it is without one.
    void userClose();
    // Clicks the window's background.
    void userClick();
    // Resizes or maximises a sizable window to `width` by `height` twips (the
    // frame included): Resize runs, so the window lays its controls out anew.
    // ScriptError for a window the person cannot resize.
    void userResize(double width, double height);
    // Presses a key in the window: it goes to the control with the focus.
    void pressKey(int keyCode, int shift = 0);
    // Alt + the access key of a button ("&OK": 'o'): clicks it.
    void pressAccessKey(char key);
    // Tab (or Shift+Tab): the focus moves to the next control in tab order
    // (in a grid, to its next cell first).
    void tab(bool backwards = false);

    // Every form in existence, and the loaded ones (VB's Forms collection).
    static std::vector<Form*> allForms();
    static std::vector<Form*> loadedForms();
    // The windows shown modally, innermost last.
    static const std::vector<Form*>& modalStack();

    // Runs an event that comes from the message loop (a person's action, a
    // timer): an exception that escapes is shown once as a message box and the
    // window stays as it is. ScriptError passes through.
    static void dispatch(const std::function<void()>& event);
    // The message the dispatcher shows for an error that escaped a handler.
    static std::string unhandledErrorText(const std::exception& error);

    // Called by controls.
    void registerControl(Control* control);
    // Moves the focus to `target`; false when the losing control's Validate
    // cancelled.
    bool moveFocus(Control* target);
    // Checks that a person can act on this window now (ScriptError otherwise).
    void requireInteractive(const char* what) const;
    // The same check, answered: loaded, shown, enabled and not behind a
    // modal window.
    bool interactive() const;

  private:
    struct Props {
        std::string caption;
        bool enabled = true;
        double left = 0, top = 0, width = 4800, height = 3600;
        int windowState = vbNormal;
        int borderStyle = vbFixedSingle;
        bool controlBox = true;
        bool minButton = false;
        bool maxButton = false;
        bool showIcon = true;
        bool keyPreview = false;
        long backColor = vbButtonFace;
        int mousePointer = 0;
    };
    friend class Control;
    // Delivers a key to the window: Escape to the focused control's edit in
    // progress, else to the Cancel button where the window has one, Enter to
    // the Default button unless the focused control takes it (without such a
    // button either key goes to the focused control as any other key), Tab
    // through a grid's cells and then to the next control (Ctrl+Tab to the
    // next control at once), other keys to the focused control.
    void deliverKey(int keyCode, int shift);
    // The reachable button that is the window's Default (or Cancel) button.
    CommandButton* markedButton(bool isDefault) const;
    std::string missingControlText(const std::string& name, int index, bool wrongType) const;
    void showWindow();
    void giveInitialFocus();
    bool titleButtons() const {
        return props_.controlBox &&
               (props_.borderStyle == vbFixedSingle || props_.borderStyle == vbSizable);
    }
    std::vector<Control*> tabOrder() const;

    std::string name_;
    Props props_;
    Props designedProps_;
    bool designSaved_ = false;
    bool loaded_ = false;
    bool visible_ = false;
    bool modal_ = false;
    bool shownSinceLoad_ = false;
    CommandButton* closeButton_ = nullptr;
    std::string closeQuestion_;
    bool closeAgreed_ = false;
    // What the boxes held as the window came up, to tell typed work by.
    std::vector<std::string> enteredAtShow_;
    std::vector<std::string> enteredValues() const;
    int refreshCount_ = 0;
    Control* active_ = nullptr;
    std::vector<Control*> controls_;
};

namespace detail {
Form* findDefaultInstance(std::type_index type);
Form& storeDefaultInstance(std::type_index type, std::unique_ptr<Form> form);
}  // namespace detail

// The shared instance of window class F, created (not loaded) on first use.
template <class F>
F& defaultInstance() {
    if (Form* f = detail::findDefaultInstance(typeid(F))) return static_cast<F&>(*f);
    return static_cast<F&>(detail::storeDefaultInstance(typeid(F), std::make_unique<F>()));
}

// The shared instance, loaded (hidden) when it is not loaded: the way to touch
// a control of a shared window from outside it.
template <class F>
F& loadedDefault() {
    F& f = defaultInstance<F>();
    if (!f.Loaded()) f.Load();
    return f;
}

// Destroys every shared instance (tests start from none).
void resetDefaultInstances();

// A check run by a button (Ok, Save) that refuses what the person entered
// names where the fault is, and the keyboard goes there: to the box to
// correct, or to the grid whose active cell the check made the faulty one,
// not back to the button, so that what the person types next corrects it.
// A control that cannot take the focus now (its window not shown, the
// control hidden or disabled) leaves the focus where it is.
void focusOnRefused(Control& at);

}  // namespace tds::ui
