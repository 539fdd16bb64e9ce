#pragma once
// Combo boxes and list boxes, and the item list they share. See control.h for
// the conventions every control follows.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/text_box.h"

namespace tds::ui {

struct ListData {
    struct Item {
        std::string text;
        long itemData = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    int listIndex = -1;
    int newIndex = -1;
    bool sorted = false;
};

// The item list shared by combo boxes and list boxes (VB's AddItem, List,
// ListCount, ListIndex, ItemData, NewIndex, Sorted).
template <class Extra>
struct ListControlData : ListData, Extra {};

class ComboBox : public StatefulControl<ListControlData<TextBoxData>> {
  public:
    enum Style : int { vbComboDropdown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };
    ComboBox(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "ComboBox"; }

    int Style() const { return style_; }
    void Style(int v);  // a design-time choice
    // Adds an item at `index` (-1: at the end, or in order when Sorted).
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);  // error 5 when out of range
    void Clear();
    std::string List(int index) const;  // "" out of range, as VB reads it
    void List(int index, std::string text);
    int ListCount() const { return static_cast<int>(properties_.items.size()); }
    int ListIndex() const { return properties_.listIndex; }
    // -1..ListCount-1 (else error 380); fires Click when it changes.
    void ListIndex(int v);
    long ItemData(int index) const;  // error 381 out of range
    void ItemData(int index, long v);
    int NewIndex() const { return properties_.newIndex; }
    bool Sorted() const { return properties_.sorted; }
    void Sorted(bool v) { properties_.sorted = v; }
    bool Locked() const { return properties_.locked; }
    void Locked(bool v) { properties_.locked = v; }
    int MaxLength() const { return properties_.maxLength; }
    void MaxLength(int v) { properties_.maxLength = v; }
    // The drop-down list's Text is its chosen item; setting it chooses the
    // item of that text (letter case ignored) or fails with error 383. The
    // editable styles take any text (Change fires) and choose the item that
    // matches it, if any.
    std::string Text() const;
    void Text(std::string v);
    int SelStart() const { return properties_.selStart; }
    void SelStart(int v);
    int SelLength() const { return properties_.selLength; }
    void SelLength(int v);

    std::function<void()> onChange;
    std::function<void()> onDropDown;

    // A person opens the list and chooses an item (by index or by its text).
    void userSelect(int index);
    void userSelect(const std::string& itemText);
    // A person types into the editable part (error for the drop-down list).
    void typeText(const std::string& text);
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    int findExact(const std::string& text) const;
    void setText(std::string v);
    int style_ = vbComboDropdown;
};

struct ListBoxExtra {
    int multiSelect = 0;  // 0 none, 1 simple, 2 extended
    int style = 0;        // 0 standard, 1 check boxes
};

class ListBox : public StatefulControl<ListControlData<ListBoxExtra>> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "ListBox"; }

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    std::string List(int index) const;
    void List(int index, std::string text);
    int ListCount() const { return static_cast<int>(properties_.items.size()); }
    int ListIndex() const { return properties_.listIndex; }
    // Fires Click when it changes; without multi-select it also selects the item.
    void ListIndex(int v);
    long ItemData(int index) const;
    void ItemData(int index, long v);
    int NewIndex() const { return properties_.newIndex; }
    bool Sorted() const { return properties_.sorted; }
    void Sorted(bool v) { properties_.sorted = v; }
    std::string Text() const;  // the item at ListIndex
    int MultiSelect() const { return properties_.multiSelect; }
    void MultiSelect(int v) { properties_.multiSelect = v; }
    // 1: every item has a check box; Selected tells which are ticked.
    int Style() const { return properties_.style; }
    void Style(int v) { properties_.style = v; }
    bool Selected(int index) const;  // error 381 out of range
    // Sets one item's selection in code: Click fires, ItemCheck never does.
    void Selected(int index, bool v);
    int SelCount() const;

    // Fired only when a person ticks or unticks an item's check box.
    std::function<void(int& item)> onItemCheck;

    // A person clicks an item (toggles it in a multi-select list).
    void userSelect(int index);
    // A person ticks or unticks an item's check box (Style 1).
    void userCheck(int index, bool checked);

  private:
    void requireIndex(int index) const;
};

}  // namespace tds::ui
