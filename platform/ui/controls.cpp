// The simple controls: text boxes, buttons, check and option buttons,
// frames, picture boxes, combo and list boxes, progress bars, date choosers,
// masked edit boxes, rich text boxes and timers.
#include "platform/ui/controls.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/ui/form.h"

namespace tds::ui {

namespace {

// Holds the state and behaviour of the simple controls. Property setters check a value, store it
// in d_ and then raise the VB event, so a handler already sees the new state; an event with no
// handler is skipped. The user-side methods first check what a script asks for, then run inside
// userAction, move the focus and stop if it is refused. Text editing and item lists work through
// shared helpers that change the data and report the result, leaving it to the calling control to
// raise Change or Click.
template <class Fn, class... A>
void raise(const Fn& handler, A&&... args) {
    if (handler) handler(std::forward<A>(args)...);
}

// Returned, not thrown, so that the throw stands at the place where the bad value is found.
vb::VbError invalidPropertyValue() {
    return vb::VbError(kInvalidPropertyValue, "Invalid property value");
}
vb::VbError invalidArrayIndex() {
    return vb::VbError(kInvalidPropertyArrayIndex, "Invalid property array index");
}
vb::VbError invalidCall() {
    return vb::VbError(vb::kInvalidProcedureCall, "Invalid procedure call or argument");
}

// Counts bytes, so a two-byte UTF-8 character adds 2. The result is a signed int because callers
// subtract positions from it and compare with values that may be negative.
int size(const std::string& s) {
    return static_cast<int>(s.size());
}

// The parameter is unsigned because std::tolower is only defined for EOF and values that fit an
// unsigned char; a plain char above 0x7F could arrive negative.
int lowerChar(unsigned char c) {
    return std::tolower(c);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    // The sizes must be compared first: std::equal with three iterators reads b for as many bytes
    // as a has and would run past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return lowerChar(x) == lowerChar(y);
           });
}

// When one text is the beginning of the other, the shorter sorts first: "Ab" comes before "abc".
// Texts that differ only in case are neither less nor greater, so insertItem treats them as equal.
bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return lowerChar(x) < lowerChar(y); });
}

void requireAlignment(int v) {
    // A range test is enough because the three alignment constants are consecutive, with
    // vbLeftJustify the lowest and vbCenter the highest.
    if (v < vbLeftJustify || v > vbCenter) throw invalidPropertyValue();
}

// Typing: each ASCII character goes through KeyPress (the form's first when it
// previews keys); what is left is handed to `insert`. Characters beyond ASCII
// (a UTF-8 sequence) are inserted whole, without KeyPress.
void typeCharacters(Control& control, const std::string& text,
                    const std::function<void(const std::string&)>& insert) {
    Form* form = control.parentForm();
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            std::size_t end = i + 1;
            // UTF-8 continuation bytes have the form 10xxxxxx, which the mask 0xC0 picks out. For
            // the bytes C3 A9 the loop steps over A9, so both are inserted as one piece and a
            // character is not split.
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            insert(text.substr(i, end - i));
            i = end;
            continue;
        }
        int ascii = byte;
        // The form comes before the control, and a code of 0 after its handler keeps the control's
        // own KeyPress from running.
        if (form && form->KeyPreview() && form->onKeyPress) form->onKeyPress(ascii);
        if (ascii != 0 && control.onKeyPress) control.onKeyPress(ascii);
        // Tested after both handlers, since the code decides what is inserted: 0 drops the
        // character, and a code outside 1 to 127 is not inserted as a single byte either.
        if (ascii > 0 && ascii < 0x80) insert(std::string(1, static_cast<char>(ascii)));
        ++i;
    }
}

// Text editing on a caret and selection. Each returns whether the text changed.
bool replaceSelection(TextBoxData& d, const std::string& with) {
    // Start and length are clamped to the present text, so positions left over from a longer text
    // cannot make replace throw. With 5 bytes, selStart 4 and selLength 3, one byte is replaced.
    int start = std::clamp(d.selStart, 0, size(d.text));
    int length = std::clamp(d.selLength, 0, size(d.text) - start);
    std::string before = d.text;
    d.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), with);
    // The caret ends up behind the inserted text with nothing selected, so the next piece typed
    // follows this one.
    d.selStart = start + size(with);
    d.selLength = 0;
    // Compares contents rather than assuming a change: replacing "ab" with "ab" returns false, and
    // the caller raises no Change.
    return d.text != before;
}

// The typing path into replaceSelection, and the place where Locked and MaxLength are enforced. It
// returns false both when the piece is refused and when the text stays equal.
bool typeInto(TextBoxData& d, const std::string& piece) {
    if (d.locked) return false;
    // The selected bytes are about to go, so they do not count. With 5 bytes, 2 selected and a
    // limit of 4, one more byte fits: 5 - 2 + 1 = 4. A piece that does not fit is refused whole,
    // not cut, and a limit of 0 means none.
    if (d.maxLength > 0 && size(d.text) - d.selLength + size(piece) > d.maxLength) return false;
    return replaceSelection(d, piece);
}

