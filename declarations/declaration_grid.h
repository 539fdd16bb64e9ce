#pragma once
// The grid of the multiple-entry declarations: the spreadsheet grid with a
// second column-header row, header cells that span several columns, and a
// horizontal alignment per column, all kept in the grid's own header rows,
// header spans and cell formats (so the window draws them). The employee id
// stands in the row-header column (0), the name in column 1, and each
// declaration head owns three columns (Declared, Made, Remarks).
#include <string>

#include "platform/grid/spread.h"

namespace tds {

class DeclarationGrid : public grid::Spread {
  public:
    // Two column-header rows from the start.
    DeclarationGrid(ui::Form* form, std::string name);

    // Column headers: `headerRow` 0 is the first header row (the sheet's own
    // header row), 1 the second. A column inside a spanned header cell reads
    // the span's text in the first row.
    std::string headerText(int col, int headerRow) const;
    void headerText(int col, int headerRow, const std::string& text);
    // Joins the first-header-row cells of `count` columns from `col` into one.
    void spanHeader(int col, int count);
    // Two header rows, their texts below the first row and their spans forgotten.
    void clearHeaders();

    // Horizontal alignment of every row of a column (0 left, 1 right).
    void alignColumn(int col, int alignment);
    int columnAlignment(int col) const;

    // Font of the tip that shows a cell note.
    std::string tipFontName;
    double tipFontSize = 0;
    bool tipFontBold = false;
    bool tipFontItalic = false;
};

}  // namespace tds
