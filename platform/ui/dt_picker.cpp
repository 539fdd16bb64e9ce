// The date chooser: its date, its tick box, its bounds and its format, and
// how a person types a date into it part by part.
#include "platform/ui/dt_picker.h"

#include <algorithm>
#include <cstdlib>

#include "platform/os/clock.h"
#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {

using namespace detail;

namespace {

// The years a typed date may have: older dates of joining and purchases are
// in the payroll, and a later year is a slip of the keys.
constexpr int kFirstYear = 1900;
// The two years bind what a person types or picks, by way of firstDate and lastDate. A date set by
// code is held to MinDate and MaxDate alone.
constexpr int kLastYear = 2099;

// The width counts the digits and not the sign: 5 at width 2 gives "05", -5 gives "-05". A longer
// number is not cut.
std::string padded(int n, std::size_t width) {
    std::string digits = std::to_string(std::abs(n));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// Hours, minutes and seconds are shown but cannot be selected or typed.
bool isPart(char kind) {
    return kind == 'd' || kind == 'M' || kind == 'y';
}

// The greatest value a part of that kind can hold, which decides when a
// typed number can take no further digit.
int largest(char kind) {
    return kind == 'd' ? 31 : kind == 'M' ? 12 : 9999;
}

}  // namespace

// The date behind a cleared tick box is kept, and date() still gives it.
vb::Variant DTPicker::Value() const {
    if (properties_.checkBox && !properties_.checked) return vb::Variant(vb::null);
    return vb::Variant(properties_.value);
}

// The bounds are tested before anything is written, so a refused date leaves the state as it was.
// A running entry ends here, but before_ is left to the caller: typing still needs it to go back.
void DTPicker::setValue(vb::Date v, bool ticked) {
    if ((properties_.minDate && v < *properties_.minDate) ||
        (properties_.maxDate && v > *properties_.maxDate))
        throw invalidPropertyValue();
    entry_ = {};
    // Read before the tick is written below: ticking a null chooser is a change even when the date
    // is the same.
    bool wasNull = properties_.checkBox && !properties_.checked;
    bool changed = v != properties_.value || (wasNull && ticked);
    properties_.value = v;
    if (ticked) properties_.checked = true;
    if (changed) raise(onChange);
}

void DTPicker::Value(vb::Date v) {
    // A date set by code settles the matter, so a later refusal must not bring back what was held
    // before the typing.
    before_.reset();
    setValue(v, true);
}

void DTPicker::Value(vb::Null) {
    if (!properties_.checkBox) throw invalidPropertyValue();
    entry_ = {};
    before_.reset();
    // The entry is dropped even when the value was null already, but then there is no Change.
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
    // Without a box the date counts as given, and a box shown again later starts ticked.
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
    // The entry belongs to the parts of the old format. part_ is not reset, so its users cap it at
    // the number of parts.
    entry_ = {};
}
const std::string& DTPicker::CustomFormat() const {
    return properties_.customFormat;
}
void DTPicker::CustomFormat(std::string v) {
    properties_.customFormat = std::move(v);
    entry_ = {};
}
std::optional<vb::Date> DTPicker::MinDate() const {
    return properties_.minDate;
}
void DTPicker::MinDate(vb::Date v) {
    // The date held is not tested against the new bound, which applies from the next date set.
    properties_.minDate = v;
}
std::optional<vb::Date> DTPicker::MaxDate() const {
    return properties_.maxDate;
}
void DTPicker::MaxDate(vb::Date v) {
    properties_.maxDate = v;
}

vb::Date DTPicker::firstDate() const {
    const vb::Date first = vb::DateSerial(kFirstYear, 1, 1);
    return properties_.minDate ? std::max(first, *properties_.minDate) : first;
}

vb::Date DTPicker::lastDate() const {
    const vb::Date last = vb::DateSerial(kLastYear, 12, 31);
    return properties_.maxDate ? std::min(last, *properties_.maxDate) : last;
}

void DTPicker::userPick(vb::Date v) {
    if (v < vb::DateOnly(firstDate()) || v > lastDate()) {
        throw ScriptError("date chooser " + Name() + " offers no date outside " +
                          vb::dateText(firstDate()) + ".." + vb::dateText(lastDate()));
    }
    userAction("pick a date in", [this, v] {
        // If the focus cannot come here nothing is set and no event is raised. Otherwise CloseUp
        // follows any Change, so its handler finds the new date.
        if (!parentForm()->moveFocus(this)) return;
        before_.reset();
        setValue(v, true);
        raise(onCloseUp);
    });
}

void DTPicker::userTick(bool ticked) {
    if (!properties_.checkBox) throw ScriptError("date chooser " + Name() + " has no tick box");
    userAction("tick", [this, ticked] {
        if (!parentForm()->moveFocus(this)) return;
        if (properties_.checked == ticked) return;
        // Ticking by hand is final. typeCharacter calls setTicked directly instead, because there
        // the tick is part of the typing and may have to be undone.
        before_.reset();
        setTicked(ticked);
    });
}

// Raises Change without comparing, so both callers first make sure that the tick really differs.
void DTPicker::setTicked(bool ticked) {
    entry_ = {};
    // A chooser that never held a date offers today's, as the desktop's
    // own does, rather than the first day of the date serials; a date is
    // typed from its first part.
    if (ticked && properties_.value == vb::Date{}) properties_.value = os::today();
    properties_.checked = ticked;
    part_ = 0;
    wholeText_ = false;
    justFilled_ = false;
    raise(onChange);
}

// ---- The display format and the parts a person types ----

std::vector<DTPicker::Piece> DTPicker::pieces() const {
    std::string format;
    switch (properties_.format) {
        case 0:
            format = "dd MMMM yyyy";
            break;
        case 2:
            return {{'H', 2, ""}, {0, 0, ":"}, {'n', 2, ""}, {0, 0, ":"}, {'s', 2, ""}};
        case 3:
            format = properties_.customFormat.empty() ? "dd/MM/yyyy" : properties_.customFormat;
            break;
        default:
            format = "dd/MM/yyyy";
    }
    // The custom format's letters: d, M (or m: a date's month), y, h or H, s;
    // a text in single quotes ('' a quote) and any other character as it stands.
    std::vector<Piece> out;
    // Neighbouring literals are joined, so a run of them is one piece.
    auto literal = [&out](const std::string& text) {
        if (!out.empty() && out.back().kind == 0)
            out.back().text += text;
        else
            out.push_back({0, 0, text});
    };
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\'') {
            // A quoted text, in which two quotes stand for one; two quotes
            // outside a text are one quote too.
            std::string text;
            std::size_t j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] != '\'') {
                    text += format[j];
                } else if (j + 1 < format.size() && format[j + 1] == '\'') {
                    text += '\'';
                    ++j;
                } else {
                    break;
                }
            }
            // Nothing between two quotes means one quote. The test of j tells that pair from a
            // single quote ending the format, which adds nothing. An unclosed text runs to the
            // end, and i then lies past it, which ends the loop.
            literal(j == i + 1 && j < format.size() ? "'" : text);
            i = j + 1;
            continue;
        }
        char kind = 0;
        switch (c) {
            case 'd':
                kind = 'd';
                break;
            case 'M':
            case 'm':
                kind = 'M';
                break;
            case 'y':
                kind = 'y';
                break;
            case 'h':
            case 'H':
                kind = 'H';
                break;
            case 's':
                kind = 's';
                break;
            default:
                break;
        }
        // A run must repeat the very same letter: "MMMM" is one month of four letters, "Mm" is two
        // months of one.
        std::size_t end = i + 1;
        while (kind && end < format.size() && format[end] == c) ++end;
        if (kind)
            out.push_back({kind, static_cast<int>(end - i), ""});
        else
            literal(std::string(1, c));
        i = end;
    }
    return out;
}

