#pragma once
// Multi-column list controls: the Forms 2.0 combo box and list box (rows of
// several columns, one of which is shown and one of which is the value) and
// the flex grid (a plain table of texts with fixed header rows and columns).
// The employee grids the windows that list employees carry are in
// record_list.h.
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/record_list.h"

namespace tds::ui {

struct FormsListData {
    std::vector<std::vector<std::string>> rows;
    int columnCount = 1;
    std::string columnWidths;  // "0,100": one width per column, as the control reads it
    double listWidth = 0;      // width of the dropped list, 0: as wide as the box
    int textColumn = 1;        // 1-based column shown as Text (0: the row number)
    int boundColumn = 1;       // 1-based column given as Value (0: the row number)
    int listIndex = -1;
};

// The Forms 2.0 combo box and list box: rows of ColumnCount texts. Columns of
// List(row, column) count from 0; TextColumn and BoundColumn from 1.
class FormsList : public StatefulControl<FormsListData> {
  public:
    using StatefulControl::StatefulControl;

    int ColumnCount() const { return properties_.columnCount; }
    void ColumnCount(int v);  // 0 or more (else error 380)
    const std::string& ColumnWidths() const { return properties_.columnWidths; }
    void ColumnWidths(std::string v) { properties_.columnWidths = std::move(v); }
    double ListWidth() const { return properties_.listWidth; }
    void ListWidth(double v) { properties_.listWidth = v; }
    int TextColumn() const { return properties_.textColumn; }
    void TextColumn(int v) { properties_.textColumn = v; }
    int BoundColumn() const { return properties_.boundColumn; }
    void BoundColumn(int v) { properties_.boundColumn = v; }

    // Adds a row whose column 0 holds `text` (-1: at the end).
    void AddItem(const std::string& text = {}, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(properties_.rows.size()); }
    // A cell; reading outside the rows or columns gives "", writing raises 380.
    std::string List(int row, int column = 0) const;
    void List(int row, int column, std::string text);
    int ListIndex() const { return properties_.listIndex; }
    void ListIndex(int v);  // -1..ListCount-1, else error 380
    // The chosen row's TextColumn and BoundColumn texts ("" when none is chosen).
    std::string Text() const;
    std::string Value() const;

    // A person chooses the row whose shown text is `text` (ScriptError when none is).
    void userSelect(const std::string& text);

  private:
    std::string columnText(int oneBasedColumn) const;
};

class FormsComboBox : public FormsList {
  public:
    using FormsList::FormsList;
    std::string typeName() const override { return "Forms.ComboBox"; }
};

class FormsListBox : public FormsList {
  public:
    using FormsList::FormsList;
    std::string typeName() const override { return "Forms.ListBox"; }
};

struct FlexGridData {
    int cols = 2;
    int fixedCols = 1;
    int fixedRows = 1;
    std::vector<double> colWidths = {960, 960};
    std::vector<std::vector<std::string>> cells = {{"", ""}, {"", ""}};
    int row = 1, col = 1;  // the current cell
};

// A flex grid: Rows x Cols texts; rows and columns count from 0. Changing
// Rows or Cols keeps the texts that stay inside the grid. Row and Col are the
// current cell, which a person's click moves (never into the fixed rows); a
// grid made smaller takes its current cell along inside it. Enter on the
// current cell is a double click on it, as Enter opens the highlighted item
// of a Windows list: what a window does on a double click a clerk reaches
// from the keyboard too (a window's Default button, where it has one, takes
// Enter first).
class FlexGrid : public StatefulControl<FlexGridData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "MSFlexGrid"; }

    int Rows() const { return static_cast<int>(properties_.cells.size()); }
    void Rows(int v);  // at least FixedRows (else error 30009)
    int Cols() const { return properties_.cols; }
    void Cols(int v);  // at least FixedCols (else error 30010)
    int FixedRows() const { return properties_.fixedRows; }
    void FixedRows(int v);
    int FixedCols() const { return properties_.fixedCols; }
    void FixedCols(int v);
    double ColWidth(int col) const;  // error 381 outside the columns
    void ColWidth(int col, double twips);
    std::string TextMatrix(int row, int col) const;  // error 381 outside the grid
    void TextMatrix(int row, int col, std::string text);
    int Row() const { return properties_.row; }
    void Row(int v);  // 0..Rows-1 (else error 30009)
    int Col() const { return properties_.col; }
    void Col(int v);  // 0..Cols-1 (else error 30010)

    // A person makes a cell the current one (a click on it, the arrow keys):
    // a cell of a fixed column moves only the row, one of a fixed row nothing.
    void userSelectCell(int row, int col);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    void requireCell(int row, int col) const;
};

}  // namespace tds::ui
