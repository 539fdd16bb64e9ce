// Where a grid's table draws: the panes over it that keep its frozen rows and
// columns in place while the rest scrolls, and a table drawn as the
// continuation of another, at that table's widths and sideways scroll.
#include "platform/ui/qt/grid_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "platform/grid/spread.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

void GridView::followHeaders() {
    const QHeaderView* cols = horizontalHeader();
    // Where the table places them itself.
    const int top =
        std::clamp(cols->sizeHint().height(), cols->minimumHeight(), cols->maximumHeight());
    const QMargins wanted(rowHeadersWidth(), cols->isHidden() ? 0 : top, 0, 0);
    if (viewportMargins() != wanted) updateGeometries();
    for (const QPointer<GridView>& follower : followers_)
        if (follower) follower->takeLeaderColumns();
}

int GridView::rowHeadersWidth() const {
    const QHeaderView* rows = verticalHeader();
    if (rows->isHidden()) return 0;
    return std::clamp(rows->sizeHint().width(), rows->minimumWidth(), rows->maximumWidth());
}

void GridView::freeze(int cols, int rows, const std::vector<grid::Span>& spans) {
    cols_ = cols;
    rows_ = rows;
    const bool wanted[3] = {cols > 0, rows > 0, cols > 0 && rows > 0};
    for (int k = 0; k < 3; ++k) {
        if (wanted[k] && !panes_[k]) panes_[k] = makePane(k);
        if (panes_[k]) panes_[k]->setVisible(wanted[k]);
    }
    for (int k = 0; k < 3; ++k)
        if (wanted[k]) copyInto(*panes_[k], k, spans);
    place();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (table_ || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const bool frozenRow = index.row() < rows_, frozenCol = index.column() < cols_;
    QScrollBar* down = verticalScrollBar();
    QScrollBar* across = horizontalScrollBar();
    const int wasDown = down->value(), wasAcross = across->value();
    // A key moving the active cell into the frozen part from the part that scrolls.
    const bool keyFromBelow = keyFrom_.isValid() && keyFrom_.row() >= rows_;
    const bool keyFromRight = keyFrom_.isValid() && keyFrom_.column() >= cols_;
    QTableView::scrollTo(index, hint);
    if (frozenRow) down->setValue(keyFromBelow ? down->minimum() : wasDown);
    if (frozenCol) across->setValue(keyFromRight ? across->minimum() : wasAcross);
    const QSize frozen = frozenSize();
    // The table scrolls by whole rows, counted from the frozen rows' edge
    // (wholeRowsOffset): a cell brought up from below may need a row more
    // than the table's own reckoning from its top.
    while (!frozenRow && visualRect(index).bottom() >= viewport()->height() &&
           visualRect(index).top() > frozen.height() && down->value() < down->maximum())
        down->setValue(down->value() + 1);
    while (!frozenRow && visualRect(index).top() < frozen.height() &&
           down->value() > down->minimum())
        down->setValue(down->value() - 1);
    while (!frozenCol && visualRect(index).left() < frozen.width() &&
           across->value() > across->minimum())
        across->setValue(across->value() - 1);
}

bool GridView::byKey(const std::function<bool()>& key) {
    keyFrom_ = currentIndex();
    const bool taken = key();
    keyFrom_ = QPersistentModelIndex();
    return taken;
}

void GridView::followUnder(GridView* leader) {
    if (leader != leader_) {
        if (leader_) {
            QObject::disconnect(leader_->horizontalHeader(), nullptr, this, nullptr);
            QObject::disconnect(leader_->verticalHeader(), nullptr, this, nullptr);
        }
        leader_ = leader;
        setHorizontalScrollBarPolicy(leader ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        if (!leader) setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (leader) {
            // A person widening a column of the leader, or the leader's own
            // redraw, moves the columns here with it.
            QObject::connect(leader->horizontalHeader(), &QHeaderView::sectionResized, this,
                             [this] { takeLeaderColumns(); });
            QObject::connect(leader->verticalHeader(), &QHeaderView::geometriesChanged, this,
                             [this] { takeLeaderColumns(); });
            auto& followers = leader->followers_;
            if (std::find(followers.begin(), followers.end(), this) == followers.end())
                followers.push_back(this);
        }
    }
    takeLeaderColumns();
}

void GridView::followOffsets() {
    for (const QPointer<GridView>& follower : followers_)
        if (follower) follower->takeLeaderOffset();
    for (int k = 0; k < 2; ++k) {
        GridView* p = panes_[k];
        if (!p || p->isHidden()) continue;
        QHeaderView* mine = k == 0 ? verticalHeader() : horizontalHeader();
        QHeaderView* theirs = k == 0 ? p->verticalHeader() : p->horizontalHeader();
        if (theirs->offset() == mine->offset()) continue;
        theirs->setOffset(mine->offset());
        p->viewport()->update();
    }
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    place();
}

void GridView::updateGeometries() {
    QScrollBar* down = verticalScrollBar();
    const int was = down->value();
    QTableView::updateGeometries();
    // The last step of the scroll shows the last row whole (the table's own
    // reckoning may end short of it, and a scroll that far is kept).
    if (!table_ && verticalScrollMode() == ScrollPerItem) {
        if (const int last = wholeRowsLast(); down->maximum() != last) {
            down->setMaximum(last);
            if (was > down->value()) down->setValue(std::min(was, last));
        }
        scrollWholeRows();
    }
    place();
    if (table_) table_->followOffsets();
    takeLeaderOffset();
    // The leader's scroll bar may have come or gone with its new size.
    for (const QPointer<GridView>& follower : followers_)
        if (follower) follower->takeLeaderColumns();
}

int GridView::wholeRowsOffset(int step) const {
    const QHeaderView* rows = verticalHeader();
    const int edge = frozenSize().height();
    // The row in sight first under the frozen ones: `step` rows on from the
    // first after them (hidden rows not counted).
    for (int r = rows_; r < rows->count(); ++r)
        if (!rows->isSectionHidden(r) && step-- == 0) return rows->sectionPosition(r) - edge;
    return std::max(0, rows->length() - edge);
}

int GridView::wholeRowsLast() const {
    const QHeaderView* rows = verticalHeader();
    // The first step at which the rows from there on end inside the table.
    const int from = rows->length() - viewport()->height() + frozenSize().height();
    int step = 0;
    for (int r = rows_; r < rows->count(); ++r) {
        if (rows->isSectionHidden(r)) continue;
        if (rows->sectionPosition(r) >= from) return step;
        ++step;
    }
    return std::max(0, step - 1);
}

void GridView::scrollWholeRows() {
    QScrollBar* down = verticalScrollBar();
    if (table_ || verticalScrollMode() != ScrollPerItem) return;
    if (const int offset = wholeRowsOffset(down->value()); verticalHeader()->offset() != offset) {
        verticalHeader()->setOffset(offset);
        viewport()->update();
    }
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy) scrollWholeRows();
    (table_ ? table_ : this)->followOffsets();
    takeLeaderOffset();
}

void GridView::updatePanes() {
    for (GridView* pane : panes_)
        if (pane) pane->viewport()->update();
}

void GridView::takeLeaderColumns() {
    if (!leader_) return;
    // Where the leader's cells begin: its row headers as its table places them.
    const int rowHeaders = leader_->rowHeadersWidth();
    if (verticalHeader()->minimumWidth() != rowHeaders ||
        verticalHeader()->maximumWidth() != rowHeaders)
        verticalHeader()->setFixedWidth(rowHeaders);
    // A scroll bar beside the cells where the leader has one, however
    // few the rows: the cells here end where the leader's end.
    const auto bar = leader_->verticalScrollBar()->isVisibleTo(leader_) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != bar) setVerticalScrollBarPolicy(bar);
    const int columns = std::min(model()->columnCount(), leader_->model()->columnCount());
    for (int c = 0; c < columns; ++c) {
        const bool hidden = leader_->isColumnHidden(c);
        if (isColumnHidden(c) != hidden) setColumnHidden(c, hidden);
        if (!hidden && columnWidth(c) != leader_->columnWidth(c))
            setColumnWidth(c, leader_->columnWidth(c));
    }
    followHeaders();
    takeLeaderOffset();
}

