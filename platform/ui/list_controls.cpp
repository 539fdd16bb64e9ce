// Combo boxes and list boxes: their item lists, the choice and the ticks.
#include "platform/ui/list_controls.h"

#include <algorithm>

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/text_editing.h"

namespace tds::ui {

using namespace detail;

namespace {

// Item lists of combo and list boxes.
int insertItem(ListData& d, const std::string& item, int index) {
    int count = static_cast<int>(d.items.size());
    // An index equal to the count appends. The value -1 leaves the place to the list: the end, or
    // the sorted position when the list is sorted.
    if (index > count || index < -1) throw invalidCall();
    int at = index;
    if (at < 0) {
        at = count;
        if (d.sorted) {
            // The search needs the items to be in case-blind order already. It lands after equal
            // texts, so adding "b" to a, B, c gives position 2 and equal items keep the order they
            // were added in.
            auto it = std::upper_bound(d.items.begin(), d.items.end(), item,
                                       [](const std::string& text, const ListData::Item& existing) {
                                           return lessNoCase(text, existing.text);
                                       });
            at = static_cast<int>(it - d.items.begin());
        }
    }
    d.items.insert(d.items.begin() + at, ListData::Item{item, 0, false});
    d.newIndex = at;
    // Keeps the choice on the same item. With item 2 chosen, inserting at 1 moves the choice to 3,
    // while inserting at 3 leaves it at 2. No choice (-1) is below any position and stays.
    if (d.listIndex >= at) ++d.listIndex;
    return at;
}

// Removes an item; true when it was the chosen one.
bool eraseItem(ListData& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.items.size())) throw invalidCall();
    d.items.erase(d.items.begin() + index);
    if (d.newIndex >= static_cast<int>(d.items.size())) d.newIndex = -1;
    // Removing the chosen item leaves no choice rather than passing it to a neighbour. Removing an
    // earlier one shifts the choice down: with 3 chosen, erasing 1 gives 2. No event is raised
    // here.
    if (d.listIndex == index) {
        d.listIndex = -1;
        return true;
    }
    if (d.listIndex > index) --d.listIndex;
    return false;
}

// Reading outside the list gives an empty text instead of an error, so callers can pass a list
// index of -1 (no choice) directly. Changes go through itemAt, which throws.
std::string itemText(const ListData& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.items.size())) return {};
    return d.items[static_cast<std::size_t>(index)].text;
}

ListData::Item& itemAt(ListData& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.items.size())) throw invalidArrayIndex();
    return d.items[static_cast<std::size_t>(index)];
}

// Letter case is ignored and the first of several equal texts wins. The result for no match, -1,
// is also the list index for no choice, so callers store it unchecked.
int findItem(const ListData& d, const std::string& text) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        if (equalNoCase(d.items[i].text, text)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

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
    insertItem(properties_, item, index);
}

void ComboBox::RemoveItem(int index) {
    eraseItem(properties_, index);
}

void ComboBox::Clear() {
    properties_.items.clear();
    properties_.listIndex = -1;
    properties_.newIndex = -1;
    // The items must be gone before this call, because setText looks its text up in the list
    // again. It raises Change if there was text to blank. A drop-down list has no text of its own
    // to clear.
    if (style_ != vbComboDropdownList) setText("");
}

std::string ComboBox::List(int index) const {
    return itemText(properties_, index);
}
void ComboBox::List(int index, std::string text) {
    // Replaces the text in place: a sorted list is not reordered, and the edit text of the combo
    // box is not touched.
    itemAt(properties_, index).text = std::move(text);
}

void ComboBox::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidPropertyValue();
    // Choosing the current item again from code raises nothing; userSelect, for a person's choice,
    // raises Click itself in that case.
    if (v == properties_.listIndex) return;
    properties_.listIndex = v;
    // Styles with an edit part hold their own copy of the chosen text, refreshed here with the
    // caret at the start. This raises Click but not Change.
    if (style_ != vbComboDropdownList) {
        properties_.text =
            v >= 0 ? properties_.items[static_cast<std::size_t>(v)].text : std::string();
        properties_.selStart = 0;
        properties_.selLength = 0;
    }
    raise(onClick);
}

long ComboBox::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) throw invalidArrayIndex();
    return properties_.items[static_cast<std::size_t>(index)].itemData;
}
void ComboBox::ItemData(int index, long v) {
    itemAt(properties_, index).itemData = v;
}

