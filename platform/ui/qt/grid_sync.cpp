// A grid's redraw: the table, its headers, panes and selection as the sheet
// shown has them.
#include "platform/ui/qt/grid_sync.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "platform/grid/spread.h"
#include "platform/ui/qt/binding.h"
#include "platform/ui/qt/grid_model.h"
#include "platform/ui/qt/grid_view.h"
#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

// The tabs may be null. They are held in a QPointer, so the test before their sync also covers
// tabs destroyed in the meantime.
GridSync::GridSync(WidgetHost& w, grid::Spread& spread, GridView* view, GridModel* model,
                   SheetTabs* tabs)
    : w_(w), spread_(spread), view_(view), model_(model), tabs_(tabs) {}

void GridSync::operator()() {
    if (!spread_.ReDraw()) return;  // painting is suspended: the next redraw shows all
    if (tabs_) tabs_->sync();
    // A cell being edited keeps the person's text until the edit ends.
    if (view_->editing()) return;
    // The model comes first: the sizes, joins and selection below address its rows and columns,
    // which must exist by then.
    model_->refresh();
    grid::ShownSheetAddressed shown(spread_);
    const grid::Sheet& sheet = spread_.sheet();
    // The order matters from here: measured widths feed the column sizes, and the selection comes
    // last because scrolling to the active cell depends on the final sizes.
    measure(sheet);
    sizeHeaders();
    sizeColumnsAndRows(sheet);
    joinAndFreeze(sheet);
    tellPageRows();
    showSelection();
    // The program put the active cell into edit mode (F2 in a window that
    // handles it itself): its editor opens as F2 opens it.
    if (spread_.EditMode() && view_->hasFocus()) view_->openEditor();
}

void GridSync::measure(const grid::Sheet& sheet) {
    // The sheet's number is compared along with its revision, as two sheets may carry the same
    // revision. A change of either font also makes the old widths useless.
    if (measured_.revision == sheet.revision() && measured_.sheet == spread_.ActiveSheet() &&
        measured_.cells == view_->font() && measured_.headers == view_->horizontalHeader()->font())
        return;
    measured_.revision = sheet.revision();
    measured_.sheet = spread_.ActiveSheet();
    measured_.cells = view_->font();
    measured_.headers = view_->horizontalHeader()->font();
    measured_.columns = neededWidths(*view_, spread_);
}

void GridSync::sizeHeaders() {
    // Hidden equal to wanted means that the two disagree, so the headers are switched only when
    // needed.
    if (view_->horizontalHeader()->isHidden() == spread_.DisplayColHeaders())
        view_->horizontalHeader()->setVisible(spread_.DisplayColHeaders());
    // With no grid above, or no GridView directly inside its widget, followUnder() gets null.
    QWidget* above = spread_.alignedUnder() ? w_.widgetOf(*spread_.alignedUnder()) : nullptr;
    view_->followUnder(above ? dynamic_cast<GridView*>(above->findChild<QTableView*>(
                                   QString(), Qt::FindDirectChildrenOnly))
                             : nullptr);
}

