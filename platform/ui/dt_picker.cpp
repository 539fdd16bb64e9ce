// The date chooser: its date, its tick box, its bounds and its format.
#include "platform/ui/dt_picker.h"

#include "platform/os/clock.h"
#include "platform/ui/control_support.h"
#include "platform/ui/form.h"

namespace tds::ui {

using namespace detail;

vb::Variant DTPicker::Value() const {
    if (properties_.checkBox && !properties_.checked) return vb::Variant(vb::null);
    return vb::Variant(properties_.value);
}

void DTPicker::setValue(vb::Date v, bool ticked) {
    if ((properties_.minDate && v < *properties_.minDate) ||
        (properties_.maxDate && v > *properties_.maxDate))
        throw invalidPropertyValue();
    bool wasNull = properties_.checkBox && !properties_.checked;
    bool changed = v != properties_.value || (wasNull && ticked);
    properties_.value = v;
    if (ticked) properties_.checked = true;
    if (changed) raise(onChange);
}

void DTPicker::Value(vb::Date v) {
    setValue(v, true);
}

void DTPicker::Value(vb::Null) {
    if (!properties_.checkBox) throw invalidPropertyValue();
    if (!properties_.checked) return;
    properties_.checked = false;
    raise(onChange);
}

vb::Date DTPicker::date() const {
    return properties_.value;
}
bool DTPicker::CheckBox() const {
    return properties_.checkBox;
}
void DTPicker::CheckBox(bool v) {
    properties_.checkBox = v;
    if (!v) properties_.checked = true;
}
bool DTPicker::checked() const {
    return !properties_.checkBox || properties_.checked;
}
int DTPicker::Format() const {
    return properties_.format;
}
void DTPicker::Format(int v) {
    if (v < 0 || v > 3) throw invalidPropertyValue();
    properties_.format = v;
}
const std::string& DTPicker::CustomFormat() const {
    return properties_.customFormat;
}
void DTPicker::CustomFormat(std::string v) {
    properties_.customFormat = std::move(v);
}
std::optional<vb::Date> DTPicker::MinDate() const {
    return properties_.minDate;
}
void DTPicker::MinDate(vb::Date v) {
    properties_.minDate = v;
}
std::optional<vb::Date> DTPicker::MaxDate() const {
    return properties_.maxDate;
}
void DTPicker::MaxDate(vb::Date v) {
    properties_.maxDate = v;
}

void DTPicker::userPick(vb::Date v) {
    if ((properties_.minDate && v < *properties_.minDate) ||
        (properties_.maxDate && v > *properties_.maxDate)) {
        throw ScriptError("date chooser " + Name() +
                          " offers no date outside its MinDate..MaxDate");
    }
    userAction("pick a date in", [this, v] {
        if (!parentForm()->moveFocus(this)) return;
        setValue(v, true);
        raise(onCloseUp);
    });
}

void DTPicker::userTick(bool ticked) {
    if (!properties_.checkBox) throw ScriptError("date chooser " + Name() + " has no tick box");
    userAction("tick", [this, ticked] {
        if (!parentForm()->moveFocus(this)) return;
        if (properties_.checked == ticked) return;
        // A chooser that never held a date offers today's, as the desktop's
        // own does, rather than the first day of the date serials.
        if (ticked && properties_.value == vb::Date{}) properties_.value = os::today();
        properties_.checked = ticked;
        raise(onChange);
    });
}

}  // namespace tds::ui
