// The list view: columns, keyed items, checks and the selected item.
#include "platform/ui/list_view.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/form.h"
#include "platform/ui/item_actions.h"

namespace tds::ui {

namespace {

// Keeps the list view's columns and rows, with one pointer for the selected row and one for the
// row last scrolled into view. The list owns its rows and each row points back to its list, so a
// row asks the list whether it is selected. Every insertion, removal or sort ends by renumbering,
// which keeps each row's Index equal to its position from 1. Changes made in code raise no events
// here; the user calls do, once the row or column is known to belong to this list. Saving the
// design covers properties and columns but not rows.
vb::VbError indexOutOfBounds() {
    return vb::VbError(35600, "Index out of bounds");
}

// Compares byte by byte in lower case. The lambda takes unsigned char because std::tolower is
// undefined for negative values other than EOF.
bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

}  // namespace

std::string ListItem::SubItems(int i) const {
    if (i < 1) throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    auto at = static_cast<std::size_t>(i - 1);
    return at < subItems_.size() ? subItems_[at] : std::string();
}

void ListItem::SubItems(int i, std::string v) {
    if (i < 1) throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    auto at = static_cast<std::size_t>(i - 1);
    // Grows only as far as needed, filling gaps with empty strings: setting sub-item 3 on a new
    // row stores "", "" and the value.
    if (subItems_.size() <= at) subItems_.resize(at + 1);
    subItems_[at] = std::move(v);
}

bool ListItem::Selected() const {
    return owner_ && owner_->SelectedItem() == this;
}

void ListItem::Selected(bool v) {
    if (!owner_) return;
    if (v) {
        owner_->selected_ = this;
    } else if (owner_->selected_ == this) {
        owner_->selected_ = nullptr;
    }
}

void ListItem::EnsureVisible() {
    if (owner_) owner_->visibleItem_ = this;
}

ListView::ListView(Form* form, std::string name, int index)
    : Control(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

// The returned reference points into a vector, so adding another column can invalidate it. Columns
// with an empty key are not compared, so several may lack one.
ColumnHeader& ListView::addColumn(std::string key, std::string text, double width, int alignment) {
    if (!key.empty()) {
        for (const auto& c : columns_) {
            if (c.key == key) throw vb::VbError(kKeyNotUnique, "Key is not unique in collection");
        }
    }
    columns_.push_back(ColumnHeader{std::move(key), std::move(text), width, alignment,
                                    static_cast<int>(columns_.size()) + 1});
    return columns_.back();
}

ColumnHeader& ListView::column(int index) {
    if (index < 1 || index > columnCount()) throw indexOutOfBounds();
    return columns_[static_cast<std::size_t>(index - 1)];
}

void ListView::clearColumns() {
    columns_.clear();
}

ListItem* ListView::findKey(const std::string& key) {
    // An empty key never matches, which lets addItem accept many rows without keys.
    if (key.empty()) return nullptr;
    for (auto& item : items_) {
        if (item->key_ == key) return item.get();
    }
    return nullptr;
}

ListItem& ListView::addItem(std::string key, std::string text, int index) {
    if (findKey(key)) throw vb::VbError(kKeyNotUnique, "Key is not unique in collection");
    // Both checks come before any change, so a refused call leaves the list as it was. With 3
    // rows, index 4 appends and 5 fails.
    if (index != -1 && (index < 1 || index > count() + 1)) throw indexOutOfBounds();
    auto item = std::make_unique<ListItem>();
    item->owner_ = this;
    item->key_ = std::move(key);
    item->text_ = std::move(text);
    // Taken before the pointer is moved into the vector. The row itself stays where it is on the
    // heap, so the reference survives later insertions and sorts.
    ListItem& added = *item;
    auto at = index == -1 ? items_.end() : items_.begin() + (index - 1);
    items_.insert(at, std::move(item));
    // A sorted list overrides the requested index; sortItems renumbers by itself.
    if (properties_.sorted) {
        sortItems();
    } else {
        renumber();
    }
    return added;
}

ListItem& ListView::item(int index) {
    if (index < 1 || index > count()) throw indexOutOfBounds();
    return *items_[static_cast<std::size_t>(index - 1)];
}

ListItem& ListView::item(const std::string& key) {
    ListItem* found = findKey(key);
    if (!found) throw vb::VbError(kElementNotFound, "Element not found");
    return *found;
}

void ListView::remove(int index) {
    ListItem& doomed = item(index);
    // Both pointers are dropped before the row is destroyed, or they would dangle.
    if (selected_ == &doomed) selected_ = nullptr;
    if (visibleItem_ == &doomed) visibleItem_ = nullptr;
    items_.erase(items_.begin() + (index - 1));
    renumber();
}

void ListView::remove(const std::string& key) {
    remove(item(key).Index());
}

void ListView::clear() {
    items_.clear();
    selected_ = nullptr;
    visibleItem_ = nullptr;
}

void ListView::SelectedItem(ListItem* item) {
    if (item) requireOwn(*item);
    selected_ = item;
}

// Turning sorting off keeps the present order; the order in which rows were added is not restored.
void ListView::Sorted(bool v) {
    properties_.sorted = v;
    if (v) sortItems();
}

void ListView::SortKey(int v) {
    if (v < 0) throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    properties_.sortKey = v;
    if (properties_.sorted) sortItems();
}

void ListView::SortOrder(int v) {
    if (v != 0 && v != 1) throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    properties_.sortOrder = v;
    if (properties_.sorted) sortItems();
}

void ListView::renumber() {
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i) + 1;
}

void ListView::sortItems() {
    int key = properties_.sortKey;
    bool descending = properties_.sortOrder == 1;
    auto textOf = [key](const ListItem& item) {
        return key == 0 ? item.Text() : item.SubItems(key);
    };
    // Descending swaps the arguments instead of negating the result, since a negated test would
    // call equal rows less than each other and break the sort's ordering rule. Rows with equal
    // text keep their current order either way.
    std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) {
        return descending ? lessNoCase(textOf(*b), textOf(*a)) : lessNoCase(textOf(*a), textOf(*b));
    });
    renumber();
}

