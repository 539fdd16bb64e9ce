/*
 * Reads and writes header texts through the cell that owns them, so that all columns under one
 * spanned header share one text. Spans and alignments are kept in the underlying sheet and read
 * back from there, not from copies held here.
 */
#include "declarations/declaration_grid.h"

namespace tds {

namespace {

// The column whose header cell shows the text of `col` in that header row.
int anchorOf(const grid::Sheet& sheet, int col, int headerRow) {
    // With a span over columns 2 to 4, columns 2, 3 and 4 all give 2; a column outside any span
    // gives itself.
    const grid::Span* span = sheet.headerSpanAt(col, headerRow);
    return span ? span->col : col;
}

}  // namespace

DeclarationGrid::DeclarationGrid(ui::Form* form, std::string name) : Spread(form, std::move(name)) {
    ColHeaderRows(2);
}

std::string DeclarationGrid::headerText(int col, int headerRow) const {
    return sheet().headerText(anchorOf(sheet(), col, headerRow), headerRow);
}

void DeclarationGrid::headerText(int col, int headerRow, const std::string& text) {
    sheet().headerText(anchorOf(sheet(), col, headerRow), headerRow, text);
}

// The span is one row high, so the second header row keeps a separate cell for each column.
void DeclarationGrid::spanHeader(int col, int count) {
    AddCellSpan(col, SpreadHeader, count, 1);
}

void DeclarationGrid::clearHeaders() {
    ColHeaderRows(2);
    sheet().clearHeaderRows();
}

// Any value other than 1 aligns left, and columnAlignment likewise reports 0 for whatever is not
// right-aligned.
void DeclarationGrid::alignColumn(int col, int alignment) {
    sheet().editFormat(grid::Block{col, -1, col, -1}, [alignment](grid::CellFormat& f) {
        f.hAlign = alignment == 1 ? grid::TypeHAlignRight : grid::TypeHAlignLeft;
    });
}

int DeclarationGrid::columnAlignment(int col) const {
    return sheet().columnFormat(col).hAlign == grid::TypeHAlignRight ? 1 : 0;
}

}  // namespace tds