// Backspace, Delete and caret keys; true when the text changed.
bool editKey(TextBoxData& d, int keyCode, int keyAscii) {
    int length = size(d.text);
    d.selStart = std::clamp(d.selStart, 0, length);
    if (keyAscii == vbKeyBack || keyCode == vbKeyDelete) {
        if (d.locked) return false;
        // With nothing selected, a one-byte selection is made and then deleted like any other.
        // Backspace at caret 3 moves the caret to 2 and removes byte 2; Delete at caret 3 removes
        // byte 3. At the start or the end there is nothing to remove.
        if (d.selLength == 0) {
            if (keyAscii == vbKeyBack) {
                if (d.selStart == 0) return false;
                --d.selStart;
            } else if (d.selStart >= length) {
                return false;
            }
            d.selLength = 1;
        }
        return replaceSelection(d, "");
    }
    switch (keyCode) {
        case vbKeyLeft:
            d.selStart = std::max(0, d.selStart - 1);
            break;
        case vbKeyRight:
            d.selStart = std::min(length, d.selStart + 1);
            break;
        case vbKeyHome:
            d.selStart = 0;
            break;
        case vbKeyEnd:
            d.selStart = length;
            break;
        default:
            return false;
    }
    // A caret key drops the selection. The result is false although the caret moved, because
    // callers take true as the sign to raise Change.
    d.selLength = 0;
    return false;
}

// Item lists of combo and list boxes.
int insertItem(ListData& d, const std::string& item, int index) {
    int count = static_cast<int>(d.items.size());
    if (index > count || index < -1) throw invalidCall();
    int at = index;
    if (at < 0) {
        at = count;
        if (d.sorted) {
            // upper_bound finds the first item that sorts after the new one, so equal items keep
            // the order they were added in: "pear" added to "apple", "Pear", "plum" goes to index
            // 2. The search needs the list to be in order already; an explicit index skips it.
            auto it = std::upper_bound(d.items.begin(), d.items.end(), item,
                                       [](const std::string& text, const ListData::Item& existing) {
                                           return lessNoCase(text, existing.text);
                                       });
            at = static_cast<int>(it - d.items.begin());
        }
    }
    d.items.insert(d.items.begin() + at, ListData::Item{item, 0, false});
    d.newIndex = at;
    // Keeps the choice on the same item. With item 3 chosen, inserting at 1 or at 3 moves the
    // choice to 4, while inserting at 4 leaves it alone. With no choice, -1 is below every
    // position and stays.
    if (d.listIndex >= at) ++d.listIndex;
    return at;
}

// Removes an item; true when it was the chosen one.
bool eraseItem(ListData& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.items.size())) throw invalidCall();
    d.items.erase(d.items.begin() + index);
    // newIndex is reset once it points past the shortened list, so it cannot be used to reach an
    // item that is gone.
    if (d.newIndex >= static_cast<int>(d.items.size())) d.newIndex = -1;
    // Removing the chosen item leaves no choice, and no event is raised here. Removing one above
    // it shifts the choice down by one, so the same item stays chosen.
    if (d.listIndex == index) {
        d.listIndex = -1;
        return true;
    }
    if (d.listIndex > index) --d.listIndex;
    return false;
}

std::string itemText(const ListData& d, int index) {
    // Reading outside the list gives an empty text instead of an error. The Text properties rely
    // on this when listIndex is -1.
    if (index < 0 || index >= static_cast<int>(d.items.size())) return {};
    return d.items[static_cast<std::size_t>(index)].text;
}

// For writing, a bad index is error 381, unlike the lenient itemText. The reference points into
// the vector, so it must not be kept across an insertion or removal.
ListData::Item& itemAt(ListData& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.items.size())) throw invalidArrayIndex();
    return d.items[static_cast<std::size_t>(index)];
}

// Ignores the case of letters and returns the first match, so of several equal items only the
// topmost is found this way. The result is -1 when there is none.
int findItem(const ListData& d, const std::string& text) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        if (equalNoCase(d.items[i].text, text)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// ---- TextBox

TextBox::TextBox(Form* form, std::string name, int index)
    : StatefulControl(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void TextBox::Text(std::string v) {
    // The caret goes back to the start even when the same text is assigned; only Change depends on
    // a difference.
    d_.selStart = 0;
    d_.selLength = 0;
    if (v == d_.text) return;
    d_.text = std::move(v);
    raise(onChange);
}

void TextBox::MaxLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    // Only stored: text already longer is not cut, and assigning Text does not consult the limit.
    // It takes effect in typeInto.
    d_.maxLength = v;
}

void TextBox::Alignment(int v) {
    requireAlignment(v);
    d_.alignment = v;
}

void TextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    // Moving the caret drops the selection, so a caller who wants a range must set SelStart before
    // SelLength.
    d_.selLength = 0;
}

void TextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    // The selection is cut off at the end of the text: with "hello", selStart 3 and v 10, the
    // length becomes 2. The inner min keeps the difference from going below zero.
    d_.selLength = std::min(v, size(d_.text) - std::min(d_.selStart, size(d_.text)));
}

std::string TextBox::SelText() const {
    int start = std::clamp(d_.selStart, 0, size(d_.text));
    return d_.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(d_.selLength));
}

void TextBox::SelText(const std::string& v) {
    // Goes to replaceSelection directly, so Locked and MaxLength, which typeInto checks, do not
    // hold back code that assigns SelText.
    if (replaceSelection(d_, v)) raise(onChange);
}

void TextBox::insertTyped(char c) {
    if (typeInto(d_, std::string(1, c))) raise(onChange);
}

void TextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        // Each piece raises its own Change, so typing "abc" into an empty box with no handlers in
        // the way raises three, with "a", "ab" and "abc".
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(d_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::enterText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        d_.selStart = 0;
        // Selecting everything makes the first accepted piece replace the old text, as typing over
        // a selection does. If KeyPress swallows every character, the old text stays.
        d_.selLength = size(d_.text);
        // An empty text yields no keystrokes, so nothing would replace the selection; it is
        // deleted here instead. replaceSelection does not look at Locked, hence the test.
        if (text.empty()) {
            if (!d_.locked && replaceSelection(d_, "")) raise(onChange);
            return;
        }
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(d_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeyReturn && d_.multiLine) {
        // The line break goes in as one piece without passing through KeyPress. It counts as 2
        // bytes against MaxLength and is refused whole if only one is left.
        if (typeInto(d_, "\r\n")) raise(onChange);
        return;
    }
    if (editKey(d_, keyCode, keyAscii)) raise(onChange);
}

// ---- CommandButton

const std::string& CommandButton::Caption() const {
    return d_.caption;
}
void CommandButton::Caption(std::string v) {
    d_.caption = std::move(v);
}
// Finds the letter after the first single ampersand, in lower case, or 0 if there is none. In
// "Save && E&xit" the doubled ampersand is skipped as a literal one and the result is 'x'. The
// loop stops one short of the end, so an ampersand in last place marks nothing.
char CommandButton::accessKey() const {
    const std::string& c = d_.caption;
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
    return d_.isDefault;
}
void CommandButton::Default(bool v) {
    // Only one Default button per window.
    if (v && parentForm()) {
        for (Control* c : parentForm()->controls()) {
            // Writes the other buttons' flag directly, so they do not run this setter in turn.
            // Setting false skips the loop and may leave the window with no Default button.
            if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this) b->d_.isDefault = false;
        }
    }
    d_.isDefault = v;
}
bool CommandButton::Cancel() const {
    return d_.isCancel;
}
void CommandButton::Cancel(bool v) {
    // Cancel is kept unique in the window in the same way as Default.
    if (v && parentForm()) {
        for (Control* c : parentForm()->controls()) {
            if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this) b->d_.isCancel = false;
        }
    }
    d_.isCancel = v;
}
void CommandButton::Value(bool v) {
    // Nothing is stored: setting Value to True acts as a click, and setting False does nothing.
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
    return d_.caption;
}
void CheckBox::Caption(std::string v) {
    d_.caption = std::move(v);
}
int CheckBox::Value() const {
    return d_.value;
}
void CheckBox::Value(int v) {
    if (v < vbUnchecked || v > vbGrayed) throw invalidPropertyValue();
    // Click is raised by a change of value, whether it comes from code or the user; assigning the
    // present value is silent.
    if (v == d_.value) return;
    d_.value = v;
    raise(onClick);
}
int CheckBox::Alignment() const {
    return d_.alignment;
}
void CheckBox::Alignment(int v) {
    requireAlignment(v);
    d_.alignment = v;
}
void CheckBox::userClick() {
    // Any ticked or grayed state goes to unchecked, so a click never produces vbGrayed; only code
    // can set it.
    Value(d_.value == vbUnchecked ? vbChecked : vbUnchecked);
}
void CheckBox::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeySpace) userClick();
}

// ---- OptionButton

const std::string& OptionButton::Caption() const {
    return d_.caption;
}
void OptionButton::Caption(std::string v) {
    d_.caption = std::move(v);
}
bool OptionButton::Value() const {
    return d_.value;
}
void OptionButton::Value(bool v) {
    // Clearing a button raises no Click and chooses no other, so a group may be left with none
    // set.
    if (!v) {
        d_.value = false;
        return;
    }
    if (d_.value) return;
    if (parentForm()) {
        for (Control* c : parentForm()->controls()) {
            auto* other = dynamic_cast<OptionButton*>(c);
            // Buttons form a group when they share a Container. The others are cleared before this
            // one is set, so its Click handler sees exactly one chosen, and they get no event of
            // their own.
            if (other && other != this && other->Container() == Container())
                other->d_.value = false;
        }
    }
    d_.value = true;
    raise(onClick);
}
void OptionButton::userClick() {
    Value(true);
}

// ---- Frame, PictureBox

const std::string& Frame::Caption() const {
    return d_.caption;
}
void Frame::Caption(std::string v) {
    d_.caption = std::move(v);
}

int PictureBox::Align() const {
    return d_.align;
}
void PictureBox::Align(int v) {
    // Relies on the align constants running without gaps from vbAlignNone to vbAlignRight.
    if (v < vbAlignNone || v > vbAlignRight) throw invalidPropertyValue();
    d_.align = v;
}
int PictureBox::BorderStyle() const {
    return d_.borderStyle;
}
void PictureBox::BorderStyle(int v) {
    d_.borderStyle = v;
}
bool PictureBox::AutoRedraw() const {
    return d_.autoRedraw;
}
void PictureBox::AutoRedraw(bool v) {
    d_.autoRedraw = v;
}
const std::string& PictureBox::Picture() const {
    return d_.picture;
}
void PictureBox::Picture(std::string path) {
    d_.picture = std::move(path);
}
void PictureBox::Cls() {
    Refresh();
}

// ---- ComboBox

