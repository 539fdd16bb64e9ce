/*
 * Keeps the model of a window's menus and runs a person's picks. PopupMenu marks one menu as open
 * and records its place; click tests that mark on the entry's topmost menu, clears it, then
 * dispatches onClick. A refused pick throws ScriptError before anything changes.
 */
#include "platform/ui/menu.h"

#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {

Menu::Menu(Form* form, std::string name, Menu* parent)
    : StatefulControl(form, std::move(name)), parent_(parent) {}

const std::string& Menu::Caption() const {
    return properties_.caption;
}
void Menu::Caption(std::string v) {
    properties_.caption = std::move(v);
}
bool Menu::Checked() const {
    return properties_.checked;
}
void Menu::Checked(bool v) {
    properties_.checked = v;
}

void Menu::click() {
    Form* form = parentForm();
    if (!form) throw ScriptError("cannot pick menu " + Name() + ": it is in no window");
    form->requireInteractive("pick a menu of");
    if (!Visible() || !Enabled())
        throw ScriptError("cannot pick menu " + form->Name() + "." + Name() +
                          ": it is hidden or disabled");
    Menu* top = parent_;
    if (top) {
        while (top->parent_) top = top->parent_;
        if (!top->popped_ && !(top->Visible() && top->Enabled()))
            throw ScriptError("cannot pick menu " + form->Name() + "." + Name() +
                              ": its menu is not open");
        // Cleared before the run check and the handler: the pop-up closes even when no Click
        // follows, and a handler may open another.
        top->popped_ = false;
    }
    if (runUnderWay()) return;  // a menu entry could start work: not during a run
    Form::dispatch([this] {
        if (onClick) onClick();
    });
}

void PopupMenu(Menu& menu, double x, double y, int flags) {
    if (Form* form = menu.parentForm()) {
        for (Control* c : form->controls())
            if (auto* other = dynamic_cast<Menu*>(c)) other->popped_ = false;
    }
    // Set after the loop, which also clears this menu's own mark when the form lists it.
    menu.popped_ = true;
    menu.popupX_ = x;
    menu.popupY_ = y;
    menu.popupFlags_ = flags;
    ++menu.popupCount_;
}

}  // namespace tds::ui
