// The test kit on the grids: a cell as drawn (in the table or a frozen
// pane), the sheets' tabs, clicks, double clicks and drags over cells and
// headings, and drop-down lists opened from them.
#include "platform/ui/qt/qt_testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

// The table of a grid: the grid's widget, or the table in it (above the sheets' tabs).
QTableView* gridView(const Form& form, const Control& grid) {
    Binding* b = bindingOf(form, grid);
    if (!b || !b->widget) return nullptr;
    if (auto* view = qobject_cast<QTableView*>(b->widget)) return view;
    return b->widget->findChild<QTableView*>(QString(), Qt::FindDirectChildrenOnly);
}

QTabBar* sheetTabBar(const Form& form, const Control& grid) {
    Binding* b = bindingOf(form, grid);
    return b && b->widget ? b->widget->findChild<QTabBar*>("SheetTabs") : nullptr;
}

// The topmost table that draws the header of column `col` (0: the corner): a
// frozen pane over the table, or the table.
QTableView* headerDrawer(QTableView* view, int col) {
    QTableView* drawer = view;
    for (auto* pane : view->findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible()) continue;
        if (col > 0) {
            if (pane->isColumnHidden(col - 1)) continue;
            const QHeaderView* header = pane->horizontalHeader();
            const int x = header->sectionViewportPosition(col - 1);
            if (x + header->sectionSize(col - 1) <= 0 || x >= header->viewport()->width()) continue;
        }
        drawer = pane;
    }
    return drawer;
}

long oleOf(const QVariant& v) {
    if (!v.canConvert<QColor>()) return 0;
    const QColor c = v.value<QColor>();
    return c.red() | (c.green() << 8) | (static_cast<long>(c.blue()) << 16);
}

}  // namespace

namespace {

// The topmost table that draws the cell: a frozen pane over the table, or the table.
QTableView* cellDrawer(QTableView& view, const QModelIndex& index) {
    QTableView* drawer = &view;
    for (auto* pane : view.findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible() || pane->isColumnHidden(index.column()) ||
            pane->isRowHidden(index.row()))
            continue;
        const QRect r = pane->visualRect(index);
        if (pane->viewport()->rect().intersects(r)) drawer = pane;
    }
    return drawer;
}

// Whether any of the cell (`r`, where `drawer` draws it) is in sight: inside
// the drawer's viewport and not under a frozen pane laid over it.
bool cellSeen(QTableView& view, QTableView& drawer, const QRect& r) {
    QRegion seen = QRegion(drawer.viewport()->rect()).intersected(r);
    bool above = &drawer == &view;
    for (auto* pane : view.findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (above && pane->isVisible()) {
            const QWidget* covering = pane->viewport();
            const QPoint at = covering->mapTo(view.window(), QPoint(0, 0));
            seen -= QRect(drawer.viewport()->mapFrom(view.window(), at), covering->size());
        }
        if (pane == &drawer) above = true;
    }
    return !seen.isEmpty();
}

}  // namespace

std::optional<GridCellView> gridCell(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return std::nullopt;
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    if (!index.isValid()) return std::nullopt;
    GridCellView v;
    v.text = index.data(Qt::DisplayRole).toString().toStdString();
    const QVariant check = index.data(Qt::CheckStateRole);
    v.checkBox = check.isValid();
    v.checked = check.isValid() && check.toInt() == Qt::Checked;
    v.editable = index.flags() & Qt::ItemIsEditable;
    v.bold = index.data(Qt::FontRole).value<QFont>().bold();
    v.backColor = oleOf(index.data(Qt::BackgroundRole));
    v.foreColor = oleOf(index.data(Qt::ForegroundRole));
    v.toolTip = index.data(Qt::ToolTipRole).toString().toStdString();
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    v.align = align & Qt::AlignRight ? "right" : align & Qt::AlignHCenter ? "center" : "left";
    v.rowHidden = view->isRowHidden(row - 1);
    v.colHidden = view->isColumnHidden(col - 1);
    v.spanCols = view->columnSpan(row - 1, col - 1);
    v.spanRows = view->rowSpan(row - 1, col - 1);
    v.current = view->currentIndex() == index;
    v.selected = view->selectionModel()->isSelected(index);
    v.width = view->columnWidth(col - 1);
    v.height = view->rowHeight(row - 1);
    // What the cell's text needs, as the table's own delegate measures it.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = index.data(Qt::FontRole).canConvert<QFont>()
                      ? index.data(Qt::FontRole).value<QFont>()
                      : view->font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    v.textFits = v.spanCols > 1 || v.text.empty() ||
                 view->itemDelegateForIndex(index)->sizeHint(option, index).width() <= v.width;
    QTableView* drawer = cellDrawer(*view, index);
    const QRect r = drawer->visualRect(index);
    v.shown = cellSeen(*view, *drawer, r);
    const QPoint at = drawer->viewport()->mapTo(view->window(), r.topLeft());
    v.x = at.x();
    v.y = at.y();
    // An editor open on the cell, in the table or in the pane that draws it.
    for (QTableView* table : {drawer, view}) {
        if (auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(index));
            editor && editor->isVisible()) {
            v.editing = true;
            v.editText = editor->text().toStdString();
            v.caret = editor->cursorPosition();
            v.editSelected = editor->hasSelectedText();
            break;
        }
    }
    return v;
}

