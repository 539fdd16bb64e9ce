/*
 * Implements a multi-column list and a table of texts, both keeping their state in properties_.
 * Script setters check their range and throw a VbError before they change anything, while the
 * user... methods throw ScriptError for a row or cell that does not exist and make the change
 * inside userAction. In the list, both script and user selection end in ListIndex, which raises
 * onClick, whereas edits to the rows move the stored index silently. In the grid, Rows and Cols
 * keep the cell table rectangular and the current cell inside it, and the cell accessors depend on
 * that.
 */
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
    properties_.columnCount = v;
}

// An index outside the existing rows appends instead of failing, so an index equal to ListCount
// also adds at the end.
void FormsList::AddItem(const std::string& text, int index) {
    std::vector<std::string> row{text};
    if (index < 0 || index >= ListCount()) {
        properties_.rows.push_back(std::move(row));
    } else {
        properties_.rows.insert(properties_.rows.begin() + index, std::move(row));
        // Keeps the same row chosen when one goes in at or above it: with row 2 chosen, inserting
        // at 2 makes the index 3. No click is raised, and an index of -1 stays -1.
        if (properties_.listIndex >= index) ++properties_.listIndex;
    }
}

void FormsList::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) throw invalidValue();
    // The index is adjusted after the erase: removing the chosen row leaves none chosen, and
    // removing one above it moves the index down by one. Neither raises onClick.
    properties_.rows.erase(properties_.rows.begin() + index);
    if (properties_.listIndex == index)
        properties_.listIndex = -1;
    else if (properties_.listIndex > index)
        --properties_.listIndex;
}

void FormsList::Clear() {
    properties_.rows.clear();
    properties_.listIndex = -1;
}

std::string FormsList::List(int row, int column) const {
    if (row < 0 || row >= ListCount() || column < 0) return {};
    const auto& cells = properties_.rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : std::string();
}

// Rows may differ in length, as AddItem stores one cell only. Writing column 2 of a row holding
// just "A" gives "A", "" and the text; ColumnCount is not consulted.
void FormsList::List(int row, int column, std::string text) {
    if (row < 0 || row >= ListCount() || column < 0) throw invalidValue();
    auto& cells = properties_.rows[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = std::move(text);
}

void FormsList::ListIndex(int v) {
    if (v < -1 || v >= ListCount()) throw invalidValue();
    // Choosing the row that is already chosen raises no click. Otherwise the index is stored
    // first, so a click handler reads the new row.
    if (v == properties_.listIndex) return;
    properties_.listIndex = v;
    raise(onClick);
}

// Column 0 gives the chosen row's number, counted from 0. Column 1 reads cell 0, and a negative
// column ends as "" through the range check in List.
std::string FormsList::columnText(int oneBasedColumn) const {
    if (properties_.listIndex < 0) return {};
    if (oneBasedColumn == 0) return std::to_string(properties_.listIndex);
    return List(properties_.listIndex, oneBasedColumn - 1);
}

std::string FormsList::Text() const {
    return columnText(properties_.textColumn);
}

std::string FormsList::Value() const {
    return columnText(properties_.boundColumn);
}

void FormsList::userSelect(const std::string& text) {
    int found = -1;
    // The first match wins when several rows show the same text.
    for (int i = 0; i < ListCount() && found < 0; ++i) {
        const int column = properties_.textColumn > 0 ? properties_.textColumn - 1 : 0;
        if (List(i, column) == text) found = i;
    }
    if (found < 0) throw ScriptError(Name() + " has no row shown as \"" + text + "\"");
    userAction("choose a row of", [this, found] { ListIndex(found); });
}

void FlexGrid::Rows(int v) {
    if (v < properties_.fixedRows || v < 0) throw invalidRow();
    // Existing rows keep their texts and new ones get cols empty cells, so that each row stays as
    // wide as the grid.
    properties_.cells.resize(static_cast<std::size_t>(v),
                             std::vector<std::string>(static_cast<std::size_t>(properties_.cols)));
    // The current cell stays inside, out of the fixed rows while there are others.
    properties_.row =
        std::max(0, std::clamp(properties_.row, std::min(properties_.fixedRows, v - 1), v - 1));
}

void FlexGrid::Cols(int v) {
    if (v < properties_.fixedCols || v < 0) throw invalidCol();
    // The column count is stored apart from the cells, so it survives a grid with no rows.
    properties_.cols = v;
    for (auto& row : properties_.cells) row.resize(static_cast<std::size_t>(v));
    properties_.colWidths.resize(static_cast<std::size_t>(v), 960);
    // The inner min keeps the lower bound from passing the upper one, which std::clamp requires.
    // With one fixed column and v = 3, a current column of 5 becomes 2; with v = 1 both bounds are
    // 0; with v = 0 both are -1 and the outer max gives 0.
    properties_.col =
        std::max(0, std::clamp(properties_.col, std::min(properties_.fixedCols, v - 1), v - 1));
}

void FlexGrid::Row(int v) {
    if (v < 0 || v >= Rows()) throw invalidRow();
    properties_.row = v;
}

void FlexGrid::Col(int v) {
    if (v < 0 || v >= properties_.cols) throw invalidCol();
    properties_.col = v;
}

void FlexGrid::userSelectCell(int row, int col) {
    if (row < 0 || row >= Rows() || col < 0 || col >= properties_.cols)
        throw ScriptError("grid " + Name() + " has no cell at row " + std::to_string(row) +
                          ", column " + std::to_string(col));
    // With one fixed row and one fixed column, choosing row 3, column 0 makes row 3, column 1
    // current, while choosing row 0 changes nothing.
    userAction("choose a cell of", [this, row, col] {
        if (row < properties_.fixedRows) return;
        properties_.row = row;
        properties_.col = std::max(col, properties_.fixedCols);
    });
}

void FlexGrid::userKey(int keyCode, int, int shift) {
    if (keyCode == vbKeyReturn && shift == 0) raise(onDblClick);
}

void FlexGrid::FixedRows(int v) {
    if (v < 0 || v > Rows()) throw invalidRow();
    properties_.fixedRows = v;
}

void FlexGrid::FixedCols(int v) {
    if (v < 0 || v > properties_.cols) throw invalidCol();
    properties_.fixedCols = v;
}

double FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= properties_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
    return properties_.colWidths[static_cast<std::size_t>(col)];
}

void FlexGrid::ColWidth(int col, double twips) {
    if (col < 0 || col >= properties_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
    properties_.colWidths[static_cast<std::size_t>(col)] = twips;
}

// Guards the unchecked indexing in both TextMatrix methods. Checking against cols is enough
// because Rows and Cols keep each row exactly that wide.
void FlexGrid::requireCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= properties_.cols)
        throw vb::VbError(kInvalidPropertyArrayIndex, "Subscript out of range");
}

std::string FlexGrid::TextMatrix(int row, int col) const {
    requireCell(row, col);
    return properties_.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void FlexGrid::TextMatrix(int row, int col, std::string text) {
    requireCell(row, col);
    properties_.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
        std::move(text);
}

}  // namespace tds::ui