// Gives the places of the typed parts within pieces(): 0, 2 and 4 for "dd/MM/yyyy". part_ counts
// in this list, so 1 is the month there and not the slash.
std::vector<int> DTPicker::parts() const {
    std::vector<int> typed;
    const auto all = pieces();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (isPart(all[i].kind)) typed.push_back(static_cast<int>(i));
    return typed;
}

// During an entry the numbers may form no real date, such as 31/02, which the value itself could
// not hold.
DTPicker::Fields DTPicker::fields() const {
    if (entry_.active) return entry_.fields;
    const vb::Date d = properties_.value;
    return {vb::Day(d), vb::Month(d), vb::Year(d)};
}

// Whatever is not d or M falls to the year, so pass only kinds that isPart accepts.
int& DTPicker::field(Fields& f, char kind) const {
    return kind == 'd' ? f.day : kind == 'M' ? f.month : f.year;
}

std::string& DTPicker::typedPart(Entry& e, char kind) {
    return kind == 'd' ? e.typedDay : kind == 'M' ? e.typedMonth : e.typedYear;
}

// Builds the text shown and, when asked, a start and a length for each typed part in the order of
// parts(). Without a date or an entry the text is empty and there are no spans.
std::string DTPicker::render(std::vector<std::pair<int, int>>* spans) const {
    if (!entry_.active && properties_.value == vb::Date{}) return "";
    Fields f = fields();
    const vb::Date d = properties_.value;
    const auto all = pieces();
    const auto typed = parts();
    const int selected = typed.empty() ? -1 : typed[std::min<std::size_t>(part_, typed.size() - 1)];
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Piece& p = all[i];
        const int start = static_cast<int>(text.size());
        if (p.kind == 0) {
            text += p.text;
            continue;
        }
        // Digits still being typed appear as they are, "1" and not "01", so that the next digit
        // visibly joins them.
        if (static_cast<int>(i) == selected && !entry_.digits.empty()) {
            text += entry_.digits;
        } else if (p.kind == 'd') {
            text += p.letters == 1 ? std::to_string(f.day) : padded(f.day, 2);
        } else if (p.kind == 'M') {
            // A typed month of 0 or 13 has no name and is shown as a number until it is corrected
            // or refused.
            const bool named = p.letters >= 3 && f.month >= 1 && f.month <= 12;
            text += named            ? vb::monthName(f.month, p.letters == 3)
                    : p.letters == 1 ? std::to_string(f.month)
                                     : padded(f.month, 2);
        } else if (p.kind == 'y') {
            text += p.letters <= 2 ? padded(f.year % 100, 2) : padded(f.year, 4);
        } else {
            // The time comes from the date held, since an entry has no fields for it.
            text += padded(p.kind == 'H'   ? vb::Hour(d)
                           : p.kind == 'n' ? vb::Minute(d)
                                           : vb::Second(d),
                           2);
        }
        if (spans && isPart(p.kind))
            spans->emplace_back(start, static_cast<int>(text.size()) - start);
    }
    return text;
}