std::set<long> gridCellEdgeColours(const Form& form, const Control& grid, int col, int row) {
    std::set<long> colours;
    QTableView* view = gridView(form, grid);
    if (!view) return colours;
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    if (!index.isValid()) return colours;
    QTableView* drawer = cellDrawer(*view, index);
    const QRect r = drawer->visualRect(index);
    const QImage drawn = drawer->viewport()->grab(r).toImage();
    const int w = drawn.width(), h = drawn.height();
    for (int x = 0; x < w; ++x) {
        colours.insert(oleOfPixel(drawn, x, 0));
        colours.insert(oleOfPixel(drawn, x, h - 1));
    }
    for (int y = 0; y < h; ++y) {
        colours.insert(oleOfPixel(drawn, 0, y));
        colours.insert(oleOfPixel(drawn, w - 1, y));
    }
    return colours;
}

std::optional<GridHeaderView> gridHeader(const Form& form, const Control& grid, int col,
                                         int headerRow) {
    QTableView* view = gridView(form, grid);
    if (!view) return std::nullopt;
    QTableView* drawer = headerDrawer(view, col);
    auto drawn = drawnHeaderCell(*drawer, col, headerRow);
    if (!drawn) return std::nullopt;
    return GridHeaderView{drawn->text.toStdString(),
                          drawn->rect.x(),
                          drawn->rect.y(),
                          drawn->rect.width(),
                          drawn->rect.height(),
                          drawn->textFits,
                          !drawer->horizontalHeader()->isHidden()};
}

std::optional<SheetTabsView> sheetTabs(const Form& form, const Control& grid) {
    QTabBar* tabs = sheetTabBar(form, grid);
    if (!tabs) return std::nullopt;
    SheetTabsView v;
    v.shown = tabs->isVisible();
    const QPoint at = tabs->mapTo(tabs->window(), QPoint(0, 0));
    v.x = at.x();
    v.y = at.y();
    v.width = tabs->width();
    v.height = tabs->height();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        v.names.push_back(text.toStdString());
        const QRect r = tabs->tabRect(i);
        v.namesFit = v.namesFit && tabs->rect().contains(r) &&
                     tabs->fontMetrics().horizontalAdvance(text) < r.width() &&
                     tabs->fontMetrics().height() < r.height();
    }
    if (tabs->currentIndex() >= 0) v.current = tabs->tabText(tabs->currentIndex()).toStdString();
    return v;
}

bool clickSheetTab(const Form& form, const Control& grid, const std::string& name) {
    QTabBar* tabs = sheetTabBar(form, grid);
    if (!tabs || !tabs->isVisible()) return false;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).toStdString() != name) continue;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        return true;
    }
    return false;
}

void scrollGridTo(const Form& form, const Control& grid, int col, int row) {
    if (QTableView* view = gridView(form, grid)) {
        view->scrollTo(view->model()->index(row - 1, col - 1), QAbstractItemView::PositionAtBottom);
        QApplication::processEvents();
    }
}

