// A grid's table and a person's hand on it: the editor open in a cell, Tab,
// the mouse over the cells and the headings.
#include "platform/ui/qt/grid_view.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/grid/spread.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/grid_delegate.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/grid_model.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

GridView::GridView(QWidget* parent, grid::Spread& spread) : QTableView(parent), spread_(spread) {}

void GridView::dressHeaders() {
    header_ = giveSheetHeaders(*this, spread_);
    routeHeadings();
}

void GridView::takeOwnDelegate() {
    auto* delegate = new GridDelegate(this, spread_);
    delegate->onTab = [this](const QKeyEvent& key) { tabKey(key); };
    delegate->table = table_ ? table_ : this;
    setItemDelegate(delegate);
    setTabKeyNavigation(false);
}

bool GridView::editing() const {
    if (state() == QAbstractItemView::EditingState) return true;
    for (GridView* pane : panes_)
        if (pane && pane->editing()) return true;
    return false;
}

bool GridView::commitOpenEditor() {
    bool taken = true;
    for (GridView* pane : panes_)
        if (pane && !pane->commitOpenEditor()) taken = false;
    if (state() != QAbstractItemView::EditingState || committing_) return taken;
    const QPersistentModelIndex cell = currentIndex();
    QPointer<QWidget> editor = indexWidget(cell);
    if (!editor) return taken;
    auto* cells = static_cast<GridModel*>(model());
    cells->takeRefusal();
    commitData(editor);
    // A message the sheet showed took the focus, and the editor closed with it.
    if (editor && indexWidget(cell) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !cells->takeRefusal() && taken;
}

void GridView::tabKey(const QKeyEvent& key) {
    if (table_) {
        table_->tabKey(key);
        return;
    }
    const bool backwards = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
    const bool leave = (key.modifiers() & Qt::ControlModifier) != 0;
    const QModelIndex from = currentIndex();
    bool acted = false, walked = false;
    dispatchUserAction(spread_, [&] {
        acted = true;
        if (!leave)
            walked = spread_.pressTab(backwards, from.isValid() ? from.column() + 1 : 0,
                                      from.isValid() ? from.row() + 1 : 0);
    });
    if (acted && !walked) QWidget::focusNextPrevChild(!backwards);
}

bool GridView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        tabKey(*static_cast<QKeyEvent*>(event));
        return true;
    }
    return QTableView::event(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (dragScroll_) dragScroll_->stop();
    pressed_ = QPersistentModelIndex();
    over_ = QPersistentModelIndex();
    dragged_ = false;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && (event->modifiers() & Qt::ShiftModifier)) {
        if (owner().onShiftClicked) owner().onShiftClicked(at);
        event->accept();
        return;
    }
    pressed_ = at;
    addBlock_ = (event->modifiers() & Qt::ControlModifier) != 0;
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_.isValid() || !(event->buttons() & Qt::LeftButton)) {
        if (!(event->buttons() & Qt::LeftButton)) QTableView::mouseMoveEvent(event);
        return;
    }
    dragAt_ = event->globalPosition().toPoint();
    dragTo(dragAt_);
    // At the table's edge or past it the view scrolls on its own while the
    // pointer stays there, the block growing with it.
    if (!owner().pastEdge(dragAt_, pressed_).isNull()) {
        if (!dragScroll_) {
            dragScroll_ = new QTimer(this);
            dragScroll_->setInterval(kDragScrollMs);
            QObject::connect(dragScroll_, &QTimer::timeout, this, [this] { dragScrollTick(); });
        }
        if (!dragScroll_->isActive()) dragScroll_->start();
    } else if (dragScroll_) {
        dragScroll_->stop();
    }
}

