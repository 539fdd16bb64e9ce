// The spreadsheet grid drawn by a Qt table: the table over the sheet the
// grid shows, the sheets' tabs under it, and a person's clicks, ticks, edits
// and keys handed to the grid's own actions.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/qt/combo_type_ahead.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/grid_delegate.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/grid_model.h"
#include "platform/ui/qt/grid_view.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

using grid::ShownSheetAddressed;
using grid::Spread;

}  // namespace

namespace {

// The tabs of a workbook's sheets under its table, as a spreadsheet shows
// them: one per visible sheet, named as the sheet, the shown sheet's current.
// A click on a tab shows its sheet; the tabs follow the sheet the program
// shows. It lives as long as its tab strip.
class SheetTabs : public QObject {
  public:
    SheetTabs(WidgetHost& w, Spread& spread, QTableView& view, QTabBar* tabs)
        : QObject(tabs), spread_(spread), tabs_(tabs) {
        tabs_->setObjectName("SheetTabs");
        tabs_->setShape(QTabBar::RoundedSouth);
        tabs_->setExpanding(false);
        tabs_->setElideMode(Qt::ElideNone);
        tabs_->setUsesScrollButtons(true);
        // Clicked, the strip takes the focus for a moment, so that a cell's
        // open editor hands what was typed to the sheet it was typed on.
        tabs_->setFocusPolicy(Qt::ClickFocus);
        tabs_->hide();
        QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this, &w, &view](int index) {
            if (w.syncing() || syncing_ || index < 0) return;
            const int sheet = tabs_->tabData(index).toInt();
            act(spread_, [&] { spread_.clickSheetTab(sheet); });
            view.setFocus(Qt::MouseFocusReason);
        });
    }
    QTabBar* widget() const { return tabs_; }

    void sync() {
        std::vector<std::pair<int, std::string>> shown;
        for (int n = 1; n <= spread_.SheetCount(); ++n)
            if (spread_.sheetAt(n).visible()) shown.emplace_back(n, spread_.sheetAt(n).name());
        syncing_ = true;
        if (shown != sheets_) {
            sheets_ = shown;
            while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
            for (const auto& [n, name] : sheets_)
                tabs_->setTabData(tabs_->addTab(QString::fromStdString(name)), n);
        }
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->tabData(i).toInt() == spread_.ActiveSheet() && tabs_->currentIndex() != i)
                tabs_->setCurrentIndex(i);
        syncing_ = false;
        const bool workbook = spread_.SheetCount() > 1;
        if (tabs_->isHidden() == workbook) tabs_->setVisible(workbook);
    }

  private:
    Spread& spread_;
    QTabBar* tabs_;
    std::vector<std::pair<int, std::string>> sheets_;
    bool syncing_ = false;
};