namespace {

Qt::MouseButton qtButtonOf(int button) {
    switch (button) {
        case vbRightButton:
            return Qt::RightButton;
        case vbMiddleButton:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

// Where a person points at a grid cell: the middle of it, in the table's
// viewport, scrolled into view first.
QPoint cellPoint(QTableView& view, int col, int row) {
    const QModelIndex index = view.model()->index(row - 1, col - 1);
    view.scrollTo(index);
    return view.visualRect(index).center();
}

// The mouse moved over a widget with the left button held, as the window
// system reports it while a person drags.
void dragMove(QWidget* target, QPoint at, Qt::KeyboardModifiers held) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, held);
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::sendEvent(target, &move);
}

}  // namespace

void clickGridCell(const Form& form, const Control& grid, int col, int row, int shift, int button) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    const QPoint at = cellPoint(*view, col, row);
    if (button == vbLeftButton) {
        QTest::mouseClick(view->viewport(), qtButtonOf(button), modifiersOf(shift), at);
        return;
    }
    // Another button through the window system, as a click on the screen
    // arrives: the buttons held are the application's while it is handled.
    QWidget* window = view->window();
    if (!window->windowHandle()) return;
    QTest::mouseClick(window->windowHandle(), qtButtonOf(button), modifiersOf(shift),
                      view->viewport()->mapTo(window, at));
}

void doubleClickGridCell(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    if (!window) return;
    const QPoint at = viewport->mapTo(viewport->window(), cellPoint(*view, col, row));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
}

void dragGridCells(const Form& form, const Control& grid, int col, int row, int col2, int row2,
                   int shift) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    const Qt::KeyboardModifiers held = modifiersOf(shift);
    // Each cell where it is drawn (in a frozen pane over the table, or in
    // the table scrolled to it). The press goes to what draws the first
    // cell, which then takes every move until the release, as the window
    // system hands them to the widget the button went down on.
    QWidget* window = view->window();
    auto drawnAt = [&](int c, int r) {
        cellPoint(*view, c, r);  // the table scrolled to the cell, as a person scrolls
        const QModelIndex index = view->model()->index(r - 1, c - 1);
        QTableView* drawer = cellDrawer(*view, index);
        return drawer->viewport()->mapTo(window, drawer->visualRect(index).center());
    };
    const QPoint first = drawnAt(col, row);
    QWidget* under = window->childAt(first);
    QPointer<QWidget> target =
        under && view->isAncestorOf(under) ? under : static_cast<QWidget*>(view->viewport());
    auto inTarget = [&](QPoint inWindow) { return target->mapFrom(window, inWindow); };
    QTest::mousePress(target, Qt::LeftButton, held, inTarget(first));
    // Over every cell on the way, as the mouse passes them.
    for (int step = 1, steps = std::max(std::abs(col2 - col), std::abs(row2 - row)); step <= steps;
         ++step) {
        if (!target) return;
        const int c = col + (col2 - col) * step / steps, r = row + (row2 - row) * step / steps;
        dragMove(target, inTarget(drawnAt(c, r)), held);
    }
    if (target) QTest::mouseRelease(target, Qt::LeftButton, held, inTarget(drawnAt(col2, row2)));
}

namespace {

// The drag a test holds over a grid: the widget the button went down on
// (which takes every move until the release, as the window system hands
// them to it), and the table the moves are placed by.
struct HeldDrag {
    QPointer<QWidget> target;
    QPointer<QTableView> view;
    QPoint last;
};

HeldDrag& heldDrag() {
    static HeldDrag drag;
    return drag;
}

}  // namespace

bool pressGridCellToDrag(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return false;
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    QTableView* drawer = cellDrawer(*view, index);
    const QRect cell = drawer->visualRect(index);
    if (!index.isValid() || !drawer->viewport()->rect().contains(cell.center())) return false;
    QWidget* window = view->window();
    const QPoint at = drawer->viewport()->mapTo(window, cell.center());
    QWidget* under = window->childAt(at);
    HeldDrag& drag = heldDrag();
    drag.target =
        under && view->isAncestorOf(under) ? under : static_cast<QWidget*>(view->viewport());
    drag.view = view;
    drag.last = drag.target->mapFrom(window, at);
    QTest::mousePress(drag.target, Qt::LeftButton, {}, drag.last);
    return true;
}

void moveGridDrag(int x, int y) {
    HeldDrag& drag = heldDrag();
    if (!drag.target || !drag.view) return;
    const QPoint global = drag.view->viewport()->mapToGlobal(QPoint(x, y));
    drag.last = drag.target->mapFromGlobal(global);
    dragMove(drag.target, drag.last, {});
}