void GridView::takeLeaderOffset() {
    if (!leader_) return;
    const int offset = leader_->horizontalHeader()->offset();
    if (horizontalHeader()->offset() == offset) return;
    horizontalHeader()->setOffset(offset);
    viewport()->update();
}

GridView* GridView::makePane(int k) {
    auto* pane = new GridView(this, spread_);
    pane->table_ = this;
    pane->setModel(model());
    pane->dressHeaders();
    pane->setSelectionModel(selectionModel());
    // The grid's blocks are the selection drawn, in the panes too: a press
    // there makes no selection of Qt's own, nor does its release (which
    // would clear a block a drag from inside it had made).
    pane->setSelectionMode(selectionMode());
    pane->takeOwnDelegate();
    routeViewportMouse(pane, parentWidget(), spread_);  // its cells are the grid's too
    pane->setEditTriggers(editTriggers());
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setHorizontalScrollMode(horizontalScrollMode());
    pane->setVerticalScrollMode(verticalScrollMode());
    pane->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    pane->setFrameShape(QFrame::NoFrame);
    pane->setObjectName(k == 0 ? "FrozenColumns" : k == 1 ? "FrozenRows" : "FrozenCorner");
    QObject::connect(pane, &QTableView::clicked, this, [this, pane](const QModelIndex& i) {
        if (onCellClicked && !pane->clickDropped()) onCellClicked(i);
    });
    // The frozen columns scroll up and down with the table, the frozen rows sideways.
    if (k == 0) {
        QObject::connect(verticalScrollBar(), &QAbstractSlider::valueChanged,
                         pane->verticalScrollBar(), &QAbstractSlider::setValue);
        QObject::connect(pane->verticalScrollBar(), &QAbstractSlider::valueChanged,
                         verticalScrollBar(), &QAbstractSlider::setValue);
    } else if (k == 1) {
        QObject::connect(horizontalScrollBar(), &QAbstractSlider::valueChanged,
                         pane->horizontalScrollBar(), &QAbstractSlider::setValue);
        QObject::connect(pane->horizontalScrollBar(), &QAbstractSlider::valueChanged,
                         horizontalScrollBar(), &QAbstractSlider::setValue);
    }
    // A pane lies under the ones made after it: the corner on top.
    for (GridView* p : panes_)
        if (p) p->raise();
    pane->raise();
    return pane;
}