void GridView::dragTo(QPoint global) {
    GridView& table = owner();
    QModelIndex at = table.cellNear(global, pressed_);
    // From a frozen cell into the part that scrolls, away from its start:
    // that part comes back to meet the frozen cells, so that none of the
    // cells between is left out of sight.
    if (at.isValid() && pressed_.isValid()) {
        QScrollBar* across = table.horizontalScrollBar();
        QScrollBar* down = table.verticalScrollBar();
        bool moved = false;
        if (pressed_.column() < table.cols_ && at.column() >= table.cols_ &&
            across->value() > across->minimum()) {
            across->setValue(across->minimum());
            moved = true;
        }
        if (pressed_.row() < table.rows_ && at.row() >= table.rows_ &&
            down->value() > down->minimum()) {
            down->setValue(down->minimum());
            moved = true;
        }
        if (moved) at = table.cellNear(global, pressed_);
    }
    if (!at.isValid() || at == over_ || (at == pressed_ && !dragged_)) return;
    over_ = at;
    dragged_ = true;
    if (owner().onDragged) owner().onDragged(pressed_, at, addBlock_);
}

QPoint GridView::pastEdge(QPoint global, const QModelIndex& from) const {
    const QPoint at = viewport()->mapFromGlobal(global);
    const QPoint start = scrolledStart(from);
    const int right = viewport()->width() - 1, bottom = viewport()->height() - 1;
    auto past = [](int p, int first, int last) {
        if (p < first + kDragEdge) return p - (first + kDragEdge);
        if (p > last - kDragEdge) return p - (last - kDragEdge);
        return 0;
    };
    return {past(at.x(), start.x(), right), past(at.y(), start.y(), bottom)};
}

QPoint GridView::scrolledStart(const QModelIndex& from) const {
    const QSize frozen = frozenSize();
    auto away = [](const QScrollBar* bar) { return bar->value() > bar->minimum(); };
    const bool left = from.isValid() && from.column() >= cols_ && away(horizontalScrollBar());
    const bool top = from.isValid() && from.row() >= rows_ && away(verticalScrollBar());
    return {left ? frozen.width() : 0, top ? frozen.height() : 0};
}

