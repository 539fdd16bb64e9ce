#pragma once
// The base of every control of the window model, the VB constants controls use,
// and control arrays.
//
// A control is a plain member of its form, constructed with the form and its
// name, which registers it so that a driver can find it by name:
//
//     class FrmX : public ui::Form {
//     public:
//         FrmX() : Form("FrmX") { CmdOk.Caption("&OK"); CmdOk.onClick = [this] { ... }; }
//         ui::CommandButton CmdOk{this, "CmdOk"};
//     };
//
// Properties follow VB: a getter P() and a setter P(value). Events are
// std::function members named on<Event>; a handler that is not set is skipped.
// Setting a property in code fires the events VB fires for it (Change when a
// text or value changes, Click when a check box value or a list index
// changes); those events run inside the setter and their errors reach the code
// that set the property. What a person does is a separate set of lower-case
// methods (click(), typeText(), pressKey(), userCheck() ...): they check that
// the person could do it (window shown and enabled, control visible and
// enabled, no other modal window in front), move the focus as a click would
// (running Validate, which may refuse), and run the events inside the form's
// dispatcher, which shows an escaping error as one message box and keeps the
// window open.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "platform/vb/export.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

namespace tds::ui {

class Form;

// Alignment of text (TextBox, Label, column headers).
enum Alignment : int { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };
// Docking of a picture box along an edge of its form.
enum AlignConstants : int {
    vbAlignNone = 0,
    vbAlignTop = 1,
    vbAlignBottom = 2,
    vbAlignLeft = 3,
    vbAlignRight = 4
};
enum CheckBoxValue : int { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };
// Why a form is being unloaded (QueryUnload's UnloadMode).
enum UnloadMode : int { vbFormControlMenu = 0, vbFormCode = 1 };

// Key codes of KeyDown, and the Shift argument's bits.
enum KeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF2 = 113,
    vbKeyF3 = 114,
    vbKeyF4 = 115,
    vbKeyF5 = 116,
    vbKeyF6 = 117,
    vbKeyF7 = 118,
    vbKeyF8 = 119,
    vbKeyF9 = 120,
    vbKeyF10 = 121,
    vbKeyF11 = 122,
    vbKeyF12 = 123
};
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
// The Button argument's bits of the mouse events.
enum MouseButton : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// Colours are VB OLE colours: 0x00BBGGRR, or a system colour 0x800000nn.
inline constexpr long RGB(int red, int green, int blue) {
    return static_cast<long>(red & 255) | (static_cast<long>(green & 255) << 8) |
           (static_cast<long>(blue & 255) << 16);
}
inline constexpr long vbBlack = 0x000000;
inline constexpr long vbRed = 0x0000FF;
inline constexpr long vbGreen = 0x00FF00;
inline constexpr long vbYellow = 0x00FFFF;
inline constexpr long vbBlue = 0xFF0000;
inline constexpr long vbMagenta = 0xFF00FF;
inline constexpr long vbCyan = 0xFFFF00;
inline constexpr long vbWhite = 0xFFFFFF;
inline constexpr long vbButtonFace = 0x8000000F;
inline constexpr long vbButtonText = 0x80000012;
inline constexpr long vbWindowBackground = 0x80000005;
inline constexpr long vbWindowText = 0x80000008;

// VB's "Invalid property value" (380) and friends, raised by property setters.
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kInvalidPropertyArrayIndex = 381;
inline constexpr int kTextPropertyReadOnly = 383;
inline constexpr int kElementNotFound = 35601;
inline constexpr int kKeyNotUnique = 35602;

class KESTRUM_EXPORT Control : public vb::Object {
  public:
    // `form` may be null for a control that lives outside any window (a label
    // the host hands over); such a control has no user actions.
    Control(Form* form, std::string name, int index = -1);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control() override = default;

    std::string typeName() const override = 0;

    Form* parentForm() const { return form_; }
    const std::string& Name() const { return name_; }
    // Position in its control array, -1 when the control is not in one.
    int Index() const { return index_; }