void GridView::copyInto(GridView& pane, int k, const std::vector<grid::Span>& spans) {
    const int columns = model()->columnCount(), rows = model()->rowCount();
    pane.header().rowHeights(header().rowHeights());
    pane.verticalHeader()->setFixedWidth(verticalHeader()->width());
    for (int c = 0; c < columns; ++c) {
        const bool hidden = isColumnHidden(c) || (k != 1 && c >= cols_);
        pane.setColumnHidden(c, hidden);
        if (!hidden) pane.setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < rows; ++r) {
        const bool hidden = isRowHidden(r) || (k != 0 && r >= rows_);
        pane.setRowHidden(r, hidden);
        if (!hidden) pane.setRowHeight(r, rowHeight(r));
    }
    pane.clearSpans();
    for (const auto& span : spans)
        if (span.col >= 1 && span.row >= 1)
            pane.setSpan(span.row - 1, span.col - 1, span.numRows, span.numCols);
    pane.verticalScrollBar()->setValue(k == 0 ? verticalScrollBar()->value() : 0);
    pane.horizontalScrollBar()->setValue(k == 1 ? horizontalScrollBar()->value() : 0);
}

void GridView::place() {
    const int f = frameWidth();
    const QSize frozen = frozenSize();
    const int width = verticalHeader()->width() + frozen.width();
    const int height = horizontalHeader()->height() + frozen.height();
    const int fullWidth = viewport()->width() + verticalHeader()->width();
    const int fullHeight = viewport()->height() + horizontalHeader()->height();
    if (panes_[0]) panes_[0]->setGeometry(f, f, width, fullHeight);
    if (panes_[1]) panes_[1]->setGeometry(f, f, fullWidth, height);
    if (panes_[2]) panes_[2]->setGeometry(f, f, width, height);
    followOffsets();
}

}  // namespace tds::ui::qt