void GridSync::sizeColumnsAndRows(const grid::Sheet& sheet) {
    const int dpi = view_->logicalDpiY();
    // A grid that follows another skips this loop, its widths coming from the one above.
    for (int col = 1; col <= spread_.MaxCols() && !view_->following(); ++col) {
        const bool hidden = sheet.colHidden(col);
        if (view_->isColumnHidden(col - 1) != hidden) view_->setColumnHidden(col - 1, hidden);
        int px = twipsToPixels(sheet.colWidth(col), dpi);
        // The measured width is a floor: 40 pixels in the model and 52 measured give 52, while 60
        // stays 60. A column of no width is not widened. Entry 0 is the row headers, so `col`
        // indexes directly.
        if (px > 0 && col < static_cast<int>(measured_.columns.size()))
            px = std::max(px, measured_.columns[static_cast<std::size_t>(col)]);
        // Qt reports a hidden column as 0 wide, so without the test for hidden it would seem to
        // differ at each redraw.
        if (!hidden && view_->columnWidth(col - 1) != px) view_->setColumnWidth(col - 1, px);
    }
    for (int row = 1; row <= spread_.MaxRows(); ++row) {
        const bool hidden = sheet.rowHidden(row);
        if (view_->isRowHidden(row - 1) != hidden) view_->setRowHidden(row - 1, hidden);
        const int px = twipsToPixels(sheet.rowHeight(row), dpi);
        if (!hidden && view_->rowHeight(row - 1) != px) view_->setRowHeight(row - 1, px);
    }
    // Done after the columns, because the captions wrap within the widths just set.
    view_->header().rowHeights(headerHeights(*view_, sheet));
    // Row headers the program gave no width are as wide as their labels.
    const int headerWidth = sheet.colWidthSet(0) || measured_.columns.empty()
                                ? twipsToPixels(sheet.colWidth(0), dpi)
                                : measured_.columns[0];
    if (headerWidth > 0 && !view_->following()) view_->verticalHeader()->setFixedWidth(headerWidth);
    view_->followHeaders();
}

void GridSync::joinAndFreeze(const grid::Sheet& sheet) {
    // Joins are rebuilt only when they changed, the old ones cleared first so that none overlaps a
    // new one.
    if (spans_ != sheet.spans()) {
        spans_ = sheet.spans();
        view_->clearSpans();
        for (const auto& s : sheet.spans())
            if (s.col >= 1 && s.row >= 1)
                view_->setSpan(s.row - 1, s.col - 1, s.numRows, s.numCols);
    }
    view_->freeze(sheet.colsFrozen(), sheet.rowsFrozen(), sheet.spans());
}

void GridSync::tellPageRows() {
    if (spread_.MaxRows() <= 0) return;
    int rowPx = view_->rowHeight(std::max(0, spread_.ActiveRow() - 1));
    // A hidden active row is 0 high; the default height, at least 1, stands in and keeps the
    // division below from dividing by zero.
    if (rowPx <= 0) rowPx = std::max(1, view_->verticalHeader()->defaultSectionSize());
    // A table 300 pixels high with rows of 20 gives a page of 15. A row taller than the table
    // still gives 1, so paging always moves.
    spread_.pageRows(std::max(1, view_->viewport()->height() / rowPx));
}

void GridSync::showSelection() {
    // An active row or column of 0 gives an invalid index, which the tests below pass over.
    const QModelIndex active = model_->index(spread_.ActiveRow() - 1, spread_.ActiveCol() - 1);
    QItemSelection blocks;
    for (int i = 0; i < spread_.SelectionCount(); ++i) {
        const grid::Block block = spread_.GetSelection(i);
        blocks.select(model_->index(block.row - 1, block.col - 1),
                      model_->index(block.row2 - 1, block.col2 - 1));
    }
    // All blocks are set in one step, replacing whatever Qt had highlighted, and only when they
    // differ, so an unchanged redraw sends no selection signals.
    if (view_->selectionModel()->selection() != blocks)
        view_->selectionModel()->select(blocks, QItemSelectionModel::ClearAndSelect);
    if (active.isValid() && view_->currentIndex() != active)
        view_->selectionModel()->setCurrentIndex(active, QItemSelectionModel::NoUpdate);
    // Another sheet shown opens at its top left, its active cell in view.
    if (shownSheet_ != spread_.ActiveSheet()) {
        // Remembered so that later redraws of the same sheet do not throw the person back to its
        // top left.
        shownSheet_ = spread_.ActiveSheet();
        view_->horizontalScrollBar()->setValue(0);
        view_->verticalScrollBar()->setValue(0);
        if (active.isValid()) view_->scrollTo(active);
    }
}

}  // namespace tds::ui::qt