int ComboBox::findExact(const std::string& text) const {
    return findItem(properties_, text);
}

// A drop-down list derives its text from the current choice, so it follows a renamed or removed
// item; the other styles return what was typed or assigned.
std::string ComboBox::Text() const {
    if (style_ == vbComboDropdownList) return itemText(properties_, properties_.listIndex);
    return properties_.text;
}

void ComboBox::setText(std::string v) {
    properties_.selStart = 0;
    properties_.selLength = 0;
    // Looked up even when the text stays the same, since the items may have changed since the last
    // lookup. The choice follows the text without a Click.
    properties_.listIndex = findExact(v);
    if (v == properties_.text) return;
    properties_.text = std::move(v);
    raise(onChange);
}

void ComboBox::Text(std::string v) {
    if (style_ == vbComboDropdownList) {
        // For a drop-down list, assigning a text means choosing the item that matches it, with a
        // Click if the choice changes. A text that matches no item is an error.
        int index = findExact(v);
        if (index < 0) throw vb::VbError(kTextPropertyReadOnly, "'Text' property is read-only");
        ListIndex(index);
        return;
    }
    setText(std::move(v));
}

void ComboBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    properties_.selStart = std::min(v, textLength(properties_.text));
    properties_.selLength = 0;
}

void ComboBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    properties_.selLength =
        std::min(v, textLength(properties_.text) -
                        std::min(properties_.selStart, textLength(properties_.text)));
}

void ComboBox::userSelect(int index) {
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("combo box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("choose from", [this, index] {
        // If the focus cannot move here, the choice is dropped without any event. The other
        // actions of a person below do the same.
        if (!parentForm()->moveFocus(this)) return;
        raise(onDropDown);
        if (index == properties_.listIndex) {
            raise(onClick);
        } else {
            ListIndex(index);
        }
    });
}

void ComboBox::userSelect(const std::string& itemText) {
    // The parameter hides the helper function itemText inside this method.
    int index = findExact(itemText);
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
            if (typeInto(properties_, piece)) {
                // The choice follows the text after each accepted piece: it is the matching item
                // once the whole text equals one, and -1 otherwise. Only Change is raised, not
                // Click.
                properties_.listIndex = findExact(properties_.text);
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
        // Selecting the whole old text makes the first typed piece replace it.
        properties_.selStart = 0;
        properties_.selLength = textLength(properties_.text);
        // An empty text has no piece to overwrite the selection, so the old content is removed
        // here. A locked box keeps its text and raises no Change.
        if (text.empty() && !properties_.locked && replaceSelection(properties_, "")) {
            properties_.listIndex = findExact(properties_.text);
            raise(onChange);
        }
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (typeInto(properties_, piece)) {
                properties_.listIndex = findExact(properties_.text);
                raise(onChange);
            }
        });
    });
}

void ComboBox::userKey(int keyCode, int keyAscii, int shift) {
    if (style_ == vbComboDropdownList) {
        // Arrow keys move the choice by one and stop at the ends: with three items, Down on item 2
        // gives min(2, 3) = 2, so nothing is raised. With no choice yet, Down goes from -1 to item
        // 0. Other keys leave the choice alone.
        int target = properties_.listIndex;
        if (keyCode == vbKeyDown) target = std::min(ListCount() - 1, target + 1);
        if (keyCode == vbKeyUp) target = std::max(0, target - 1);
        if (target != properties_.listIndex && target >= 0) ListIndex(target);
        return;
    }
    if (editKey(properties_, keyCode, keyAscii)) {
        properties_.listIndex = findExact(properties_.text);
        raise(onChange);
    }
}

// ---- ListBox

void ListBox::requireIndex(int index) const {
    // Stricter than reading List or Text: -1 is refused here too.
    if (index < 0 || index >= ListCount()) throw invalidArrayIndex();
}

void ListBox::AddItem(const std::string& item, int index) {
    insertItem(properties_, item, index);
}
void ListBox::RemoveItem(int index) {
    eraseItem(properties_, index);
}
void ListBox::Clear() {
    // Selection marks and item data live in the items and vanish with them. Unlike a combo box,
    // nothing is raised.
    properties_.items.clear();
    properties_.listIndex = -1;
    properties_.newIndex = -1;
}
std::string ListBox::List(int index) const {
    return itemText(properties_, index);
}
void ListBox::List(int index, std::string text) {
    itemAt(properties_, index).text = std::move(text);
}