ComboBox::ComboBox(Form* form, std::string name, int index)
    : StatefulControl(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void ComboBox::Style(int v) {
    if (v < vbComboDropdown || v > vbComboDropdownList) throw invalidPropertyValue();
    style_ = v;
}

void ComboBox::AddItem(const std::string& item, int index) {
    insertItem(d_, item, index);
}

void ComboBox::RemoveItem(int index) {
    eraseItem(d_, index);
}

void ComboBox::Clear() {
    d_.items.clear();
    d_.listIndex = -1;
    d_.newIndex = -1;
    // Done after the items are gone, so the search in setText finds nothing and listIndex stays
    // -1. Change follows only if the edit part held text. A drop-down list has no text of its own
    // to clear.
    if (style_ != vbComboDropdownList) setText("");
}

std::string ComboBox::List(int index) const {
    return itemText(d_, index);
}
void ComboBox::List(int index, std::string text) {
    itemAt(d_, index).text = std::move(text);
}

void ComboBox::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidPropertyValue();
    if (v == d_.listIndex) return;
    d_.listIndex = v;
    // The editable styles keep their text apart from the list, so the chosen item is copied into
    // it, or the text emptied for -1. This raises Click but not Change.
    if (style_ != vbComboDropdownList) {
        d_.text = v >= 0 ? d_.items[static_cast<std::size_t>(v)].text : std::string();
        d_.selStart = 0;
        d_.selLength = 0;
    }
    raise(onClick);
}

long ComboBox::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) throw invalidArrayIndex();
    return d_.items[static_cast<std::size_t>(index)].itemData;
}
void ComboBox::ItemData(int index, long v) {
    itemAt(d_, index).itemData = v;
}

int ComboBox::findExact(const std::string& text) const {
    return findItem(d_, text);
}

std::string ComboBox::Text() const {
    if (style_ == vbComboDropdownList) return itemText(d_, d_.listIndex);
    return d_.text;
}

void ComboBox::setText(std::string v) {
    d_.selStart = 0;
    d_.selLength = 0;
    // The choice follows the text, even when the text is unchanged, since the list may have
    // changed since. Assigning "london" chooses an item "London", but the edit part keeps the
    // spelling given.
    d_.listIndex = findExact(v);
    if (v == d_.text) return;
    d_.text = std::move(v);
    raise(onChange);
}

void ComboBox::Text(std::string v) {
    if (style_ == vbComboDropdownList) {
        int index = findExact(v);
        // A drop-down list can only show one of its items, so assigning Text chooses the matching
        // one and any other text is an error. If that item is already chosen, ListIndex raises no
        // Click.
        if (index < 0) throw vb::VbError(kTextPropertyReadOnly, "'Text' property is read-only");
        ListIndex(index);
        return;
    }
    setText(std::move(v));
}

void ComboBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    d_.selLength = 0;
}

void ComboBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selLength = std::min(v, size(d_.text) - std::min(d_.selStart, size(d_.text)));
}

void ComboBox::userSelect(int index) {
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("combo box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("choose from", [this, index] {
        if (!parentForm()->moveFocus(this)) return;
        raise(onDropDown);
        // ListIndex is silent for the item already chosen, yet a user who picks it again still
        // clicks, so Click is raised here. The comparison comes after DropDown and so takes
        // account of a choice made by its handler.
        if (index == d_.listIndex) {
            raise(onClick);
        } else {
            ListIndex(index);
        }
    });
}

void ComboBox::userSelect(const std::string& itemText) {
    int index = findExact(itemText);
    // Matches as findExact does: without regard to case, and the first of several equal items.
    if (index < 0) throw ScriptError("combo box " + Name() + " has no item \"" + itemText + "\"");
    userSelect(index);
}

void ComboBox::typeText(const std::string& text) {
    if (style_ == vbComboDropdownList) {
        throw ScriptError("cannot type into " + Name() + ": it is a drop-down list");
    }
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (typeInto(d_, piece)) {
                // Updated before Change so that the handler sees text and choice agree. With an
                // item "Red", typing "red" into an empty box gives -1, -1 and then 0.
                d_.listIndex = findExact(d_.text);
                raise(onChange);
            }
        });
    });
}

void ComboBox::enterText(const std::string& text) {
    if (style_ == vbComboDropdownList) {
        throw ScriptError("cannot type into " + Name() + ": it is a drop-down list");
    }
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        d_.selStart = 0;
        d_.selLength = size(d_.text);
        // Covers the empty text, for which typeCharacters below has nothing to do.
        if (text.empty() && !d_.locked && replaceSelection(d_, "")) {
            d_.listIndex = findExact(d_.text);
            raise(onChange);
        }
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (typeInto(d_, piece)) {
                d_.listIndex = findExact(d_.text);
                raise(onChange);
            }
        });
    });
}

void ComboBox::userKey(int keyCode, int keyAscii, int shift) {
    if (style_ == vbComboDropdownList) {
        int target = d_.listIndex;
        // Stops at the last item, where target equals listIndex and no Click follows. From no
        // choice, Down goes to item 0; in an empty list it stays at -1.
        if (keyCode == vbKeyDown) target = std::min(ListCount() - 1, target + 1);
        if (keyCode == vbKeyUp) target = std::max(0, target - 1);
        if (target != d_.listIndex && target >= 0) ListIndex(target);
        return;
    }
    // Caret movement returns false, so it neither searches the list again nor raises Change.
    if (editKey(d_, keyCode, keyAscii)) {
        d_.listIndex = findExact(d_.text);
        raise(onChange);
    }
}