void releaseGridDrag() {
    HeldDrag& drag = heldDrag();
    if (drag.target) QTest::mouseRelease(drag.target, Qt::LeftButton, {}, drag.last);
    drag = {};
}

std::pair<int, int> gridCellsArea(const Form& form, const Control& grid) {
    QTableView* view = gridView(form, grid);
    if (!view) return {0, 0};
    return {view->viewport()->width(), view->viewport()->height()};
}

std::pair<int, int> gridCellMiddle(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return {0, 0};
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    QTableView* drawer = cellDrawer(*view, index);
    const QPoint global = drawer->viewport()->mapToGlobal(drawer->visualRect(index).center());
    const QPoint at = view->viewport()->mapFromGlobal(global);
    return {at.x(), at.y()};
}

bool dragGridHeading(const Form& form, const Control& grid, int col, int x) {
    QTableView* view = gridView(form, grid);
    if (!view) return false;
    QHeaderView* header = headerDrawer(view, col)->horizontalHeader();
    const int from = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2;
    if (header->isSectionHidden(col - 1) || from < 0 || from >= header->viewport()->width())
        return false;
    const int y = header->viewport()->height() - 3;
    QPointer<QWidget> target = header->viewport();
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(from, y));
    // The cells area and the headings above it begin at the same left edge.
    const int to = x + view->viewport()->mapTo(view->window(), QPoint(0, 0)).x() -
                   target->mapTo(view->window(), QPoint(0, 0)).x();
    const int step = to < from ? -12 : 12;
    for (int at = from + step; target && (step < 0 ? at > to : at < to); at += step)
        dragMove(target, QPoint(at, y), {});
    if (!target) return true;
    dragMove(target, QPoint(to, y), {});
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(to, y));
    return true;
}

void clickGridHeading(const Form& form, const Control& grid, int col, int row, int shift) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    QHeaderView* header = col == 0 ? view->verticalHeader() : view->horizontalHeader();
    const int section = col == 0 ? row - 1 : col - 1;
    if (col == 0)
        view->scrollTo(view->model()->index(section, 0));
    else
        view->scrollTo(view->model()->index(0, section));
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    // The lowest heading row: a heading joined over several columns stands above it.
    const QPoint at = col == 0 ? QPoint(header->width() / 2, along)
                               : QPoint(along, header->viewport()->height() - 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiersOf(shift), at);
}

void clickGridHeaderCell(const Form& form, const Control& grid, int col, int headerRow) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    view->scrollTo(view->model()->index(0, col - 1));
    QTableView* drawer = headerDrawer(view, col);
    QHeaderView* header = drawer->horizontalHeader();
    const auto drawn = drawnHeaderCell(*drawer, col, headerRow);
    if (!drawn) return;
    const int x = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2;
    const int y = header->viewport()->mapFrom(drawer->window(), drawn->rect.center()).y();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

bool dropDownListOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && !qobject_cast<QMenu*>(popup) && popup->findChild<QAbstractItemView*>();
}

bool clickDropDownEntry(const std::string& entry) {
    QWidget* popup = QApplication::activePopupWidget();
    QAbstractItemView* list =
        popup && !qobject_cast<QMenu*>(popup) ? popup->findChild<QAbstractItemView*>() : nullptr;
    QWindow* window = popup ? popup->windowHandle() : nullptr;
    if (!list || !window) return false;
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                             QString::fromStdString(entry), 1, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    // As a person picks it: the pointer onto the entry, and once the entry
    // stands under it (a list that has just dropped may still lay itself out
    // and scroll to its current entry), pressed and let go there, through the
    // window system.
    QPoint at;
    bool under = false;
    const QPointer<QWidget> dropped(popup);
    const auto shown = [&] { return dropped && QApplication::activePopupWidget() == dropped; };
    (void)QTest::qWaitFor(
        [&] {
            if (!shown()) return true;
            list->scrollTo(found.front());
            at = list->viewport()->mapTo(popup, list->visualRect(found.front()).center());
            QTest::mouseMove(window, at);
            QCoreApplication::processEvents();
            under = shown() && list->indexAt(list->viewport()->mapFrom(popup, at)) == found.front();
            return under;
        },
        kPatienceMs);
    if (!under) return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    return true;
}

}  // namespace tds::ui::qt::testkit
