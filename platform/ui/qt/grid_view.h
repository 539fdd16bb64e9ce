#pragma once
// The table that draws a grid. Internal to the frontend.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "platform/grid/cell_format.h"

namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

class GridHeader;

// The table of a grid over its model (GridModel). It tells whether a cell's
// editor is open and hands what was typed there to the sheet; a person's
// Tab, clicks, drags and headings become the callbacks below, which the
// grid's binding turns into the grid's own actions. Frozen rows and columns
// are drawn by panes over it, each a GridView too; a table drawn as the
// continuation of another (a totals row under the grid it sums) takes that
// table's widths and sideways scroll.
class GridView : public QTableView {
  public:
    GridView(QWidget* parent, grid::Spread& spread);
    // Makes the headers the sheet's (after the model is set: they need it).
    void dressHeaders();
    // Gives the table (or a frozen pane) a delegate of its own (a delegate
    // tells every view it serves that an editor's text is to be kept, and a
    // view that did not open that editor would be told of one that is not
    // its own). Tab is the grid's (tabKey), never Qt's walk through the cells.
    void takeOwnDelegate();
    GridHeader& header() const { return *header_; }

    // Whether a cell's editor is open in the table or in a frozen pane of it.
    bool editing() const;
    // Hands the text of an editor open in the table (or in a frozen pane of
    // it) to the sheet and closes the editor; false when the cell refused
    // the text.
    bool commitOpenEditor();
    // Tab walks the grid's cells from the one it was pressed in (an open
    // editor's, whatever the end of that edit does), and leaves the grid
    // past the last (before the first) as Ctrl+Tab leaves it from any cell:
    // the focus goes on as from any control of the window. A text the cell
    // refused keeps the key from acting.
    void tabKey(const QKeyEvent& key);

    // Clicks in the frozen panes go where the table's own clicks go.
    std::function<void(const QModelIndex&)> onCellClicked;
    // The mouse over the cells and headings selects as in a spreadsheet: a
    // drag from a cell (`add` with Ctrl held, keeping the blocks before), a
    // Shift+click, a heading pressed (`extend` with Shift held, `entered`
    // when the button, held down, comes onto another heading). The panes
    // hand theirs to the table. A drag at the table's edge or past it
    // scrolls the view that way while the pointer stays there, faster the
    // farther out it is, and the block follows to the cell nearest the
    // pointer, as a spreadsheet's drag does; inside the edges nothing scrolls.
    // The boundary of a frozen pane is such an edge for a drag begun in the
    // part that scrolls while that part has scrolled away from it: held there
    // or in the pane the view scrolls back, the block growing over the cells
    // it shows, and enters the frozen cells once the two meet again. A drag
    // from a frozen cell into the part that scrolls brings that part back to
    // its start first. A block so made holds only cells drawn on the screen.
    std::function<void(const QModelIndex& from, const QModelIndex& to, bool add)> onDragged;
    std::function<void(const QModelIndex&)> onShiftClicked;
    // A heading is given by the rows or columns it spans, from 1: a caption
    // joined over three columns is all three.
    std::function<void(Qt::Orientation, int first, int last, bool extend, bool entered)> onHeading;
    // Whether the release that ends a press is no click (the press dragged).
    bool clickDropped() const { return dropClick_; }

    // The headers were given new sizes: the corner over the row headers and
    // the cells move to them now, not at Qt's next layout pass, so nothing is
    // drawn (or measured) in the old places meanwhile.
    void followHeaders();
    // How wide the table places its row headers (0 when they are hidden).
    int rowHeadersWidth() const;
    // Keeps the first `cols` columns and `rows` rows in place while the rest
    // scroll: panes over the table show them (columns, rows, and their corner).
    void freeze(int cols, int rows, const std::vector<grid::Span>& spans);
    GridView* pane(int k) const { return panes_[k]; }
    // A cell brought into view (the active cell as it moves) is shown where
    // the panes leave the table in sight: a cell that would lie under a pane
    // comes out from under it. A frozen row or column, always in sight, does
    // not scroll the table when a click reaches it; a key that takes the
    // active cell there from the part that scrolls (Ctrl+Home, Home) brings
    // that part back to its start, which the frozen rows and columns stand
    // just before, as the view follows a cell a key moves to.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Runs a key's action on the grid (`key` answers whether the grid took
    // the key); the active cell it moves is brought into view as above.
    bool byKey(const std::function<bool()>& key);
    int frozenCols() const { return cols_; }
    int frozenRows() const { return rows_; }

    // Drawn as the continuation of the leader's table (a totals row under the
    // grid it sums): its row headers and columns as wide as the leader draws
    // its own, its sideways scroll the leader's, and no scroll bar of its own
    // but an idle one under the leader's, so that both tables' cells end alike.
    void followUnder(GridView* leader);
    bool following() const { return leader_ != nullptr; }