    bool Visible() const { return common_.visible; }
    void Visible(bool v) { common_.visible = v; }
    bool Enabled() const { return common_.enabled; }
    void Enabled(bool v) { common_.enabled = v; }
    const std::string& Tag() const { return common_.tag; }
    void Tag(std::string v) { common_.tag = std::move(v); }
    const std::string& ToolTipText() const { return common_.toolTipText; }
    void ToolTipText(std::string v) { common_.toolTipText = std::move(v); }
    long ForeColor() const { return common_.foreColor; }
    void ForeColor(long v) { common_.foreColor = v; }
    long BackColor() const { return common_.backColor; }
    void BackColor(long v) { common_.backColor = v; }
    const std::string& FontName() const { return common_.fontName; }
    void FontName(std::string v) { common_.fontName = std::move(v); }
    double FontSize() const { return common_.fontSize; }
    void FontSize(double v) { common_.fontSize = v; }
    bool FontBold() const { return common_.fontBold; }
    void FontBold(bool v) { common_.fontBold = v; }
    // Position and size in twips, relative to the container.
    double Left() const { return common_.left; }
    void Left(double v) { common_.left = v; }
    double Top() const { return common_.top; }
    void Top(double v) { common_.top = v; }
    double Width() const { return common_.width; }
    void Width(double v) { common_.width = v; }
    double Height() const { return common_.height; }
    void Height(double v) { common_.height = v; }
    void Move(double left, double top, double width, double height);
    int TabIndex() const { return common_.tabIndex; }
    void TabIndex(int v) { common_.tabIndex = v; }
    bool TabStop() const { return common_.tabStop; }
    void TabStop(bool v) { common_.tabStop = v; }
    // When false, moving the focus onto this control does not validate the
    // control that loses it (a Cancel button's setting).
    bool CausesValidation() const { return common_.causesValidation; }
    void CausesValidation(bool v) { common_.causesValidation = v; }
    // The frame or picture box holding the control; null: the form itself.
    Control* Container() const { return common_.container; }
    void Container(Control* container) { common_.container = container; }

    // Gives the control the focus, as VB SetFocus: the control losing it is
    // validated first (its Validate may cancel, then the focus stays). Error 5
    // when the control is hidden, disabled or cannot take the focus.
    void SetFocus();
    // Repaints; the count tells tests that code asked for a repaint.
    void Refresh() { ++refreshCount_; }
    int refreshCount() const { return refreshCount_; }

    // Whether this kind of control can hold the focus (labels, frames, timers
    // and progress bars cannot).
    virtual bool focusable() const { return true; }
    // Whether a person's action on the control acts while a run is under way
    // (runUnderWay()): a button that stops the run or closes its window, and
    // a text box, which only takes typing; every other control could start
    // work, so what a person does to it then is ignored until the run has ended.
    virtual bool usableDuringRun() const { return false; }
    // Whether Enter in this control is the control's own key (a command
    // button's press, a new line, the grid's move to the next cell) rather
    // than the window's Default button.
    virtual bool takesEnter() const { return false; }
    // Whether Tab stops at this control now: TabStop, and of a group of
    // option buttons only one (see OptionButton).
    virtual bool tabStopNow() const { return TabStop(); }
    // Visible and enabled here and in every container up to the form.
    bool reachable() const;
    // Whether a person can act on the control now: reachable, in a window a
    // person can act on (what a person's action checks, without raising).
    bool usable() const;
    bool hasFocus() const;

    // Events every control may raise.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(bool& cancel)> onValidate;
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyCode, int shift)> onKeyUp;
    std::function<void(int& keyAscii)> onKeyPress;
    // The mouse over the control: the buttons held (vbLeftButton ...), the
    // Shift state and the position in twips from the control's top left.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

#ifdef TDS_COMPONENT_BUILD
    // What a person does (the drivers' and the tests' side of the control).
    // Each fails with ScriptError when the person could not do it; errors of
    // the handlers are shown by the form's dispatcher.
    // Clicks the control (focus moves to it first when it can take focus).
    KESTRUM_INTERNAL void click();
    KESTRUM_INTERNAL void dblClick();
    // Moves the focus to the control as a click or Tab would.
    KESTRUM_INTERNAL void focus();
    // Presses one key while this control has the focus: KeyDown, then
    // KeyPress for keys that produce a character, then the control's own
    // reaction. Escape drops an edit in progress (a grid's cell), else goes
    // to the form's Cancel button where the window has one; Enter goes to its
    // Default button unless the control takes Enter itself; Tab walks a
    // grid's cells, else (and Ctrl+Tab always) moves the focus on.
    KESTRUM_INTERNAL void pressKey(int keyCode, int shift = 0);
    // Presses, moves or releases the mouse over the control (no focus moves).
    KESTRUM_INTERNAL void mouseDown(int button, double x, double y, int shift = 0);
    KESTRUM_INTERNAL void mouseMove(int button, double x, double y, int shift = 0);
    KESTRUM_INTERNAL void mouseUp(int button, double x, double y, int shift = 0);
