#pragma once
// A list view in report view: column headers, keyed items with sub-items and
// check boxes, the selected item. Indexes of items and columns count from 1.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::ui {

class ListView;
namespace detail {
template <class View, class Item>
struct ItemActions;
}  // namespace detail

struct ColumnHeader {
    std::string key;
    std::string text;
    double width = 1440;
    int alignment = vbLeftJustify;
    int index = 0;  // from 1
};

class ListItem {
  public:
    int Index() const { return index_; }
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(std::string v) { text_ = std::move(v); }
    // Sub-item i (1 = second column); "" when never set.
    std::string SubItems(int i) const;
    void SubItems(int i, std::string v);  // error 380 unless 1 <= i
    // Ticking in code raises no ItemCheck.
    bool Checked() const { return checked_; }
    void Checked(bool v) { checked_ = v; }
    bool Selected() const;
    void Selected(bool v);  // true makes it the SelectedItem
    const std::string& Tag() const { return tag_; }
    void Tag(std::string v) { tag_ = std::move(v); }
    long ForeColor() const { return foreColor_; }
    void ForeColor(long v) { foreColor_ = v; }
    bool Bold() const { return bold_; }
    void Bold(bool v) { bold_ = v; }
    // Scrolls the list so that the item shows.
    void EnsureVisible();

  private:
    friend class ListView;
    friend struct detail::ItemActions<ListView, ListItem>;
    ListView* owner_ = nullptr;
    int index_ = 0;
    std::string key_;
    std::string text_;
    std::vector<std::string> subItems_;
    bool checked_ = false;
    std::string tag_;
    long foreColor_ = vbWindowText;
    bool bold_ = false;
};

class ListView : public Control {
  public:
    ListView(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "ListView"; }

    // Columns.
    ColumnHeader& addColumn(std::string key, std::string text, double width = 1440,
                            int alignment = vbLeftJustify);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    ColumnHeader& column(int index);  // from 1; error 35600 out of range
    void clearColumns();

    // Items (VB ListItems.Add / Item / Remove / Clear / Count). A key that is
    // already used fails with error 35602 "Key is not unique in collection";
    // index -1 adds at the end.
    ListItem& addItem(std::string key, std::string text, int index = -1);
    ListItem& addItem(std::string text) { return addItem("", std::move(text)); }
    int count() const { return static_cast<int>(items_.size()); }
    ListItem& item(int index);               // from 1; error 35600 out of range
    ListItem& item(const std::string& key);  // error 35601 when no item has the key
    ListItem* findKey(const std::string& key);
    void remove(int index);
    void remove(const std::string& key);
    void clear();

    // The selected item, nullptr for none (VB: Nothing).
    ListItem* SelectedItem() const { return selected_; }
    void SelectedItem(ListItem* item);
    bool Checkboxes() const { return properties_.checkboxes; }
    void Checkboxes(bool v) { properties_.checkboxes = v; }
    bool FullRowSelect() const { return properties_.fullRowSelect; }
    void FullRowSelect(bool v) { properties_.fullRowSelect = v; }
    bool GridLines() const { return properties_.gridLines; }
    void GridLines(bool v) { properties_.gridLines = v; }
    bool MultiSelect() const { return properties_.multiSelect; }
    void MultiSelect(bool v) { properties_.multiSelect = v; }
    bool HideSelection() const { return properties_.hideSelection; }
    void HideSelection(bool v) { properties_.hideSelection = v; }
    int View() const { return properties_.view; }
    void View(int v) { properties_.view = v; }
    // Sorting by a column (0 the item text, i the sub-item i), ascending
    // (SortOrder 0) or descending (1), letter case ignored; applied when
    // Sorted is set and on every later Add.
    bool Sorted() const { return properties_.sorted; }
    void Sorted(bool v);
    int SortKey() const { return properties_.sortKey; }
    void SortKey(int v);
    int SortOrder() const { return properties_.sortOrder; }
    void SortOrder(int v);
    // Row stripes: odd rows (1, 3, ...) drawn in this colour, even rows in the
    // list's own; -1 for none. The stripes stay when the list is refilled.
    long StripeColor() const { return properties_.stripeColor; }
    void StripeColor(long v) { properties_.stripeColor = v; }
    // Column headers drawn as buttons (true, a new list's look) or flat.
    bool HeaderButtons() const { return properties_.headerButtons; }
    void HeaderButtons(bool v) { properties_.headerButtons = v; }
    // The item last scrolled into view, nullptr for none.
    ListItem* visibleItem() const { return visibleItem_; }

    std::function<void(ListItem& item)> onItemCheck;  // a person's tick only
    std::function<void(ListItem& item)> onItemClick;
    std::function<void(ColumnHeader& column)> onColumnClick;

    // A person clicks an item (it becomes selected; ItemClick, then Click).
    void userSelect(ListItem& item);
    // A person moves the highlight onto an item with the keys (an arrow,
    // Home, End, a page): it becomes selected and ItemClick fires, as a
    // Windows list reports it; Space then ticks that item.
    void userMoveTo(ListItem& item);
    // A person double-clicks an item.
    void userDblClick(ListItem& item);
    // A person ticks or unticks an item's box (ItemCheck fires).
    void userCheck(ListItem& item, bool checked);
    void userColumnClick(int columnIndex);

    void saveDesign() override;
    void restoreDesign() override;

  private:
    struct Data {
        bool checkboxes = false;
        bool fullRowSelect = false;
        bool gridLines = false;
        bool multiSelect = false;
        bool hideSelection = true;
        int view = 3;  // lvwReport
        bool sorted = false;
        int sortKey = 0;
        int sortOrder = 0;
        long stripeColor = -1;
        bool headerButtons = true;
    };
    void renumber();
    void sortItems();
    ListItem& requireOwn(ListItem& item);
    friend class ListItem;
    friend struct detail::ItemActions<ListView, ListItem>;
    Data properties_, designed_;
    std::vector<ColumnHeader> columns_, designedColumns_;
    std::vector<std::unique_ptr<ListItem>> items_;
    ListItem* selected_ = nullptr;
    ListItem* visibleItem_ = nullptr;
};

}  // namespace tds::ui