QSize GridView::frozenSize() const {
    int width = 0, height = 0;
    for (int c = 0; c < cols_ && c < model()->columnCount(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    for (int r = 0; r < rows_ && r < model()->rowCount(); ++r)
        if (!isRowHidden(r)) height += rowHeight(r);
    return {width, height};
}

void GridView::dragScrollTick() {
    // The release that ends the drag (which the view holding the press
    // always gets) or the pointer back inside ends the scroll.
    const QPoint past = owner().pastEdge(dragAt_, pressed_);
    if (!pressed_.isValid() || past.isNull()) {
        dragScroll_->stop();
        return;
    }
    // A step a tick at the edge, one more for every few pixels beyond it.
    auto steps = [](int d) {
        return d == 0 ? 0 : (d > 0 ? 1 : -1) * (1 + std::abs(d) / kDragPixelsPerStep);
    };
    GridView& table = owner();
    for (auto [bar, d] : {std::pair{table.horizontalScrollBar(), past.x()},
                          std::pair{table.verticalScrollBar(), past.y()}})
        if (d != 0) bar->setValue(bar->value() + steps(d) * bar->singleStep());
    dragTo(dragAt_);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (dragScroll_) dragScroll_->stop();
    dropClick_ = dragged_;
    pressed_ = QPersistentModelIndex();
    over_ = QPersistentModelIndex();
    dragged_ = false;
    QTableView::mouseReleaseEvent(event);
    dropClick_ = false;
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (!opened) return opened;
    auto* line = qobject_cast<QLineEdit*>(indexWidget(index));
    if (trigger == DoubleClicked && line && event && event->type() == QEvent::MouseButtonDblClick) {
        // The caret where the click was, nothing selected: what is typed
        // next goes in there, as in a spreadsheet. The box places its text
        // (an amount at the right) as it paints it: painted first.
        line->repaint();
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        line->setCursorPosition(line->cursorPositionAt(line->mapFromGlobal(at)));
        return opened;
    }
    if (trigger != EditKeyPressed) return opened;
    if (line) line->end(false);
    if (auto* list = qobject_cast<QComboBox*>(indexWidget(index))) list->showPopup();
    return opened;
}

bool GridView::hasDropDownList(const QModelIndex& index) const {
    if (!index.isValid()) return false;
    grid::ShownSheetAddressed shown(spread_);
    return spread_.cellType(index.column() + 1, index.row() + 1) == grid::CellTypeComboBox;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (!dropsList(*event) || state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (hasDropDownList(currentIndex())) edit(currentIndex(), EditKeyPressed, event);
    event->accept();
}

void GridView::commitData(QWidget* editor) {
    committing_ = true;
    QTableView::commitData(editor);
    committing_ = false;
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    updatePanes();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    updatePanes();
}

QModelIndex GridView::cellNear(QPoint global, const QModelIndex& from) const {
    const QModelIndex at = drawnNear(global);
    if (!at.isValid()) return at;
    // The part that scrolls, away from the frozen cells, ends at its first
    // row and column drawn.
    const QPoint start = scrolledStart(from);
    const bool left = start.x() > 0 && at.column() < cols_;
    const bool up = start.y() > 0 && at.row() < rows_;
    if (!left && !up) return at;
    // The other way the cell is the one under the pointer (not the first
    // of a frozen cell joined over several).
    const QPoint local = viewport()->mapFromGlobal(global);
    const int underCol = columnAt(local.x()), underRow = rowAt(local.y());
    const int col =
        left ? std::max(cols_, columnAt(start.x())) : (underCol >= 0 ? underCol : at.column());
    const int row = up ? std::max(rows_, rowAt(start.y())) : (underRow >= 0 ? underRow : at.row());
    return model()->index(row, col);
}

QModelIndex GridView::drawnNear(QPoint global) const {
    const QPoint local = viewport()->mapFromGlobal(global);
    const QPoint p(std::clamp(local.x(), 0, std::max(0, viewport()->width() - 1)),
                   std::clamp(local.y(), 0, std::max(0, viewport()->height() - 1)));
    // Where a frozen pane lies over the cells, its cell is the one drawn there
    // (the corner over both the others).
    for (int k = 2; k >= 0; --k) {
        const GridView* pane = panes_[k];
        if (!pane || pane->isHidden()) continue;
        const QPoint inPane = pane->viewport()->mapFromGlobal(viewport()->mapToGlobal(p));
        if (!pane->viewport()->rect().contains(inPane)) continue;
        if (const QModelIndex at = pane->indexAt(inPane); at.isValid()) return at;
    }
    int row = rowAt(p.y()), col = columnAt(p.x());
    if (row < 0) row = model()->rowCount() - 1;
    if (col < 0) col = model()->columnCount() - 1;
    return model()->index(row, col);
}

void GridView::routeHeadings() {
    for (QHeaderView* header : {verticalHeader(), horizontalHeader()}) {
        QObject::disconnect(header, &QHeaderView::sectionPressed, this, nullptr);
        QObject::disconnect(header, &QHeaderView::sectionEntered, this, nullptr);
        const Qt::Orientation o = header->orientation();
        // The header cell under the mouse, in the header row it went down on.
        auto cell = [this, o](int section) {
            return o == Qt::Horizontal ? header_->pressedCellColumns(section + 1)
                                       : std::pair{section + 1, section + 1};
        };
        QObject::connect(header, &QHeaderView::sectionPressed, this, [=, this](int section) {
            headingShift_ = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
            const auto [first, last] = cell(section);
            if (owner().onHeading) owner().onHeading(o, first, last, headingShift_, false);
        });
        QObject::connect(header, &QHeaderView::sectionEntered, this, [=, this](int section) {
            // Under a frozen pane lie the headings the part that scrolls has
            // scrolled away: the one entered there is its first in sight.
            // (The headings that scroll with the table: its own, and those
            // of the frozen rows sideways and of the frozen columns up and down.)
            GridView& t = owner();
            const QPoint start = t.scrolledStart(t.model()->index(t.rows_, t.cols_));
            const bool across = o == Qt::Horizontal && (this == &t || this == t.panes_[1]);
            const bool down = o == Qt::Vertical && (this == &t || this == t.panes_[0]);
            if (across && start.x() > 0 && header->sectionViewportPosition(section) < start.x())
                section = std::max(t.cols_, t.columnAt(start.x()));
            if (down && start.y() > 0 && header->sectionViewportPosition(section) < start.y())
                section = std::max(t.rows_, t.rowAt(start.y()));
            const auto [first, last] = cell(section);
            if (owner().onHeading) owner().onHeading(o, first, last, headingShift_, true);
        });
    }
}

}  // namespace tds::ui::qt