// ---- ListBox

void ListBox::requireIndex(int index) const {
    if (index < 0 || index >= ListCount()) throw invalidArrayIndex();
}

void ListBox::AddItem(const std::string& item, int index) {
    insertItem(d_, item, index);
}
void ListBox::RemoveItem(int index) {
    eraseItem(d_, index);
}
void ListBox::Clear() {
    // Emptying the list drops the choice without a Click.
    d_.items.clear();
    d_.listIndex = -1;
    d_.newIndex = -1;
}
std::string ListBox::List(int index) const {
    return itemText(d_, index);
}
void ListBox::List(int index, std::string text) {
    itemAt(d_, index).text = std::move(text);
}

void ListBox::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidPropertyValue();
    if (v == d_.listIndex) return;
    d_.listIndex = v;
    // In a plain single-choice list the selected flags mirror listIndex: choosing 2 sets the flag
    // of item 2 and clears the rest, and -1 clears them all. With multiSelect or check boxes the
    // flags are independent and moving listIndex must not touch them.
    if (d_.multiSelect == 0 && d_.style == 0) {
        for (std::size_t i = 0; i < d_.items.size(); ++i)
            d_.items[i].selected = static_cast<int>(i) == v;
    }
    raise(onClick);
}

long ListBox::ItemData(int index) const {
    requireIndex(index);
    return d_.items[static_cast<std::size_t>(index)].itemData;
}
void ListBox::ItemData(int index, long v) {
    itemAt(d_, index).itemData = v;
}
std::string ListBox::Text() const {
    return itemText(d_, d_.listIndex);
}

bool ListBox::Selected(int index) const {
    requireIndex(index);
    return d_.items[static_cast<std::size_t>(index)].selected;
}

void ListBox::Selected(int index, bool v) {
    requireIndex(index);
    // A single-choice list routes selection through ListIndex, which keeps flag and choice
    // together and raises Click. Deselecting counts only for the chosen item and is silent.
    if (d_.multiSelect == 0 && d_.style == 0) {
        if (v) {
            ListIndex(index);
        } else if (d_.listIndex == index) {
            d_.items[static_cast<std::size_t>(index)].selected = false;
            d_.listIndex = -1;
        }
        return;
    }
    auto& item = d_.items[static_cast<std::size_t>(index)];
    // In the other modes only the flag changes and listIndex stays where it is. Click is raised
    // once per real change.
    if (item.selected == v) return;
    item.selected = v;
    raise(onClick);
}

int ListBox::SelCount() const {
    return static_cast<int>(std::count_if(d_.items.begin(), d_.items.end(),
                                          [](const ListData::Item& i) { return i.selected; }));
}

void ListBox::userSelect(int index) {
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("list box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("choose from", [this, index] {
        if (!parentForm()->moveFocus(this)) return;
        // A list with check boxes takes this path whatever its multiSelect: choosing a row moves
        // listIndex but leaves the ticks alone, which userCheck changes.
        if (d_.multiSelect == 0 || d_.style == 1) {
            if (index == d_.listIndex) {
                raise(onClick);
            } else {
                ListIndex(index);
            }
            return;
        }
        // Mode 2 replaces the whole selection with the clicked item; the remaining mode toggles
        // that item and keeps the others.
        if (d_.multiSelect == 2) {
            for (auto& item : d_.items) item.selected = false;
            d_.items[static_cast<std::size_t>(index)].selected = true;
        } else {
            auto& item = d_.items[static_cast<std::size_t>(index)];
            item.selected = !item.selected;
        }
        // Set directly, because ListIndex would raise a Click of its own and the one below would
        // be a second.
        d_.listIndex = index;
        raise(onClick);
    });
}

void ListBox::userCheck(int index, bool checked) {
    if (d_.style != 1) throw ScriptError("list box " + Name() + " has no check boxes");
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("list box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("tick an item of", [this, index, checked] {
        if (!parentForm()->moveFocus(this)) return;
        // The row becomes the current one even if its tick already has the wanted state; in that
        // case no event follows.
        d_.listIndex = index;
        auto& item = d_.items[static_cast<std::size_t>(index)];
        if (item.selected == checked) return;
        item.selected = checked;
        // The captured index is const inside this lambda, so a copy is passed that a handler
        // taking its argument by reference can bind to.
        int which = index;
        raise(onItemCheck, which);
        raise(onClick);
    });
}

// ---- ProgressBar

double ProgressBar::Max() const {
    return d_.max;
}
void ProgressBar::Max(double v) {
    d_.max = v;
}
double ProgressBar::Min() const {
    return d_.min;
}
void ProgressBar::Min(double v) {
    d_.min = v;
}
double ProgressBar::Value() const {
    return d_.value;
}
// Kept as given. Nothing here compares it with Min or Max, so the three can be set in any order.
void ProgressBar::Value(double v) {
    d_.value = v;
}

// ---- DTPicker

vb::Variant DTPicker::Value() const {
    // An unticked box reads as Null, while d_.value keeps the last date, which date() still
    // returns.
    if (d_.checkBox && !d_.checked) return vb::Variant(vb::null);
    return vb::Variant(d_.value);
}

