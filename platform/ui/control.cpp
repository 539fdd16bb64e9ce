// The base control: common properties, focus and a person's generic actions.
#include "platform/ui/control.h"

#include "platform/ui/form.h"

namespace tds::ui {

// Registers a control with its form and carries a person's clicks, keys and mouse actions to the
// event handlers. Each such action passes through userAction(), which checks the window and the
// control, drops work during a run and hands the rest to Form::dispatch. The constructor reads the
// number of controls before registering this one, so on a form that holds three the new control
// gets tab index 3; without a form it stays at 0.
Control::Control(Form* form, std::string name, int index)
    : form_(form), name_(std::move(name)), index_(index) {
    if (form_) {
        common_.tabIndex = static_cast<int>(form_->controls().size());
        form_->registerControl(this);
    }
}

void Control::Move(double left, double top, double width, double height) {
    common_.left = left;
    common_.top = top;
    common_.width = width;
    common_.height = height;
}

bool Control::usable() const {
    return form_ && form_->interactive() && reachable();
}

bool Control::reachable() const {
    for (const Control* c = this; c; c = c->common_.container) {
        // One hidden or disabled container is enough to make everything inside it unreachable.
        if (!c->common_.visible || !c->common_.enabled) return false;
        if (c->common_.container == this) break;  // a container loop: stop
    }
    return true;
}

bool Control::hasFocus() const {
    return form_ && form_->ActiveControl() == this;
}

void Control::SetFocus() {
    if (!form_ || !focusable() || !common_.visible || !common_.enabled) {
        throw vb::VbError(vb::kInvalidProcedureCall, "Invalid procedure call or argument");
    }
    // The result is not looked at: when the focus is refused, the calling code gets no error.
    form_->moveFocus(this);
}

void Control::userAction(const char* what, const std::function<void()>& action, bool startsWork) {
    if (!form_)
        throw ScriptError("cannot " + std::string(what) + ": " + name_ + " is in no window");
    form_->requireInteractive(what);
    if (!reachable()) {
        throw ScriptError("cannot " + std::string(what) + ": " + form_->Name() + "." + name_ +
                          (index_ >= 0 ? "(" + std::to_string(index_) + ")" : "") +
                          " is hidden or disabled");
    }
    // Ignored without an error, unlike the checks above, which raise ScriptError to the driver.
    if (startsWork && runUnderWay() && !usableDuringRun()) return;
    Form::dispatch(action);
}

void Control::click() {
    userAction("click", [this] {
        // When the focus cannot move here, for example because another control's Validate
        // cancelled, the click is dropped.
        if (focusable() && !form_->moveFocus(this)) return;
        userClick();
    });
}

void Control::userClick() {
    raise(onClick);
}

void Control::dblClick() {
    userAction("double-click", [this] {
        if (focusable() && !form_->moveFocus(this)) return;
        raise(onDblClick);
    });
}

void Control::mouseDown(int button, double x, double y, int shift) {
    userAction("press the mouse", [&] { raise(onMouseDown, button, shift, x, y); });
}

void Control::mouseMove(int button, double x, double y, int shift) {
    // The false lets mouse movement through during a run, where a press or release is ignored.
    userAction(
        "move the mouse", [&] { raise(onMouseMove, button, shift, x, y); }, false);
}

void Control::mouseUp(int button, double x, double y, int shift) {
    userAction("release the mouse", [&] { raise(onMouseUp, button, shift, x, y); });
}

void Control::focus() {
    if (!focusable()) throw ScriptError(name_ + " cannot take the focus");
    userAction(
        "focus", [this] { form_->moveFocus(this); }, false);
}

void Control::pressKey(int keyCode, int shift) {
    // The key itself is held back during a run where it would start work
    // (the form's key delivery decides).
    userAction(
        "press a key",
        [this, keyCode, shift] {
            // A control that takes no focus skips the move, and its key still goes to the form.
            if (focusable() && !form_->moveFocus(this)) return;
            form_->deliverKey(keyCode, shift);
        },
        false);
}

}  // namespace tds::ui