std::string DTPicker::shownText() const {
    return render(nullptr);
}

std::pair<int, int> DTPicker::selectedSpan() const {
    std::vector<std::pair<int, int>> spans;
    const std::string text = render(&spans);
    if (text.empty() || spans.empty()) return {0, 0};
    if (wholeText_) return {0, static_cast<int>(text.size())};
    return spans[std::min<std::size_t>(part_, spans.size() - 1)];
}

// before_ outlasts the entry: each valid date on the way ends entry_ through setValue, yet the
// typing is not settled until leave().
bool DTPicker::entryPending() const {
    return entry_.active || before_.has_value();
}

void DTPicker::beginTyping() {
    // Only the first key takes the copy. Later ones keep it, so a refusal goes back to before the
    // whole entry and not one part.
    if (!before_) before_ = Before{properties_.value, checked()};
}

// ---- Typing ----

void DTPicker::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            // A character of several bytes is neither a digit nor a separator, so it is passed
            // over.
            if (piece.size() == 1) typeCharacter(piece[0]);
        });
    });
}

void DTPicker::userKey(int keyCode, int keyAscii, int shift) {
    // The space has a character code too, so it must be caught before the branch for typed
    // characters.
    if (keyAscii == ' ')
        tickKey();
    else if (keyAscii != 0)
        typeCharacter(static_cast<char>(keyAscii));
    else
        partKey(keyCode, shift);
}