void DTPicker::setValue(vb::Date v, bool ticked) {
    // Checked before anything is stored, so a refused date leaves the control as it was. Both
    // limits are themselves allowed, and a limit that was not set is not tested.
    if ((d_.minDate && v < *d_.minDate) || (d_.maxDate && v > *d_.maxDate))
        throw invalidPropertyValue();
    bool wasNull = d_.checkBox && !d_.checked;
    // Ticking counts as a change even when the date stays the same, since Value goes from Null to
    // a date.
    bool changed = v != d_.value || (wasNull && ticked);
    d_.value = v;
    if (ticked) d_.checked = true;
    if (changed) raise(onChange);
}

void DTPicker::Value(vb::Date v) {
    setValue(v, true);
}

void DTPicker::Value(vb::Null) {
    // Null stands for an unticked box, so it is an error without one. The date itself is kept, and
    // a second Null raises nothing.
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
    // Without a box the date counts as set. Ticking it here also means that a box shown again
    // later starts out ticked.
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
    // The date already held is not compared with the new limit; setValue and userPick apply it to
    // dates given afterwards.
    d_.minDate = v;
}
std::optional<vb::Date> DTPicker::MaxDate() const {
    return d_.maxDate;
}
void DTPicker::MaxDate(vb::Date v) {
    d_.maxDate = v;
}

void DTPicker::userPick(vb::Date v) {
    // The same limits as in setValue, tested first so that a script's bad pick is reported as a
    // ScriptError naming the control, before the focus moves.
    if ((d_.minDate && v < *d_.minDate) || (d_.maxDate && v > *d_.maxDate)) {
        throw ScriptError("date chooser " + Name() +
                          " offers no date outside its MinDate..MaxDate");
    }
    userAction("pick a date in", [this, v] {
        if (!parentForm()->moveFocus(this)) return;
        setValue(v, true);
        // CloseUp comes after any Change and is raised even when the picked date was already set.
        raise(onCloseUp);
    });
}

void DTPicker::userTick(bool ticked) {
    if (!d_.checkBox) throw ScriptError("date chooser " + Name() + " has no tick box");
    userAction("tick", [this, ticked] {
        if (!parentForm()->moveFocus(this)) return;
        if (d_.checked == ticked) return;
        d_.checked = ticked;
        raise(onChange);
    });
}

// ---- MaskEdBox

std::vector<MaskEdBox::Slot> MaskEdBox::slots() const {
    std::vector<Slot> result;
    int caseRule = 0;
    const std::string& m = d_.mask;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        switch (c) {
            case '>':
                // Makes no slot of its own; the rule applies to the places that follow until the
                // other sign replaces it.
                caseRule = 1;
                break;
            case '<':
                caseRule = 2;
                break;
            case '\\':
                // The character after the backslash is taken as a literal even if it would
                // otherwise be a mask sign. A backslash at the very end adds nothing.
                if (i + 1 < m.size()) result.push_back(Slot{0, m[++i], 0});
                break;
            case '#':
            case '9':
            case '?':
            case 'A':
            case 'a':
            case '&':
            case 'C':
                result.push_back(Slot{c, 0, caseRule});
                break;
            default:
                result.push_back(Slot{0, c, 0});
                break;
        }
    }
    return result;
}

bool MaskEdBox::accepts(const Slot& slot, char c) {
    // The character tests need a non-negative value, which a plain char above 0x7F may not be.
    auto u = static_cast<unsigned char>(c);
    switch (slot.kind) {
        case '#':
        case '9':
            return std::isdigit(u) != 0;
        case '?':
            return std::isalpha(u) != 0;
        case 'A':
        case 'a':
            return std::isalnum(u) != 0;
        case '&':
        case 'C':
            return u >= 32 && u < 127;
        default:
            return false;
    }
}

// Shows each place as the prompt character and each literal as itself: "##/##" with the prompt '_'
// gives "__/__".
std::string MaskEdBox::emptyText() const {
    std::string text;
    for (const Slot& s : slots()) text += s.kind ? PromptChar() : s.literal;
    return text;
}

void MaskEdBox::Mask(std::string v) {
    d_.mask = std::move(v);
    // A new mask discards what was entered, and removing the mask leaves an empty text. Change is
    // raised only if the displayed text differs.
    std::string empty = d_.mask.empty() ? std::string() : emptyText();
    d_.selStart = 0;
    if (empty == d_.text) return;
    d_.text = std::move(empty);
    raise(onChange);
}

void MaskEdBox::PromptChar(char c) {
    std::string text = d_.text;
    // The old prompt is read before it is overwritten, since it is what marks the places still
    // empty.
    char old = PromptChar();
    if (!d_.mask.empty()) {
        auto s = slots();
        for (std::size_t i = 0; i < s.size() && i < text.size(); ++i) {
            // Only empty places are redrawn. A literal that happens to equal the old prompt is
            // part of the mask and stays. No Change is raised.
            if (s[i].kind && text[i] == old) text[i] = c;
        }
    }
    d_.promptChar = std::string(1, c);
    d_.text = std::move(text);
}

