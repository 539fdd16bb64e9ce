#pragma once
// The date chooser. See control.h for the conventions every control follows.
//
// Typing into it works as in a Windows date picker. The box shows the date in
// its display format, made of parts (the day, the month, the year) between
// fixed texts, and while it has the focus one part is selected. Digits
// replace the selected part; a part that can take no further digit (two for
// the day and the month, or one that no second digit could follow, such as a
// day of 4 or a month of 2; four for the year) fills itself, and the next
// part is selected. A separator typed ('/', '-' or '.') moves on to the next
// part, and one typed just after a part filled itself is that same move, so
// "15/06/2016" and "15062016" give the same date; Right does the same, Left
// selects the part before (both go round from the last part to the first and
// back), Home and End the first and the last, and Up and Down step the
// selected part. Ctrl+A selects the whole date: digits typed then start again
// at its first part. A chooser with a tick box is one Tab stop with it:
// Space ticks or unticks it, and ticked it has its first part selected; a
// digit typed while it is unticked ticks it and is the first digit of the
// date, and nothing else is typed into it then.
//
// Each part is taken as soon as it is complete (filled, or left by a
// separator, an arrow, Tab, or whatever the person does next elsewhere) or
// stepped: whenever the parts then make a date the chooser takes, that date
// is its value at once (Change fires), so Tab out keeps the date shown. The
// chooser takes the dates from 01/01/1900 to 31/12/2099 (within
// MinDate..MaxDate when they are set): dates of joining and of purchases go
// back decades, and a year outside these is a slip of the keys. A year
// outside them is refused as soon as its part is complete, and a day its
// month does not have when the chooser is left. A refused entry leaves the
// chooser as it was before its first key: the parts taken on the way (the
// day and the month of a date whose year is refused) go with it, so the box
// shows, and the window stores, the whole date (or the unticked box) it held
// before, and the message names the date typed, the dates the chooser takes
// and the date it keeps. An entry runs from the first key that types or
// steps a part until the chooser is left or the entry is refused.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // An entry a person was typing is dropped.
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
    // The first and last dates a person can type or pick: 01/01/1900 and
    // 31/12/2099, or MinDate and MaxDate where they are narrower.
    vb::Date firstDate() const;
    vb::Date lastDate() const;

    std::function<void()> onChange;
    std::function<void()> onCloseUp;

    // A person picks a date (ticking the box); error when outside
    // firstDate()..lastDate().
    void userPick(vb::Date v);
    // A person ticks or unticks the box; a chooser that never held a date
    // then shows today's.
    void userTick(bool ticked);

    // What the box shows: the date in its display format, a part being typed
    // as typed so far; "" while the chooser holds no date (the zero date).
    std::string shownText() const;
    // The selected part as it stands in shownText(): its first character and
    // its length; the whole text after Ctrl+A.
    std::pair<int, int> selectedSpan() const;
    // Whether a person's entry is under way: keys typed or stepped since the
    // chooser last had it taken or refused (parts taken on the way included,
    // a part half typed, a day its month does not have).
    bool entryPending() const;

    // A person types characters into the chooser as a keyboard sends them
    // (KeyPress is raised for each, then typeCharacter), the focus moving to
    // it first.
    void typeText(const std::string& text);
    // The chooser's own reaction to a person's keys, once the keys' events
    // (KeyDown, KeyPress) have been raised: the frontend raises them as keys
    // arrive, pressKey() and typeText() for a test. A digit or a separator;
    // any other character is ignored.
    void typeCharacter(char c);
    // Left, Right, Home, End, Up, Down, and Ctrl+A ('A' with vbCtrlMask);
    // false for any other key, which the chooser leaves alone.
    bool partKey(int keyCode, int shift);
    // Space: the tick box ticked or unticked (an entry under way dropped);
    // nothing without one.
    void tickKey();
    // Selects the part at a place of shownText() (a click there), or the
    // part of that number (0 the first, -1 the last; the focus arriving),
    // the part being typed taken (or refused) first.
    void selectPartAt(int position);
    void selectPart(int part);
    // The person leaves the chooser: the entry under way is taken, or refused
    // with its message. False when refused; the chooser then shows its date
    // again with its first part selected, so the entry typed next starts at
    // the day.
    bool leave();

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;
    // Tab out takes the entry under way; a refused one keeps the focus here.
    bool userTab(bool backwards) override;
    // The same when the focus goes elsewhere (a click on another control).
    bool userLeave() override;

  private:
    // A piece of the display format: a part (`kind` 'd' day, 'M' month, 'y'
    // year; 'H', 'n', 's' hours, minutes and seconds, shown and not typed)
    // written with `letters` letters, or a fixed text (`kind` 0).
    struct Piece {
        char kind = 0;
        int letters = 0;
        std::string text;
    };
    std::vector<Piece> pieces() const;
    // The pieces that are typed parts, by their place among the pieces.
    std::vector<int> parts() const;
    // The day, month and year the box shows (the entry's, or the date's).
    struct Fields {
        int day = 0, month = 0, year = 0;
    };
    Fields fields() const;
    int& field(Fields& f, char kind) const;
    // The text of the box, and where each part stands in it.
    std::string render(std::vector<std::pair<int, int>>* spans) const;

    void setValue(vb::Date v, bool ticked);
    // Ticks or unticks the box as a person does: an entry under way is
    // dropped, the first part selected.
    void setTicked(bool ticked);
    // A key of an entry: the date and the tick as they stand are what a
    // refusal puts back, when no entry is under way yet.
    void beginTyping();
    // Starts an entry from the date shown, when none is under way.
    void beginEntry();
    // The part being typed is complete (filled, or left): a year outside the
    // chooser's years is refused; otherwise the parts are taken when they
    // make a date. False when refused.
    bool completePart();
    // Takes the parts when they make a date the chooser takes.
    void takeFields();
    // Completes the part being typed and selects `part`; false when refused.
    bool moveTo(int part);
    void step(int by);
    // Refuses the entry: the message, then the box shows the date again
    // with its first part selected.
    void refuse(const std::string& why);
    // The entry as a date text, dd/MM/yyyy, each part typed in this entry
    // as it was typed ("00", a year "05").
    std::string entryText() const;

    struct Entry {
        bool active = false;  // the fields below are shown, not the date's
        Fields fields;
        std::string digits;  // typed so far into the selected part
        // The digits each part was given in this entry, as typed; empty for
        // a part not typed (or stepped since).
        std::string typedDay, typedMonth, typedYear;
    };
    static std::string& typedPart(Entry& e, char kind);
    Entry entry_;
    // The chooser as it was before the first key of the entry under way.
    struct Before {
        vb::Date value;
        bool checked = true;
    };
    std::optional<Before> before_;
    int part_ = 0;             // the selected part, among parts()
    bool wholeText_ = false;   // Ctrl+A selected the whole text
    bool justFilled_ = false;  // the part before filled itself and moved here
};

}  // namespace tds::ui