// A key on the grid: true when the grid took it.
bool gridKey(Spread& spread, int code, int shift) {
    // Moving and clearing are the grid's own: LeaveCell and locks apply.
    switch (code) {
        case vbKeyUp:
        case vbKeyDown:
        case vbKeyLeft:
        case vbKeyRight:
        case vbKeyPageUp:
        case vbKeyPageDown:
        case vbKeyHome:
        case vbKeyEnd:
        case vbKeyDelete:
            act(spread, [&] { spread.pressKey(code, shift); });
            return true;
        case 'C':
        case 'V':
        case 'X':
            // Copy, paste and cut are the grid's too (through the desktop's
            // clipboard): the window's KeyDown, locks and kinds apply.
            if ((shift & (vbCtrlMask | vbAltMask)) != vbCtrlMask) return false;
            act(spread, [&] { spread.pressKey(code, shift); });
            return true;
        case vbKeySpace: {
            // Space presses a button cell and ticks a check box; in a cell
            // that takes text it begins what is typed there.
            if (shift & (vbCtrlMask | vbAltMask)) return false;
            const int type = [&] {
                ShownSheetAddressed shown(spread);
                return spread.cellType(spread.ActiveCol(), spread.ActiveRow());
            }();
            if (type != grid::CellTypeButton && type != grid::CellTypeCheckBox) return false;
            act(spread, [&] { spread.pressKey(code, shift); });
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

namespace {

// A person's mouse on the cells and headings becomes the grid's own action.
void wireCellActions(WidgetHost& w, Spread& spread, GridView* view) {
    // A click is the grid's click: the active cell moves (LeaveCell may
    // refuse), a check box ticks, a button cell is pressed.
    view->onCellClicked = [&w, &spread](const QModelIndex& index) {
        if (w.syncing()) return;
        act(spread, [&] {
            ShownSheetAddressed shown(spread);
            spread.clickCell(index.column() + 1, index.row() + 1);
        });
    };
    QObject::connect(view, &QTableView::clicked, view, [view](const QModelIndex& index) {
        if (!view->clickDropped()) view->onCellClicked(index);
    });
    // A drag over cells, a Shift+click and the headings select blocks as a
    // spreadsheet does; the active cell stays where the block began.
    view->onDragged = [&w, &spread](const QModelIndex& from, const QModelIndex& to, bool add) {
        if (w.syncing()) return;
        act([&] {
            ShownSheetAddressed shown(spread);
            spread.selectBlock(from.column() + 1, from.row() + 1, to.column() + 1, to.row() + 1,
                               add);
        });
    };
    view->onShiftClicked = [&w, &spread](const QModelIndex& index) {
        if (w.syncing()) return;
        act([&] {
            ShownSheetAddressed shown(spread);
            spread.extendBlock(index.column() + 1, index.row() + 1);
        });
    };
    // A heading: its whole rows or columns; dragged over others, all of them.
    auto headingFrom = std::make_shared<std::pair<int, int>>(0, 0);
    view->onHeading = [&w, &spread, headingFrom](Qt::Orientation o, int first, int last,
                                                 bool extend, bool entered) {
        if (w.syncing()) return;
        const bool rows = o == Qt::Vertical;
        act([&] {
            ShownSheetAddressed shown(spread);
            if (extend) {
                // From the active cell to the far side of the heading.
                const int active = rows ? spread.ActiveRow() : spread.ActiveCol();
                const int at = last >= active ? last : first;
                spread.extendBlock(rows ? -1 : at, rows ? at : -1);
                return;
            }
            if (!entered) *headingFrom = {first, last};
            // The active cell stays on the side of the heading the press began on.
            const auto [fromFirst, fromLast] = *headingFrom;
            const int from = first >= fromFirst ? fromFirst : fromLast;
            const int to = first >= fromFirst ? last : first;
            if (rows)
                spread.selectBlock(-1, from, -1, to);
            else
                spread.selectBlock(from, -1, to, -1);
        });
    };
}

// Brings the table to what the grid's model says: its cells, the sizes of
// its rows and columns, its headers, joined cells and frozen panes, the
// rows a page holds, the selected blocks and the active cell.
class GridSync {
  public:
    GridSync(WidgetHost& w, Spread& spread, GridView* view, GridModel* model, SheetTabs* tabs)
        : w_(w), spread_(spread), view_(view), model_(model), tabs_(tabs) {}

    void operator()() {
        if (!spread_.ReDraw()) return;  // painting is suspended: the next redraw shows all
        if (tabs_) tabs_->sync();
        // A cell being edited keeps the person's text until the edit ends.
        if (view_->editing()) return;
        model_->refresh();
        ShownSheetAddressed shown(spread_);
        const grid::Sheet& sheet = spread_.sheet();
        measure(sheet);
        sizeHeaders();
        sizeColumnsAndRows(sheet);
        joinAndFreeze(sheet);
        // Page Up and Page Down go as many rows as the table shows at a time.
        if (spread_.MaxRows() > 0) {
            int rowPx = view_->rowHeight(std::max(0, spread_.ActiveRow() - 1));
            if (rowPx <= 0) rowPx = std::max(1, view_->verticalHeader()->defaultSectionSize());
            spread_.pageRows(std::max(1, view_->viewport()->height() / rowPx));
        }
        showSelection();
    }

  private:
    // What the sheet's texts need is measured again only when the sheet
    // changed. The window gives the table the model's font after its first
    // drawing: figures measured in the desktop's font would be too wide.
    void measure(const grid::Sheet& sheet) {
        if (measured_.revision == sheet.revision() && measured_.sheet == spread_.ActiveSheet() &&
            measured_.cells == view_->font() &&
            measured_.headers == view_->horizontalHeader()->font())
            return;
        measured_.revision = sheet.revision();
        measured_.sheet = spread_.ActiveSheet();
        measured_.cells = view_->font();
        measured_.headers = view_->horizontalHeader()->font();
        measured_.columns = neededWidths(*view_, spread_);
    }

    // The column headers shown or not, and a grid under another taking its
    // widths from the one above.
    void sizeHeaders() {
        if (view_->horizontalHeader()->isHidden() == spread_.DisplayColHeaders())
            view_->horizontalHeader()->setVisible(spread_.DisplayColHeaders());
        QWidget* above = spread_.alignedUnder() ? w_.widgetOf(*spread_.alignedUnder()) : nullptr;
        view_->followUnder(above ? dynamic_cast<GridView*>(above->findChild<QTableView*>(
                                       QString(), Qt::FindDirectChildrenOnly))
                                 : nullptr);
    }

    // The model's widths, but no figure or caption word cut short: the
    // windows were sized for a narrower font than this desktop's.
    void sizeColumnsAndRows(const grid::Sheet& sheet) {
        const int dpi = view_->logicalDpiY();
        for (int col = 1; col <= spread_.MaxCols() && !view_->following(); ++col) {
            const bool hidden = sheet.colHidden(col);
            if (view_->isColumnHidden(col - 1) != hidden) view_->setColumnHidden(col - 1, hidden);
            int px = twipsToPixels(sheet.colWidth(col), dpi);
            if (px > 0 && col < static_cast<int>(measured_.columns.size()))
                px = std::max(px, measured_.columns[static_cast<std::size_t>(col)]);
            if (!hidden && view_->columnWidth(col - 1) != px) view_->setColumnWidth(col - 1, px);
        }
        for (int row = 1; row <= spread_.MaxRows(); ++row) {
            const bool hidden = sheet.rowHidden(row);
            if (view_->isRowHidden(row - 1) != hidden) view_->setRowHidden(row - 1, hidden);
            const int px = twipsToPixels(sheet.rowHeight(row), dpi);
            if (!hidden && view_->rowHeight(row - 1) != px) view_->setRowHeight(row - 1, px);
        }
        view_->header().rowHeights(headerHeights(*view_, sheet));
        // Row headers the program gave no width are as wide as their labels.
        const int headerWidth = sheet.colWidthSet(0) || measured_.columns.empty()
                                    ? twipsToPixels(sheet.colWidth(0), dpi)
                                    : measured_.columns[0];
        if (headerWidth > 0 && !view_->following())
            view_->verticalHeader()->setFixedWidth(headerWidth);
        view_->followHeaders();
    }

    void joinAndFreeze(const grid::Sheet& sheet) {
        if (spans_ != sheet.spans()) {
            spans_ = sheet.spans();
            view_->clearSpans();
            for (const auto& s : sheet.spans())
                if (s.col >= 1 && s.row >= 1)
                    view_->setSpan(s.row - 1, s.col - 1, s.numRows, s.numCols);
        }
        view_->freeze(sheet.colsFrozen(), sheet.rowsFrozen(), sheet.spans());
    }

    // The grid's selected blocks are drawn highlighted, and only they: a
    // cell a person clicked is the active cell, framed where the program
    // keeps it, not left highlighted where it no longer is.
    void showSelection() {
        const QModelIndex active = model_->index(spread_.ActiveRow() - 1, spread_.ActiveCol() - 1);
        QItemSelection blocks;
        for (int i = 0; i < spread_.SelectionCount(); ++i) {
            const grid::Block block = spread_.GetSelection(i);
            blocks.select(model_->index(block.row - 1, block.col - 1),
                          model_->index(block.row2 - 1, block.col2 - 1));
        }
        if (view_->selectionModel()->selection() != blocks)
            view_->selectionModel()->select(blocks, QItemSelectionModel::ClearAndSelect);
        if (active.isValid() && view_->currentIndex() != active)
            view_->selectionModel()->setCurrentIndex(active, QItemSelectionModel::NoUpdate);
        // Another sheet shown opens at its top left, its active cell in view.
        if (shownSheet_ != spread_.ActiveSheet()) {
            shownSheet_ = spread_.ActiveSheet();
            view_->horizontalScrollBar()->setValue(0);
            view_->verticalScrollBar()->setValue(0);
            if (active.isValid()) view_->scrollTo(active);
        }
    }

    WidgetHost& w_;
    Spread& spread_;
    GridView* view_;
    GridModel* model_;
    QPointer<SheetTabs> tabs_;
    Measured measured_;
    std::vector<grid::Span> spans_;
    int shownSheet_ = 0;
};

}  // namespace

std::unique_ptr<Binding> gridBinding(WidgetHost& w, Spread& spread, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    // The table over the shown sheet, and the sheets' tabs under it.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* view = new GridView(box, spread);
    column->addWidget(view, 1);
    auto* tabs = new SheetTabs(w, spread, *view, new QTabBar(box));
    column->addWidget(tabs->widget(), 0, Qt::AlignLeft);
    auto* model = new GridModel(spread);
    model->setParent(view);
    view->setModel(model);
    view->dressHeaders();
    auto* delegate = new GridDelegate(view, spread);
    delegate->onTab = [view](const QKeyEvent& key) { view->tabKey(key); };
    delegate->table = view;
    view->setItemDelegate(delegate);
    // Tab is the grid's (tabKey), never the table's walk through its own cells.
    view->setTabKeyNavigation(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::EditKeyPressed);
    // The grid's blocks are the selection drawn; Qt's table makes none of its own.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    b->widget = box;
    b->focus = view;
    routeViewportMouse(view, box, spread);
    setOpenEditCommit(view, [view] { return view->commitOpenEditor(); });
    QObject::connect(view, &QObject::destroyed, [view] { setOpenEditCommit(view, {}); });
    b->key = [&spread](int code, int shift) { return gridKey(spread, code, shift); };
    wireCellActions(w, spread, view);
    b->sync = [sync = std::make_shared<GridSync>(w, spread, view, model, tabs)] { (*sync)(); };
    // A choice from a cell's drop-down list, or a typed text, reaches the
    // model while the editor is still open, and the program may move the
    // active cell then: once the editor has closed, the table shows where the
    // program now is.
    QObject::connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, view, [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { syncAll(); });
    });
    return b;
}

}  // namespace tds::ui::qt