bool DTPicker::userTab(bool) {
    // The two answers run opposite ways: userTab gives true when leave() refuses, userLeave gives
    // true when nothing is pending or leave() succeeds.
    return !leave();
}

bool DTPicker::userLeave() {
    return !entryPending() || leave();
}

void DTPicker::beginEntry() {
    if (entry_.active) return;
    // Copies the date held, so parts not typed keep their numbers. It comes before active is set,
    // because from then on fields() reads the entry itself.
    entry_.fields = fields();
    entry_.digits.clear();
    entry_.active = true;
}

void DTPicker::tickKey() {
    if (properties_.checkBox) userTick(!properties_.checked);
}

// With 01/07/2014 held, "15/6/2015" runs so: 15 fills the day and moves on, the slash is absorbed,
// 6 fills the month, the second slash is absorbed, and the fourth digit completes the year. Each
// filled part gives a valid date, so Change is raised three times.
void DTPicker::typeCharacter(char c) {
    const auto typed = parts();
    const int count = static_cast<int>(typed.size());
    if (count == 0) return;
    if (!checked()) {
        // A digit ticks the box and starts the date at its first part; a
        // separator has nothing to move through.
        if (c < '0' || c > '9') return;
        // The copy is taken while the box is still clear, so that a refusal can clear it again.
        beginTyping();
        setTicked(true);
    }
    part_ = std::min(part_, count - 1);
    if (c == '/' || c == '-' || c == '.') {
        if (wholeText_) {
            moveTo(0);
        } else if (justFilled_) {
            justFilled_ = false;  // the move the filled part made already
        } else {
            // A separator after a single digit closes the part: "5/" takes the 5 as the day and
            // goes on. At the last part it stays there.
            moveTo(std::min(part_ + 1, count - 1));
        }
        return;
    }
    if (c < '0' || c > '9') return;
    if (wholeText_) {
        wholeText_ = false;
        part_ = 0;
    }
    justFilled_ = false;
    beginTyping();
    beginEntry();
    const char kind =
        pieces()[static_cast<std::size_t>(typed[static_cast<std::size_t>(part_)])].kind;
    entry_.digits += c;
    // digits is emptied when the part is full. This copy keeps what was typed for the message in
    // refuse().
    typedPart(entry_, kind) = entry_.digits;
    const int number = std::atoi(entry_.digits.c_str());
    field(entry_.fields, kind) = number;
    // A part is full when no further digit could fit: a day of 4 is, as 40 exceeds 31, while a 3
    // waits for 30 or 31. A month of 2 is full, a 1 waits.
    const bool full = kind == 'y' ? entry_.digits.size() >= 4
                                  : entry_.digits.size() >= 2 || number * 10 > largest(kind);
    if (!full) return;
    // Emptied first, because takeFields does nothing while digits are left.
    entry_.digits.clear();
    // After a refusal part_ is back at the first part and must not be moved on.
    if (!completePart()) return;
    if (part_ + 1 < count) {
        ++part_;
        justFilled_ = true;
    }
}