#endif

    // The designed state, restored each time the form loads again.
    virtual void saveDesign() {
        designedCommon_ = common_;
    }
    virtual void restoreDesign() {
        common_ = designedCommon_;
    }

  protected:
    // The control's reaction to a person's click, after focus moved to it.
    virtual void userClick();
    // The control's reaction to a key nobody consumed (after KeyPress when the
    // key produced a character; keyAscii is 0 for keys without one).
    virtual void userKey(int /*keyCode*/, int /*keyAscii*/, int /*shift*/) {}
    // Escape, before the window hears of it: an edit in progress in the
    // control (a grid's cell) is dropped and the cell keeps its value. True
    // when there was one: the key goes no further.
    virtual bool userEscape() {
        return false;
    }
    // Tab (Shift+Tab: `backwards`) inside the control: a grid walks its
    // cells. True when the control took the key; false sends the focus on to
    // the next (previous) control.
    virtual bool userTab(bool /*backwards*/) {
        return false;
    }
    // The focus is about to leave the control for another: an entry under
    // way in it (a date half typed) is taken, or refused with its message.
    // False keeps the focus here.
    virtual bool userLeave() {
        return true;
    }
#ifdef TDS_COMPONENT_BUILD
    // Runs `action` as a person's action on this control (checks, then the
    // form's dispatcher). An action that could start work (`startsWork`) is
    // ignored while a run is under way, unless the control is usable then.
    KESTRUM_INTERNAL void userAction(const char* what, const std::function<void()>& action,
                                     bool startsWork = true);
#endif
    // Fires an event handler when one is set.
    template <class Fn, class... A>
    static void raise(const Fn& handler, A&&... args) {
        if (handler) handler(std::forward<A>(args)...);
    }

  private:
    struct Common {
        bool visible = true;
        bool enabled = true;
        std::string tag;
        std::string toolTipText;
        long foreColor = vbButtonText;
        long backColor = vbButtonFace;
        std::string fontName = "MS Sans Serif";
        double fontSize = 8.25;
        bool fontBold = false;
        double left = 0, top = 0, width = 0, height = 0;
        int tabIndex = 0;
        bool tabStop = true;
        bool causesValidation = true;
        Control* container = nullptr;
    };
    Form* form_;
    std::string name_;
    int index_;
    Common common_;
    Common designedCommon_;
    int refreshCount_ = 0;
    friend class Form;
};

// A control whose own properties live in one copyable struct, so its designed
// state is a copy of it.
template <class Data>
class KESTRUM_EXPORT StatefulControl : public Control {
  public:
    using Control::Control;
    void saveDesign() override {
        Control::saveDesign();
        designed_ = properties_;
    }
    void restoreDesign() override {
        Control::restoreDesign();
        properties_ = designed_;
    }

  protected:
    Data properties_;

  private:
    Data designed_;
};

// A VB control array: elements of one name told apart by Index (0, 1, ...).
// Handlers set with connect() receive the index first, as VB passes it:
//     ui::ControlArray<ui::OptionButton> optMode{this, "optMode", 3};
//     optMode.connect(&ui::OptionButton::onClick, [this](int index) { ... });
template <class T>
class ControlArray {
  public:
    ControlArray(Form* form, std::string name, int count) : form_(form), name_(std::move(name)) {
        for (int i = 0; i < count; ++i) items_.emplace_back(form_, name_, i);
    }
    T& operator[](int index) {
        if (index < 0 || index >= count())
            throw vb::VbError(
                340, "Control array element '" + std::to_string(index) + "' doesn't exist");
        return items_[static_cast<std::size_t>(index)];
    }
    const T& operator[](int index) const { return const_cast<ControlArray&>(*this)[index]; }
    int count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return 0; }
    int UBound() const { return count() - 1; }
    const std::string& Name() const { return name_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    // Sets `event` of every element to call fn(index, args...).
    template <class C, class... A, class Fn>
    void connect(std::function<void(A...)> C::*event, Fn fn) {
        for (int i = 0; i < count(); ++i) {
            T& item = items_[static_cast<std::size_t>(i)];
            item.*event = [fn, i](A... args) { fn(i, std::forward<A>(args)...); };
        }
    }

  private:
    Form* form_;
    std::string name_;
    std::deque<T> items_;  // a deque never moves its elements: the form keeps pointers
};

}  // namespace tds::ui
