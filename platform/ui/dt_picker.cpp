// The date chooser: its date, its tick box, its bounds and its format.
#include "platform/ui/dt_picker.h"

#include "platform/os/clock.h"
#include "platform/ui/control_support.h"
#include "platform/ui/form.h"

namespace tds::ui {

using namespace detail;

vb::Variant DTPicker::Value() const {
    if (d_.checkBox && !d_.checked) return vb::Variant(vb::null);
    return vb::Variant(d_.value);
}

void DTPicker::setValue(vb::Date v, bool ticked) {
    if ((d_.minDate && v < *d_.minDate) || (d_.maxDate && v > *d_.maxDate))
        throw invalidPropertyValue();
    bool wasNull = d_.checkBox && !d_.checked;
    bool changed = v != d_.value || (wasNull && ticked);
    d_.value = v;
    if (ticked) d_.checked = true;
    if (changed) raise(onChange);
}

void DTPicker::Value(vb::Date v) {
    setValue(v, true);
}

void DTPicker::Value(vb::Null) {
    if (!d_.checkBox) throw invalidPropertyValue();
    if (!d_.checked) return;
    d_.checked = false;
    raise(onChange);
}

vb::Date DTPicker::date() const {
    return d_.value;
}
bool DTPicker::CheckBox() const {
    return d_.checkBox;
}
void DTPicker::CheckBox(bool v) {
    d_.checkBox = v;
    if (!v) d_.checked = true;
}
bool DTPicker::checked() const {
    return !d_.checkBox || d_.checked;
}
int DTPicker::Format() const {
    return d_.format;
}
void DTPicker::Format(int v) {
    if (v < 0 || v > 3) throw invalidPropertyValue();
    d_.format = v;
}
const std::string& DTPicker::CustomFormat() const {
    return d_.customFormat;
}
void DTPicker::CustomFormat(std::string v) {
    d_.customFormat = std::move(v);
}
std::optional<vb::Date> DTPicker::MinDate() const {
    return d_.minDate;
}
void DTPicker::MinDate(vb::Date v) {
    d_.minDate = v;
}
std::optional<vb::Date> DTPicker::MaxDate() const {
    return d_.maxDate;
}
void DTPicker::MaxDate(vb::Date v) {
    d_.maxDate = v;
}

void DTPicker::userPick(vb::Date v) {
    if ((d_.minDate && v < *d_.minDate) || (d_.maxDate && v > *d_.maxDate)) {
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
    if (!d_.checkBox) throw ScriptError("date chooser " + Name() + " has no tick box");
    userAction("tick", [this, ticked] {
        if (!parentForm()->moveFocus(this)) return;
        if (d_.checked == ticked) return;
        // A chooser that never held a date offers today's, as the desktop's
        // own does, rather than the first day of the date serials.
        if (ticked && d_.value == vb::Date{}) d_.value = os::today();
        d_.checked = ticked;
        raise(onChange);
    });
}

}  // namespace tds::ui