bool DTPicker::partKey(int keyCode, int shift) {
    const int count = static_cast<int>(parts().size());
    if (count == 0 || !checked()) return false;
    part_ = std::min(part_, count - 1);
    if (keyCode == 'A' && shift == vbCtrlMask) {
        // moveTo closes a half-typed part and clears wholeText_, so the flag can be set only after
        // it, and not at all after a refusal.
        if (moveTo(part_)) wholeText_ = true;
        return true;
    }
    if (shift & (vbCtrlMask | vbAltMask)) return false;
    // Remembered here because moveTo clears the flag that the arrows depend on.
    const bool whole = wholeText_;
    switch (keyCode) {
        case vbKeyRight:
            if (justFilled_ && !whole) {
                justFilled_ = false;  // the move the filled part made already
                return true;
            }
            moveTo(whole ? count - 1 : (part_ + 1) % count);
            return true;
        case vbKeyLeft:
            // Adding count keeps the number from going below zero: from part 0 of 3, (0 + 3 - 1) %
            // 3 is 2, the last.
            moveTo(whole ? 0 : (part_ + count - 1) % count);
            return true;
        case vbKeyHome:
            moveTo(0);
            return true;
        case vbKeyEnd:
            moveTo(count - 1);
            return true;
        case vbKeyUp:
        case vbKeyDown:
            // With everything selected the arrows step the first part. After a refusal there is no
            // step, so the date just put back stays.
            if (moveTo(whole ? 0 : part_)) step(keyCode == vbKeyUp ? 1 : -1);
            return true;
        default:
            return false;
    }
}

void DTPicker::selectPart(int part) {
    const int count = static_cast<int>(parts().size());
    if (count == 0) return;
    // A negative number, or one past the end, means the last part.
    moveTo(part < 0 || part >= count ? count - 1 : part);
}

void DTPicker::selectPartAt(int position) {
    std::vector<std::pair<int, int>> spans;
    render(&spans);
    if (spans.empty()) return;
    int best = 0, nearest = -1;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [start, length] = spans[i];
        const int away = position < start            ? start - position
                         : position > start + length ? position - (start + length)
                                                     : 0;
        // Both ends of a span count as inside it, and a tie goes to the earlier part. In
        // "15/06/2015" position 2 is still the day and position 5 still the month.
        if (nearest < 0 || away < nearest) {
            nearest = away;
            best = static_cast<int>(i);
        }
    }
    moveTo(best);
}

// Closes a half-typed part before the selection moves. On false the date was refused and refuse()
// has already chosen the part, so callers must not set it.
bool DTPicker::moveTo(int part) {
    if (!entry_.digits.empty()) {
        entry_.digits.clear();
        if (!completePart()) return false;
    }
    part_ = part;
    justFilled_ = false;
    wholeText_ = false;
    return true;
}

bool DTPicker::completePart() {
    const auto typed = parts();
    const char kind =
        pieces()[static_cast<std::size_t>(typed[std::min<std::size_t>(part_, typed.size() - 1)])]
            .kind;
    // Only the year is judged here. A day of 31 may yet suit a month still to be typed, so day and
    // month wait for leave().
    const int year = entry_.fields.year;
    if (kind == 'y' && (year < vb::Year(firstDate()) || year > vb::Year(lastDate()))) {
        refuse("");
        return false;
    }
    takeFields();
    return true;
}

// Takes the entry as the value once it is a real date within the bounds. Otherwise the entry
// simply stays active, with no message, and leave() decides about it.
void DTPicker::takeFields() {
    if (!entry_.active || !entry_.digits.empty()) return;
    const Fields f = entry_.fields;
    // The month is tested before daysInMonth is asked about it.
    if (f.year < vb::Year(firstDate()) || f.year > vb::Year(lastDate()) || f.month < 1 ||
        f.month > 12 || f.day < 1 || f.day > vb::daysInMonth(f.year, f.month))
        return;
    const vb::Date d = vb::DateSerial(f.year, f.month, f.day);
    if (d < vb::DateOnly(firstDate()) || d > lastDate()) return;
    setValue(d, true);
}