void MaskEdBox::Text(std::string v) {
    if (!d_.mask.empty()) {
        auto s = slots();
        if (v.empty()) {
            v = emptyText();
        } else {
            // A masked text must be given in full, literals and prompts included. For "##/##" with
            // the prompt '_', "12/__" is accepted, while "12" is refused for its length. Checks
            // and case changes work on v, so a refusal leaves the present text untouched.
            if (v.size() != s.size()) throw invalidPropertyValue();
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (!s[i].kind) {
                    if (v[i] != s[i].literal) throw invalidPropertyValue();
                } else if (v[i] != PromptChar()) {
                    if (!accepts(s[i], v[i])) throw invalidPropertyValue();
                    auto u = static_cast<unsigned char>(v[i]);
                    if (s[i].caseRule == 1) v[i] = static_cast<char>(std::toupper(u));
                    if (s[i].caseRule == 2) v[i] = static_cast<char>(std::tolower(u));
                }
            }
        }
    }
    d_.selStart = 0;
    d_.selLength = 0;
    if (v == d_.text) return;
    d_.text = std::move(v);
    raise(onChange);
}

std::string MaskEdBox::ClipText() const {
    if (d_.mask.empty()) return d_.text;
    std::string clip;
    auto s = slots();
    for (std::size_t i = 0; i < s.size() && i < d_.text.size(); ++i) {
        // Leaves out literals and unfilled places: "12/3_" under the mask "##/##" gives "123".
        if (s[i].kind && d_.text[i] != PromptChar()) clip += d_.text[i];
    }
    return clip;
}

void MaskEdBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    d_.selLength = 0;
}

void MaskEdBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selLength = std::min(v, size(d_.text) - d_.selStart);
}

void MaskEdBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (d_.locked) return;
            if (d_.mask.empty()) {
                // Without a mask the control edits as a text box does, so its state is copied into
                // a TextBoxData for typeInto and copied back only when the text changed.
                TextBoxData edit;
                edit.text = d_.text;
                edit.maxLength = d_.maxLength;
                edit.selStart = d_.selStart;
                if (typeInto(edit, piece)) {
                    d_.text = edit.text;
                    d_.selStart = edit.selStart;
                    raise(onChange);
                }
                return;
            }
            // A multi-byte character cannot fill a place, as accepts allows only single ASCII
            // characters in the widest case.
            if (piece.size() != 1) return;
            char c = piece[0];
            auto s = slots();
            int at = std::clamp(d_.selStart, 0, static_cast<int>(s.size()));
            // Typing a literal at its own place steps over it.
            if (at < static_cast<int>(s.size()) && !s[static_cast<std::size_t>(at)].kind &&
                s[static_cast<std::size_t>(at)].literal == c) {
                // Typing "12/34" and typing "1234" into "##/##" thus give the same text: the slash
                // is either stepped over here or skipped by the loop below when 3 arrives.
                d_.selStart = at + 1;
                return;
            }
            while (at < static_cast<int>(s.size()) && !s[static_cast<std::size_t>(at)].kind) ++at;
            // All places from the caret on are used up, so the character is dropped.
            if (at >= static_cast<int>(s.size())) return;
            const Slot& slot = s[static_cast<std::size_t>(at)];
            if (!accepts(slot, c)) return;
            auto u = static_cast<unsigned char>(c);
            if (slot.caseRule == 1) c = static_cast<char>(std::toupper(u));
            if (slot.caseRule == 2) c = static_cast<char>(std::tolower(u));
            // The line below indexes the text by slot, which needs both to have the same length.
            if (d_.text.size() != s.size()) d_.text = emptyText();
            // The caret moves on even if the place already holds this character, so typing over an
            // equal text still advances. It is set before Change, so a handler sees the new
            // position.
            d_.selStart = at + 1;
            if (d_.text[static_cast<std::size_t>(at)] == c) return;
            d_.text[static_cast<std::size_t>(at)] = c;
            raise(onChange);
        });
    });
}

void MaskEdBox::enterText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        if (d_.locked) return;
        std::string empty = d_.mask.empty() ? std::string() : emptyText();
        d_.selStart = 0;
        if (d_.text != empty) {
            d_.text = empty;
            raise(onChange);
        }
    });
    // Runs as a separate user action after the clearing one, starting from the caret position 0
    // set there. Replacing a filled text therefore raises a Change for the emptying before those
    // for the characters.
    if (!text.empty()) typeText(text);
}

void MaskEdBox::userKey(int keyCode, int keyAscii, int shift) {
    if (d_.mask.empty()) {
        TextBoxData edit;
        edit.text = d_.text;
        edit.maxLength = d_.maxLength;
        // editKey refuses Backspace and Delete when locked but still moves the caret, so the caret
        // is copied back whether or not the text changed.
        edit.locked = d_.locked;
        edit.selStart = d_.selStart;
        bool changed = editKey(edit, keyCode, keyAscii);
        d_.text = edit.text;
        d_.selStart = edit.selStart;
        if (changed) raise(onChange);
        return;
    }
    auto s = slots();
    int count = static_cast<int>(s.size());
    int at = std::clamp(d_.selStart, 0, count);
    if (keyAscii == vbKeyBack || keyCode == vbKeyDelete) {
        if (d_.locked) return;
        int place = -1;
        if (keyAscii == vbKeyBack) {
            // Literals cannot be deleted, so Backspace looks left for the nearest place. In
            // "12/34" with the caret at 3 it passes the slash at 2 and blanks place 1, giving
            // "1_/34" with the caret at 1.
            for (int i = at - 1; i >= 0 && place < 0; --i) {
                if (s[static_cast<std::size_t>(i)].kind) place = i;
            }
            // Moved even if the place is already empty, so repeated Backspace keeps walking left.
            if (place >= 0) d_.selStart = place;
        } else {
            // Delete looks from the caret to the right and leaves the caret where it is: at 2 in
            // "12/34" it blanks the 3.
            for (int i = at; i < count && place < 0; ++i) {
                if (s[static_cast<std::size_t>(i)].kind) place = i;
            }
        }
        if (place < 0 || d_.text.size() != s.size()) return;
        if (d_.text[static_cast<std::size_t>(place)] == PromptChar()) return;
        // The place gets the prompt back instead of being removed, which keeps text and slots the
        // same length.
        d_.text[static_cast<std::size_t>(place)] = PromptChar();
        raise(onChange);
        return;
    }
    if (keyCode == vbKeyLeft) d_.selStart = std::max(0, at - 1);
    if (keyCode == vbKeyRight) d_.selStart = std::min(count, at + 1);
    if (keyCode == vbKeyHome) d_.selStart = 0;
    if (keyCode == vbKeyEnd) d_.selStart = count;
}

