#include "platform/ui/grid_controls.h"

#include <algorithm>

#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {
namespace {

vb::VbError invalidValue() {
    return vb::VbError(kInvalidPropertyValue, "Invalid property value");
}

// A flex grid's row or column outside it.
vb::VbError invalidRow() {
    return vb::VbError(30009, "Invalid Row value");
}
vb::VbError invalidCol() {
    return vb::VbError(30010, "Invalid Col value");
}

}  // namespace

void FormsList::ColumnCount(int v) {
    if (v < 0) throw invalidValue();
    d_.columnCount = v;
}

void FormsList::AddItem(const std::string& text, int index) {
    std::vector<std::string> row{text};
    if (index < 0 || index >= ListCount()) {
        d_.rows.push_back(std::move(row));
    } else {
        d_.rows.insert(d_.rows.begin() + index, std::move(row));
        if (d_.listIndex >= index) ++d_.listIndex;
    }
}

void FormsList::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) throw invalidValue();
    d_.rows.erase(d_.rows.begin() + index);
    if (d_.listIndex == index)
        d_.listIndex = -1;
    else if (d_.listIndex > index)
        --d_.listIndex;
}

void FormsList::Clear() {
    d_.rows.clear();
    d_.listIndex = -1;
}

std::string FormsList::List(int row, int column) const {
    if (row < 0 || row >= ListCount() || column < 0) return {};
    const auto& cells = d_.rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : std::string();
}

void FormsList::List(int row, int column, std::string text) {
    if (row < 0 || row >= ListCount() || column < 0) throw invalidValue();
    auto& cells = d_.rows[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = std::move(text);
}

void FormsList::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidValue();
    if (v == d_.listIndex) return;
    d_.listIndex = v;
    raise(onClick);
}

std::string FormsList::columnText(int oneBasedColumn) const {
    if (d_.listIndex < 0) return {};
    if (oneBasedColumn == 0) return std::to_string(d_.listIndex);
    return List(d_.listIndex, oneBasedColumn - 1);
}

std::string FormsList::Text() const {
    return columnText(d_.textColumn);
}

std::string FormsList::Value() const {
    return columnText(d_.boundColumn);
}

void FormsList::userSelect(const std::string& text) {
    int found = -1;
    for (int i = 0; i < ListCount() && found < 0; ++i) {
        const int column = d_.textColumn > 0 ? d_.textColumn - 1 : 0;
        if (List(i, column) == text) found = i;
    }
    if (found < 0) throw ScriptError(Name() + " has no row shown as \"" + text + "\"");
    userAction("choose a row of", [this, found] { ListIndex(found); });
}

void FlexGrid::Rows(int v) {
    if (v < d_.fixedRows || v < 0) throw invalidRow();
    d_.cells.resize(static_cast<std::size_t>(v),
                    std::vector<std::string>(static_cast<std::size_t>(d_.cols)));
    // The current cell stays inside, out of the fixed rows while there are others.
    d_.row = std::max(0, std::clamp(d_.row, std::min(d_.fixedRows, v - 1), v - 1));
}

void FlexGrid::Cols(int v) {
    if (v < d_.fixedCols || v < 0) throw invalidCol();
    d_.cols = v;
    for (auto& row : d_.cells) row.resize(static_cast<std::size_t>(v));
    d_.colWidths.resize(static_cast<std::size_t>(v), 960);
    d_.col = std::max(0, std::clamp(d_.col, std::min(d_.fixedCols, v - 1), v - 1));
}

void FlexGrid::Row(int v) {
    if (v < 0 || v >= Rows()) throw invalidRow();
    d_.row = v;
}

void FlexGrid::Col(int v) {
    if (v < 0 || v >= d_.cols) throw invalidCol();
    d_.col = v;
}

void FlexGrid::userSelectCell(int row, int col) {
    if (row < 0 || row >= Rows() || col < 0 || col >= d_.cols)
        throw ScriptError("grid " + Name() + " has no cell at row " + std::to_string(row) +
                          ", column " + std::to_string(col));
    userAction("choose a cell of", [this, row, col] {
        if (row < d_.fixedRows) return;
        d_.row = row;
        d_.col = std::max(col, d_.fixedCols);
    });
}

void FlexGrid::userKey(int keyCode, int, int shift) {
    if (keyCode == vbKeyReturn && shift == 0) raise(onDblClick);
}

void FlexGrid::FixedRows(int v) {
    if (v < 0 || v > Rows()) throw invalidRow();
    d_.fixedRows = v;
}

void FlexGrid::FixedCols(int v) {
    if (v < 0 || v > d_.cols) throw invalidCol();
    d_.fixedCols = v;
}

double FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= d_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
    return d_.colWidths[static_cast<std::size_t>(col)];
}

void FlexGrid::ColWidth(int col, double twips) {
    if (col < 0 || col >= d_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
    d_.colWidths[static_cast<std::size_t>(col)] = twips;
}

void FlexGrid::requireCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= d_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
}

std::string FlexGrid::TextMatrix(int row, int col) const {
    requireCell(row, col);
    return d_.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void FlexGrid::TextMatrix(int row, int col, std::string text) {
    requireCell(row, col);
    d_.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

}  // namespace tds::ui