    // The panes draw at the table's own scroll offsets, to the pixel: the
    // frozen rows (the headings) move sideways with the cells under them, the
    // frozen columns up and down, whatever range each pane's own scroll bar
    // would allow.
    void followOffsets();

    // Opens the current cell's editor as F2 does.
    void openEditor() { edit(currentIndex(), EditKeyPressed, nullptr); }

  protected:
    bool event(QEvent* event) override;
    // Only the left button acts on the cells: another button's click changes
    // nothing (it would mark a cell that is not the active one). A press with
    // Shift shapes the block from the active cell; a drag selects a block.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // While an editor's text goes to the sheet, the action that takes it
    // does not commit the same editor again.
    void commitData(QWidget* editor) override;
    // F2 opens the cell as a spreadsheet does: the caret after its text and
    // none of it selected, so the keys typed next add to it; a double click
    // opens it with the caret where the click was, none of it selected; a
    // cell with a drop-down list opens with its list dropped by F2.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // F4 and Alt+Down (Alt+Up) drop a cell's list, as in a Windows dialog's
    // drop-down box; in a cell without one they move nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The frozen panes draw the active cell's focus as the table gains or loses it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    GridView& owner() { return table_ ? *table_ : *this; }
    bool hasDropDownList(const QModelIndex& index) const;
    void updatePanes();
    // The leader's widths of the row headers and of each column, here.
    void takeLeaderColumns();
    // The leader's sideways scroll, to the pixel, whatever range this
    // table's own (hidden) scroll bar would allow.
    void takeLeaderOffset();
    // The cell a drag begun at `from` is over: the one drawn under the mouse
    // (global position), or the nearest one when the drag has gone past the
    // table's edge. A drag from a frozen row or column goes on into the part
    // that scrolls, as one from there goes on into the frozen part; but while
    // the part that scrolls is away from the frozen cells, a drag begun in it
    // stops at its first row or column drawn.
    QModelIndex cellNear(QPoint global, const QModelIndex& from) const;
    // The cell drawn under the mouse in the table or a frozen pane over it
    // (the corner over both the others), or the nearest past the edges.
    QModelIndex drawnNear(QPoint global) const;
    // The drag over the cell nearest the pointer (global position).
    void dragTo(QPoint global);
    // How far the pointer (global) is at or past the edges of the part that
    // scrolls for a drag begun at `from`, in pixels from the edge's band
    // (negative: left or up); (0, 0) inside.
    QPoint pastEdge(QPoint global, const QModelIndex& from) const;
    // Where the part that scrolls begins, right of the frozen columns and
    // under the frozen rows, for a drag begun at `from` (0 on a side where the
    // frozen cells and the rest meet as drawn, or the drag began frozen).
    QPoint scrolledStart(const QModelIndex& from) const;
    // The frozen columns' width and the frozen rows' height as drawn.
    QSize frozenSize() const;
    // The table scrolls by whole rows, as a spreadsheet does: at each step
    // of its scroll bar a row begins at the frozen rows' edge (the cells'
    // top where none is frozen), and its last step shows the last row whole
    // with room under it rather than a row cut at the top. The offset of
    // the rows at a step; the last step; the table's rows put there.
    int wholeRowsOffset(int step) const;
    int wholeRowsLast() const;
    void scrollWholeRows();
    // One step of the scroll of a drag held at an edge.
    void dragScrollTick();
    // The headings select rows and columns through the grid, not Qt's own
    // selection (which the grid's blocks would draw over).
    void routeHeadings();
    // Pane 0 holds the frozen columns, 1 the frozen rows, 2 the corner of both.
    GridView* makePane(int k);
    // The pane shows the table's sizes, hidden rows and columns and spans,
    // and only its frozen part.
    void copyInto(GridView& pane, int k, const std::vector<grid::Span>& spans);
    // The panes over the table, as large as the frozen part they show.
    void place();

    grid::Spread& spread_;
    GridHeader* header_ = nullptr;
    GridView* table_ = nullptr;  // a pane's table
    GridView* panes_[3] = {nullptr, nullptr, nullptr};
    QPointer<GridView> leader_;                  // the table this one continues
    std::vector<QPointer<GridView>> followers_;  // the tables that continue this one
    int cols_ = 0, rows_ = 0;
    bool committing_ = false;
    // The cell the left button went down on, the cell the drag is over now,
    // whether it left the first cell, and with Ctrl held.
    QPersistentModelIndex pressed_, over_;
    // The active cell a key is moving from, while its action runs.
    QPersistentModelIndex keyFrom_;
    bool dragged_ = false, addBlock_ = false, dropClick_ = false;
    // Where the pointer of the drag is, and the scroll it makes at an edge.
    QPoint dragAt_;
    QTimer* dragScroll_ = nullptr;
    static constexpr int kDragScrollMs = 40;
    static constexpr int kDragEdge = 3;  // the band inside each edge that counts as it
    static constexpr int kDragPixelsPerStep = 16;
    bool headingShift_ = false;  // a heading pressed with Shift
};

}  // namespace tds::ui::qt