// ---- RichTextBox

const std::string& RichTextBox::Text() const {
    return d_.text;
}
const std::string& RichTextBox::TextRTF() const {
    return d_.rtf;
}
bool RichTextBox::Locked() const {
    return d_.locked;
}
void RichTextBox::Locked(bool v) {
    d_.locked = v;
}
int RichTextBox::SelStart() const {
    return d_.selStart;
}
void RichTextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    d_.selLength = 0;
}
int RichTextBox::SelLength() const {
    return d_.selLength;
}
void RichTextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selLength = std::min(v, size(d_.text) - std::min(d_.selStart, size(d_.text)));
}

// Replaces the plain text and its RTF together so that the two describe the same content. The
// comparison must come before the moves, and a difference in the RTF alone, such as formatting,
// also raises Change.
void RichTextBox::setBoth(std::string text, std::string rtf) {
    bool changed = text != d_.text || rtf != d_.rtf;
    d_.text = std::move(text);
    d_.rtf = std::move(rtf);
    d_.selStart = 0;
    d_.selLength = 0;
    if (changed) raise(onChange);
}

void RichTextBox::Text(std::string v) {
    // Made before v is moved away in the next line.
    std::string rtf = plainTextToRtf(v);
    setBoth(std::move(v), std::move(rtf));
}

void RichTextBox::TextRTF(std::string rtf) {
    // rfind with position 0 looks only at the very beginning, so the whole text is not searched.
    if (rtf.rfind("{\\rtf", 0) != 0) {
        // Not a document: taken as plain text, as the control does.
        Text(std::move(rtf));
        return;
    }
    std::string text = rtfToPlainText(rtf);
    setBoth(std::move(text), std::move(rtf));
}

void RichTextBox::LoadFile(const std::string& path, int fileType) {
    // Binary mode keeps line ends as they stand in the file. If it cannot be opened, the error
    // leaves the present content alone.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vb::VbError(vb::kPathFileAccessError, "Path/File access error");
    std::ostringstream content;
    content << in.rdbuf();
    // Type 1 loads the file as plain text even if it holds RTF. Any other type goes through
    // TextRTF, which falls back to plain text itself.
    if (fileType == 1) {
        Text(content.str());
    } else {
        TextRTF(content.str());
    }
}

// Searches from start without regard to case and selects the match, returning its position. In
// "Hello hello", looking for "HELLO" from 1 returns 6 and selects 5 bytes. When nothing is found
// the result is -1 and the selection stays as it was.
int RichTextBox::Find(const std::string& text, int start) {
    if (text.empty() || start < 0 || start >= size(d_.text)) return -1;
    auto it =
        std::search(d_.text.begin() + start, d_.text.end(), text.begin(), text.end(),
                    [](unsigned char x, unsigned char y) { return lowerChar(x) == lowerChar(y); });
    if (it == d_.text.end()) return -1;
    d_.selStart = static_cast<int>(it - d_.text.begin());
    d_.selLength = size(text);
    return d_.selStart;
}

void RichTextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (d_.locked) return;
            TextBoxData edit;
            edit.text = d_.text;
            edit.selStart = d_.selStart;
            edit.selLength = d_.selLength;
            if (!replaceSelection(edit, piece)) return;
            d_.text = edit.text;
            // The RTF is rebuilt from the whole plain text after each piece, before Change, so a
            // handler reads matching Text and TextRTF.
            d_.rtf = plainTextToRtf(d_.text);
            d_.selStart = edit.selStart;
            d_.selLength = 0;
            raise(onChange);
        });
    });
}

// ---- Timer

int Timer::Interval() const {
    return d_.interval;
}
void Timer::Interval(int milliseconds) {
    if (milliseconds < 0) throw invalidPropertyValue();
    d_.interval = milliseconds;
}
bool Timer::running() const {
    // All four conditions must hold; an interval of 0 stops the timer even while it is enabled.
    return parentForm() && parentForm()->Loaded() && Enabled() && d_.interval > 0;
}
// Nothing here measures time: one call is one tick, whatever the length of the interval. A timer
// that is not running refuses with a ScriptError instead of ticking.
void Timer::fire() {
    if (!running()) throw ScriptError("timer " + Name() + " is not running");
    Form::dispatch([this] { raise(onTimer); });
}

}  // namespace tds::ui