void ListBox::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidPropertyValue();
    if (v == properties_.listIndex) return;
    properties_.listIndex = v;
    // In a plain single-choice list the selected marks mirror the list index, so choosing item 1
    // of three gives false, true, false, and -1 clears them all. With multiple selection or check
    // boxes the marks are independent and stay as they are.
    if (properties_.multiSelect == 0 && properties_.style == 0) {
        for (std::size_t i = 0; i < properties_.items.size(); ++i)
            properties_.items[i].selected = static_cast<int>(i) == v;
    }
    raise(onClick);
}

long ListBox::ItemData(int index) const {
    requireIndex(index);
    return properties_.items[static_cast<std::size_t>(index)].itemData;
}
void ListBox::ItemData(int index, long v) {
    itemAt(properties_, index).itemData = v;
}
std::string ListBox::Text() const {
    return itemText(properties_, properties_.listIndex);
}

bool ListBox::Selected(int index) const {
    requireIndex(index);
    return properties_.items[static_cast<std::size_t>(index)].selected;
}

void ListBox::Selected(int index, bool v) {
    requireIndex(index);
    // In a plain list, selecting an item means choosing it, through ListIndex and its Click.
    // Deselecting the current item clears the choice without an event, and deselecting another
    // item does nothing.
    if (properties_.multiSelect == 0 && properties_.style == 0) {
        if (v) {
            ListIndex(index);
        } else if (properties_.listIndex == index) {
            properties_.items[static_cast<std::size_t>(index)].selected = false;
            properties_.listIndex = -1;
        }
        return;
    }
    auto& item = properties_.items[static_cast<std::size_t>(index)];
    // With multiple selection or check boxes only this item's mark changes. The list index stays
    // put, and Click is raised only for a real change.
    if (item.selected == v) return;
    item.selected = v;
    raise(onClick);
}

int ListBox::SelCount() const {
    // In a list with check boxes this counts the ticked items, whatever the list index is.
    return static_cast<int>(std::count_if(properties_.items.begin(), properties_.items.end(),
                                          [](const ListData::Item& i) { return i.selected; }));
}

void ListBox::userSelect(int index) {
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("list box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("choose from", [this, index] {
        if (!parentForm()->moveFocus(this)) return;
        // A list with check boxes takes this path even when multiSelect is set: choosing an item
        // moves the list index and leaves the ticks to userCheck.
        if (properties_.multiSelect == 0 || properties_.style == 1) {
            if (index == properties_.listIndex) {
                raise(onClick);
            } else {
                ListIndex(index);
            }
            return;
        }
        // Mode 2 keeps just the chosen item, while the other mode toggles it. With items 0 and 2
        // selected, choosing 2 leaves only 2 in the first case and only 0 in the second.
        if (properties_.multiSelect == 2) {
            for (auto& item : properties_.items) item.selected = false;
            properties_.items[static_cast<std::size_t>(index)].selected = true;
        } else {
            auto& item = properties_.items[static_cast<std::size_t>(index)];
            item.selected = !item.selected;
        }
        // Set directly, because going through ListIndex would raise a second Click.
        properties_.listIndex = index;
        raise(onClick);
    });
}

void ListBox::userCheck(int index, bool checked) {
    if (properties_.style != 1) throw ScriptError("list box " + Name() + " has no check boxes");
    if (index < 0 || index >= ListCount()) {
        throw ScriptError("list box " + Name() + " has no item " + std::to_string(index));
    }
    userAction("tick an item of", [this, index, checked] {
        if (!parentForm()->moveFocus(this)) return;
        // The tick also makes this the current item, even if the box already has the wanted state;
        // in that case the index moves without any event.
        properties_.listIndex = index;
        auto& item = properties_.items[static_cast<std::size_t>(index)];
        if (item.selected == checked) return;
        item.selected = checked;
        // The captured index is const inside this lambda, so the event gets a variable of its own.
        // The tick is stored before the handlers run, ItemCheck first and then Click. Do not use
        // the item reference after them: a handler that adds or removes items can invalidate it.
        int which = index;
        raise(onItemCheck, which);
        raise(onClick);
    });
}

}  // namespace tds::ui
