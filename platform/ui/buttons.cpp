// Command buttons, check boxes and option buttons: captions, values and clicks.
#include "platform/ui/buttons.h"

#include <algorithm>

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"

namespace tds::ui {

using namespace detail;

// Keeps the state of command buttons, check boxes and option buttons in their properties_ struct
// and turns clicks, keys and Value settings into onClick. Clicks on check boxes and option buttons
// go through the Value setter, so choosing the present value again raises nothing, while a command
// button holds no value and raises onClick at each press. The settings that exclude one another
// (Default, Cancel, the chosen option) walk the parent form's controls and clear the siblings'
// fields directly, so no sibling fires an event.
const std::string& CommandButton::Caption() const {
    return properties_.caption;
}
void CommandButton::Caption(std::string v) {
    properties_.caption = std::move(v);
}
// Takes the letter after the first single "&"; a doubled one is skipped as a pair, so "Save &&
// E&xit" gives 'x'. The bound is i + 1 < size() because size() - 1 would wrap round for an empty
// caption, and it leaves a trailing "&" without a key.
char CommandButton::accessKey() const {
    const std::string& c = properties_.caption;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] != '&') continue;
        if (c[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(lowerChar(static_cast<unsigned char>(c[i + 1])));
    }
    return 0;
}
bool CommandButton::Default() const {
    return properties_.isDefault;
}
void CommandButton::Default(bool v) {
    // Only one Default button per window.
    if (v && parentForm()) {
        for (Control* c : parentForm()->controls()) {
            if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this)
                b->properties_.isDefault = false;
        }
    }
    properties_.isDefault = v;
}
bool CommandButton::Cancel() const {
    return properties_.isCancel;
}
// The flag also counts in usableDuringRun(): a sibling that loses Cancel here is ignored during a
// run unless it is marked actsDuringRun.
void CommandButton::Cancel(bool v) {
    if (v && parentForm()) {
        for (Control* c : parentForm()->controls()) {
            if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this)
                b->properties_.isCancel = false;
        }
    }
    properties_.isCancel = v;
}
void CommandButton::Value(bool v) {
    // The handler runs inside the setter, without the focus move and checks of click(), and its
    // errors reach the caller. False does nothing.
    if (v) raise(onClick);
}
void CommandButton::userClick() {
    raise(onClick);
}
void CommandButton::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeySpace || keyAscii == vbKeyReturn) raise(onClick);
}

// ---- CheckBox

const std::string& CheckBox::Caption() const {
    return properties_.caption;
}
void CheckBox::Caption(std::string v) {
    properties_.caption = std::move(v);
}
int CheckBox::Value() const {
    return properties_.value;
}
void CheckBox::Value(int v) {
    if (v < vbUnchecked || v > vbGrayed) throw invalidPropertyValue();
    if (v == properties_.value) return;
    // Stored before Click so that the handler reads the new value; a handler setting that same
    // value again returns above instead of recursing.
    properties_.value = v;
    raise(onClick);
}
int CheckBox::Alignment() const {
    return properties_.alignment;
}
void CheckBox::Alignment(int v) {
    requireAlignment(v);
    properties_.alignment = v;
}
void CheckBox::userClick() {
    Value(properties_.value == vbUnchecked ? vbChecked : vbUnchecked);
}
void CheckBox::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeySpace) userClick();
}

const std::string& OptionButton::Caption() const {
    return properties_.caption;
}
void OptionButton::Caption(std::string v) {
    properties_.caption = std::move(v);
}
bool OptionButton::Value() const {
    return properties_.value;
}
void OptionButton::Value(bool v) {
    // Clearing is silent and may leave the group with no option chosen.
    if (!v) {
        properties_.value = false;
        return;
    }
    if (properties_.value) return;
    if (parentForm()) {
        for (Control* c : parentForm()->controls()) {
            auto* other = dynamic_cast<OptionButton*>(c);
            // Options placed straight on the form all have a null container, so they compare equal
            // and form a group too.
            if (other && other != this && other->Container() == Container())
                other->properties_.value = false;
        }
    }
    // Set after the others are cleared and before Click, so the handler finds this option as the
    // group's only choice.
    properties_.value = true;
    raise(onClick);
}
void OptionButton::userClick() {
    Value(true);
}

std::vector<OptionButton*> OptionButton::reachableGroup() const {
    std::vector<OptionButton*> group;
    if (!parentForm()) return group;
    for (Control* c : parentForm()->controls()) {
        auto* option = dynamic_cast<OptionButton*>(c);
        if (option && option->Container() == Container() && option->TabStop() &&
            option->reachable())
            group.push_back(option);
    }
    // Options with equal TabIndex keep the order of the form's controls.
    std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
        return a->TabIndex() < b->TabIndex();
    });
    return group;
}

bool OptionButton::tabStopNow() const {
    if (!TabStop()) return false;
    const std::vector<OptionButton*> group = reachableGroup();
    // A chosen option that cannot be reached is not in the group, so the first one takes over:
    // with tab indexes 3, 4 and 5 and 4 chosen, Tab stops at 4, but at 3 once 4 is disabled.
    for (const OptionButton* option : group)
        if (option->Value()) return option == this;
    return !group.empty() && group.front() == this;
}

void OptionButton::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeySpace) {
        Value(true);
        return;
    }
    const bool back = keyCode == vbKeyLeft || keyCode == vbKeyUp;
    if (!back && keyCode != vbKeyRight && keyCode != vbKeyDown) return;
    const std::vector<OptionButton*> group = reachableGroup();
    auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end() || group.size() < 2) return;
    const auto here = static_cast<std::size_t>(at - group.begin());
    // Going back adds size - 1 instead of subtracting 1, which keeps the unsigned index from
    // wrapping below zero: of three options, back from 0 is (0 + 2) % 3 = 2, and forward from 2 is
    // 0.
    OptionButton* next = group[(here + (back ? group.size() - 1 : 1)) % group.size()];
    // The choice follows the focus: where the focus does not move, the old option stays chosen.
    if (parentForm()->moveFocus(next)) next->Value(true);
}

}  // namespace tds::ui