void DTPicker::step(int by) {
    beginTyping();
    beginEntry();
    Fields& f = entry_.fields;
    const char kind =
        pieces()[static_cast<std::size_t>(parts()[static_cast<std::size_t>(part_)])].kind;
    // The year stops at its bounds, while month and day go round without touching the other parts.
    f.year =
        std::clamp(f.year + (kind == 'y' ? by : 0), vb::Year(firstDate()), vb::Year(lastDate()));
    f.month = std::clamp(f.month, 1, 12);
    // December up is (11 + 1 + 12) % 12 + 1 = 1, January down is (0 - 1 + 12) % 12 + 1 = 12.
    if (kind == 'M') f.month = (f.month - 1 + by + 12) % 12 + 1;
    // Counted after the month has moved, so 31 January 2016 stepped up becomes 29 February.
    const int days = vb::daysInMonth(f.year, f.month);
    f.day = std::clamp(f.day, 1, days);
    if (kind == 'd') f.day = (f.day - 1 + by + days) % days + 1;
    // The numbers are no longer the ones typed, so a later message must show the stepped ones.
    entry_.typedDay.clear();
    entry_.typedMonth.clear();
    entry_.typedYear.clear();
    takeFields();
}

// Day, month and year in that order, whatever the display format. A typed part appears as it was
// typed, the others padded.
std::string DTPicker::entryText() const {
    const Fields f = fields();
    auto shown = [this](const std::string& typed, std::string figures) {
        return entry_.active && !typed.empty() ? typed : figures;
    };
    return shown(entry_.typedDay, padded(f.day, 2)) + "/" +
           shown(entry_.typedMonth, padded(f.month, 2)) + "/" +
           shown(entry_.typedYear, std::to_string(f.year));
}

void DTPicker::refuse(const std::string& why) {
    // Must be read before the entry is cleared, or it would give the date held instead.
    const std::string typed = entryText();
    entry_ = {};
    justFilled_ = false;
    wholeText_ = false;
    // What is typed next is a fresh entry, from the day.
    part_ = 0;
    // The parts taken on the way (the day and the month of a date whose
    // year is refused) go too: the chooser holds what it held before.
    const Before kept = before_.value_or(Before{properties_.value, checked()});
    before_.reset();
    // Written directly because setValue can set the tick but not clear it. Change is raised only
    // if a part taken on the way had altered something.
    if (kept.value != properties_.value || kept.checked != checked()) {
        properties_.value = kept.value;
        properties_.checked = kept.checked;
        raise(onChange);
    }
    std::string message =
        "The date " + typed + " cannot be taken here: " +
        (why.empty() ? "the dates run from " + vb::dateText(vb::DateOnly(firstDate())) + " to " +
                           vb::dateText(vb::DateOnly(lastDate()))
                     : why) +
        ".";
    if (kept.checked && kept.value != vb::Date{})
        message += " The box keeps " + vb::dateText(vb::DateOnly(kept.value)) + ".";
    // The message comes last, when the old date is back and its Change has been raised.
    MsgBox(message, vbExclamation);
}

bool DTPicker::leave() {
    // Moving to the same part only closes digits still open. If that refuses, the person has
    // already been told.
    if (!moveTo(part_)) return false;
    takeFields();
    // Still active means takeFields could not use the date. A bad month is named first, then a bad
    // day, as in "February 2015 has no day 31". For a date outside the bounds the reason stays
    // empty, and refuse() gives the range.
    if (entry_.active) {
        const Fields f = entry_.fields;
        std::string why;
        if (f.month < 1 || f.month > 12)
            why = "there is no month " + std::to_string(f.month);
        else if (f.year >= vb::Year(firstDate()) && f.year <= vb::Year(lastDate()) &&
                 (f.day < 1 || f.day > vb::daysInMonth(f.year, f.month)))
            why = vb::monthName(f.month, false) + " " + std::to_string(f.year) + " has no day " +
                  std::to_string(f.day);
        refuse(why);
        return false;
    }
    // The date is now settled, so later typing starts a new copy, from the first part.
    before_.reset();
    part_ = 0;
    return true;
}

}  // namespace tds::ui