ListItem& ListView::requireOwn(ListItem& item) {
    if (item.owner_ != this) throw ScriptError("the item is not an item of list view " + Name());
    return item;
}

using Actions = detail::ItemActions<ListView, ListItem>;

void ListView::userSelect(ListItem& item) {
    Actions::select(*this, item, "click an item of", onItemClick);
}

void ListView::userMoveTo(ListItem& item) {
    // Checked before the action starts, so a row of another list never becomes this list's
    // selection.
    requireOwn(item);
    userAction("move the highlight in", [this, &item] {
        // If the focus cannot move here, the selection stays and no event fires.
        if (!parentForm()->moveFocus(this)) return;
        // Set before the event, so a handler that reads SelectedItem sees the new row.
        selected_ = &item;
        raise(onItemClick, item);
    });
}

void ListView::userDblClick(ListItem& item) {
    Actions::dblClick(*this, item, "double-click an item of");
}

void ListView::userCheck(ListItem& item, bool checked) {
    Actions::check(*this, item, checked, "tick an item of", "list view", onItemCheck);
}

void ListView::userColumnClick(int columnIndex) {
    ColumnHeader* header = columnIndex >= 1 && columnIndex <= columnCount()
                               ? &columns_[static_cast<std::size_t>(columnIndex - 1)]
                               : nullptr;
    if (!header)
        throw ScriptError("list view " + Name() + " has no column " + std::to_string(columnIndex));
    userAction("click a column of", [this, header] { raise(onColumnClick, *header); });
}

void ListView::saveDesign() {
    Control::saveDesign();
    designed_ = properties_;
    designedColumns_ = columns_;
}

void ListView::restoreDesign() {
    Control::restoreDesign();
    properties_ = designed_;
    columns_ = designedColumns_;
    // Rows are not part of the design; clearing them also resets the selected and visible
    // pointers.
    clear();
}

}  // namespace tds::ui
