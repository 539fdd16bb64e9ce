#pragma once
// The date chooser. See control.h for the conventions every control follows.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/vb/date.h"
#include "platform/vb/variant.h"

namespace tds::ui {

struct DTPickerData {
    vb::Date value;
    bool checkBox = false;
    bool checked = true;
    int format = 1;
    std::string customFormat;
    std::optional<vb::Date> minDate;
    std::optional<vb::Date> maxDate;
};

// A date chooser. With CheckBox set it has a tick box, and its Value is Null
// while the box is not ticked.
class DTPicker : public StatefulControl<DTPickerData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "DTPicker"; }

    // A Date, or Null while the tick box is shown and not ticked.
    vb::Variant Value() const;
    // Sets the date and ticks the box; fires Change when the value changes.
    void Value(vb::Date v);
    // Unticks the box; error 380 when the control has no tick box.
    void Value(vb::Null);
    // The date shown, ticked or not.
    vb::Date date() const;
    bool CheckBox() const;
    void CheckBox(bool v);
    // Whether the tick box is ticked (always true without one).
    bool checked() const;
    // Display format: 0 long date, 1 short date, 2 time, 3 custom.
    int Format() const;
    void Format(int v);
    const std::string& CustomFormat() const;
    void CustomFormat(std::string v);
    std::optional<vb::Date> MinDate() const;
    void MinDate(vb::Date v);
    std::optional<vb::Date> MaxDate() const;
    void MaxDate(vb::Date v);

    std::function<void()> onChange;
    std::function<void()> onCloseUp;

    // A person picks a date (ticking the box); error when outside MinDate..MaxDate.
    void userPick(vb::Date v);
    // A person ticks or unticks the box; a chooser that never held a date
    // then shows today's.
    void userTick(bool ticked);

  private:
    void setValue(vb::Date v, bool ticked);
};

}  // namespace tds::ui
