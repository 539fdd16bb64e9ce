// The spreadsheet grid drawn by a Qt table: an item model over the sheet the
// grid shows, a delegate for borders, notes and drop-down lists, and a
// person's clicks, ticks, edits and keys handed to the grid's own actions.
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
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

using grid::CellFormat;
using grid::Spread;

// A cell's own alignment, or by its kind: numbers to the right.
Qt::Alignment alignmentOf(const CellFormat& f) {
    switch (f.hAlign) {
        case grid::TypeHAlignRight:
            return Qt::AlignRight;
        case grid::TypeHAlignCenter:
            return Qt::AlignHCenter;
        case grid::TypeHAlignLeft:
            return Qt::AlignLeft;
        default:
            return f.type == grid::CellTypeNumber ? Qt::AlignRight : Qt::AlignLeft;
    }
}

// Tab or Shift+Tab, with Ctrl or not: the keys that walk a grid's cells and leave it.
bool isTabKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

// Tab pressed in a cell's open drop-down list takes the entry the list
// highlights, as a Windows list does, and goes on as Tab from the closed box.
class ListTab : public QObject {
  public:
    ListTab(QComboBox& box, std::function<void(const QKeyEvent&)> tab)
        : QObject(&box), box_(box), tab_(std::move(tab)) {
        box_.view()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isTabKey(*static_cast<QKeyEvent*>(event)))
            return false;
        const QModelIndex highlighted = box_.view()->currentIndex();
        if (highlighted.isValid()) box_.setCurrentIndex(highlighted.row());
        box_.hidePopup();
        tab_(*static_cast<QKeyEvent*>(event));
        return true;
    }

  private:
    QComboBox& box_;
    std::function<void(const QKeyEvent&)> tab_;
};

bool editableKind(int type) {
    switch (type) {
        case grid::CellTypeDate:
        case grid::CellTypeEdit:
        case grid::CellTypePic:
        case grid::CellTypeNumber:
        case grid::CellTypeComboBox:
            return true;
        default:
            return false;
    }
}

}  // namespace

GridModel::GridModel(Spread& spread) : spread_(spread) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1, row = index.row() + 1;
    ShownSheet shown(spread_);
    const CellFormat& f = spread_.cellFormat(col, row);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (f.type == grid::CellTypeCheckBox) return QString::fromStdString(f.checkText);
            if (f.type == grid::CellTypeButton) return QString::fromStdString(f.buttonText);
            return QString::fromStdString(spread_.GetText(col, row));
        case Qt::CheckStateRole:
            if (f.type != grid::CellTypeCheckBox) return {};
            return spread_.GetText(col, row) == "1" ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return qtColour(f.backColor);
        case Qt::ForegroundRole:
            return qtColour(f.foreColor);
        case Qt::FontRole: {
            if (!f.bold) return {};
            QFont font;
            font.setBold(true);
            return font;
        }
        case Qt::ToolTipRole:
            return f.note.empty() ? QVariant() : QVariant(QString::fromStdString(f.note));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter | alignmentOf(f));
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    ShownSheet shown(spread_);
    const grid::Sheet& sheet = spread_.sheet();
    return QString::fromStdString(orientation == Qt::Horizontal ? sheet.columnHeader(section + 1)
                                                                : sheet.rowHeader(section + 1));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    ShownSheet shown(spread_);
    const int col = index.column() + 1, row = index.row() + 1;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int type = spread_.cellType(col, row);
    if (editableKind(type) && !spread_.lockedForInput(col, row)) flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const int col = index.column() + 1, row = index.row() + 1;
    const std::string text = value.toString().toStdString();
    bool taken = false;
    act([&] {
        ShownSheet shown(spread_);
        if (spread_.cellType(col, row) == grid::CellTypeComboBox)
            taken = spread_.chooseComboItem(col, row, text);
        else
            taken = spread_.enterCell(col, row, text);
    });
    if (!taken) refused_ = true;
    return taken;
}

void GridModel::refresh() {
    ShownSheet shown(spread_);
    const int rows = spread_.MaxRows(), cols = spread_.MaxCols();
    // Rows and columns added or taken away at the end, never a reset: the
    // table may be handling a person's click on one of its cells right now.
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (cols > cols_) {
        beginInsertColumns({}, cols_, cols - 1);
        cols_ = cols;
        endInsertColumns();
    } else if (cols < cols_) {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        endRemoveColumns();
    }
    if (rows_ > 0 && cols_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    if (cols_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

namespace {

// Borders and note marks over the cell's own painting; drop-down lists edit
// through a combo box of the cell's entries.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(QObject* parent, Spread& spread) : QStyledItemDelegate(parent), spread_(spread) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The active cell shows the keyboard's focus in a frozen pane too
        // (the summary's month buttons), as it does in the table.
        QStyleOptionViewItem drawn = option;
        if (table && table->hasFocus() && index == table->currentIndex())
            drawn.state |= QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, drawn, index);
        ShownSheet shown(spread_);
        const int col = index.column() + 1, row = index.row() + 1;
        const CellFormat& f = spread_.cellFormat(col, row);
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        const QLine sides[4] = {
            QLine(r.topLeft(), r.bottomLeft()), QLine(r.topRight(), r.bottomRight()),
            QLine(r.topLeft(), r.topRight()), QLine(r.bottomLeft(), r.bottomRight())};
        for (int side = 0; side < 4; ++side) {
            const grid::Border& b = f.borders[side];
            if (b.style == grid::BorderStyleNone) continue;
            QPen pen(qtColour(b.color));
            pen.setStyle(b.style == grid::BorderStyleDash  ? Qt::DashLine
                         : b.style == grid::BorderStyleDot ? Qt::DotLine
                                                           : Qt::SolidLine);
            pen.setWidth(b.style == grid::BorderStyleSolid ? 2 : 1);
            painter->setPen(pen);
            painter->drawLine(sides[side]);
        }
        if (!f.note.empty()) {
            // A cell with a note carries a red corner.
            const QPoint corner = option.rect.topRight();
            QPolygon mark({corner, corner + QPoint(-6, 0), corner + QPoint(0, 6)});
            painter->setBrush(Qt::red);
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(mark);
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        ShownSheet shown(spread_);
        const CellFormat& f = spread_.cellFormat(index.column() + 1, index.row() + 1);
        if (f.type == grid::CellTypeNumber) {
            // A number cell takes the characters of a number only, as the grid does.
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9.,+-]*"), line));
            return editor;
        }
        if (f.type != grid::CellTypeComboBox)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        for (const auto& item : f.comboItems) combo->addItem(QString::fromStdString(item));
        typeToChoose(*combo);
        new ListTab(*combo, [this](const QKeyEvent& key) {
            if (onTab) onTab(key);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            ShownSheet shown(spread_);
            combo->setCurrentIndex(spread_.ComboIndex(index.column() + 1, index.row() + 1));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Enter goes on to the grid, whose window hands the typed text to the
    // sheet before its rule for Enter acts (Qt would hand it over only later,
    // from the event loop, after the rule had acted on the old value). Tab
    // goes to the grid's walk (Qt's would walk its own cells). Escape closes
    // the editor, the cell keeping its value, and ends an edit the grid had
    // opened for it (F2); it goes no further.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return false;
            if (isTabKey(key) && onTab) {
                onTab(key);
                return true;
            }
            if (key.key() == Qt::Key_Escape) {
                QStyledItemDelegate::eventFilter(object, event);
                if (spread_.EditMode()) act(spread_, [this] { spread_.pressKey(vbKeyEscape); });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int chosen = combo->currentIndex();
            if (chosen >= 0)
                act(spread_,
                    [&] { spread_.chooseComboItem(index.column() + 1, index.row() + 1, chosen); });
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    // Tab or Shift+Tab pressed in an editor: the table's.
    std::function<void(const QKeyEvent&)> onTab;
    // The table whose cells this delegate paints, in its frozen panes too.
    const QAbstractItemView* table = nullptr;

  private:
    Spread& spread_;
};

}  // namespace

namespace {

// The table of a grid; it tells whether a cell's editor is open.
class GridView : public QTableView {
  public:
    GridView(QWidget* parent, Spread& spread) : QTableView(parent), spread_(spread) {}
    // Makes the headers the sheet's (after the model is set: they need it).
    void dressHeaders() {
        header_ = giveSheetHeaders(*this, spread_);
        routeHeadings();
    }
    GridHeader& header() const { return *header_; }
    bool editing() const {
        if (state() == QAbstractItemView::EditingState) return true;
        for (GridView* pane : panes_)
            if (pane && pane->editing()) return true;
        return false;
    }
    // Hands the text of an editor open in the table (or in a frozen pane of
    // it) to the sheet and closes the editor; false when the cell refused
    // the text.
    bool commitOpenEditor() {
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
        if (editor && indexWidget(cell) == editor)
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        return !cells->takeRefusal() && taken;
    }
    // Tab walks the grid's cells from the one it was pressed in (an open
    // editor's, whatever the end of that edit does), and leaves the grid
    // past the last (before the first) as Ctrl+Tab leaves it from any cell:
    // the focus goes on as from any control of the window. A text the cell
    // refused keeps the key from acting.
    void tabKey(const QKeyEvent& key) {
        if (table_) {
            table_->tabKey(key);
            return;
        }
        const bool backwards =
            key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
        const bool leave = (key.modifiers() & Qt::ControlModifier) != 0;
        const QModelIndex from = currentIndex();
        bool acted = false, walked = false;
        act(spread_, [&] {
            acted = true;
            if (!leave)
                walked = spread_.pressTab(backwards, from.isValid() ? from.column() + 1 : 0,
                                          from.isValid() ? from.row() + 1 : 0);
        });
        if (acted && !walked) QWidget::focusNextPrevChild(!backwards);
    }
    // Clicks in the frozen panes go where the table's own clicks go.
    std::function<void(const QModelIndex&)> onCellClicked;
    // The mouse over the cells and headings selects as in a spreadsheet: a
    // drag from a cell (`add` with Ctrl held, keeping the blocks before), a
    // Shift+click, a heading pressed (`extend` with Shift held, `entered`
    // when the button, held down, comes onto another heading). The panes
    // hand theirs to the table.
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
    void followHeaders() {
        const QHeaderView* cols = horizontalHeader();
        // Where the table places them itself.
        const int top =
            std::clamp(cols->sizeHint().height(), cols->minimumHeight(), cols->maximumHeight());
        const QMargins wanted(rowHeadersWidth(), cols->isHidden() ? 0 : top, 0, 0);
        if (viewportMargins() != wanted) updateGeometries();
        for (const QPointer<GridView>& follower : followers_)
            if (follower) follower->takeLeaderColumns();
    }
    // How wide the table places its row headers (0 when they are hidden).
    int rowHeadersWidth() const {
        const QHeaderView* rows = verticalHeader();
        if (rows->isHidden()) return 0;
        return std::clamp(rows->sizeHint().width(), rows->minimumWidth(), rows->maximumWidth());
    }
    // Keeps the first `cols` columns and `rows` rows in place while the rest
    // scroll: panes over the table show them (columns, rows, and their corner).
    void freeze(int cols, int rows, const std::vector<grid::Span>& spans) {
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
    GridView* pane(int k) const { return panes_[k]; }
    // A cell brought into view (the active cell as it moves) is shown where
    // the panes leave the table in sight: a frozen row or column never
    // scrolls the table, and a cell that would lie under a pane comes out
    // from under it.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (table_ || !index.isValid()) {
            QTableView::scrollTo(index, hint);
            return;
        }
        const bool frozenRow = index.row() < rows_, frozenCol = index.column() < cols_;
        QScrollBar* down = verticalScrollBar();
        QScrollBar* across = horizontalScrollBar();
        const int wasDown = down->value(), wasAcross = across->value();
        QTableView::scrollTo(index, hint);
        if (frozenRow) down->setValue(wasDown);
        if (frozenCol) across->setValue(wasAcross);
        int frozenHeight = 0, frozenWidth = 0;
        for (int r = 0; r < rows_ && r < model()->rowCount(); ++r)
            if (!isRowHidden(r)) frozenHeight += rowHeight(r);
        for (int c = 0; c < cols_ && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c)) frozenWidth += columnWidth(c);
        while (!frozenRow && visualRect(index).top() < frozenHeight &&
               down->value() > down->minimum())
            down->setValue(down->value() - 1);
        while (!frozenCol && visualRect(index).left() < frozenWidth &&
               across->value() > across->minimum())
            across->setValue(across->value() - 1);
    }
    int frozenCols() const { return cols_; }
    int frozenRows() const { return rows_; }

    // Drawn as the continuation of the leader's table (a totals row under the
    // grid it sums): its row headers and columns as wide as the leader draws
    // its own, its sideways scroll the leader's, and no scroll bar of its own
    // but an idle one under the leader's, so that both tables' cells end alike.
    void followUnder(GridView* leader) {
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
    bool following() const { return leader_ != nullptr; }

    // The panes draw at the table's own scroll offsets, to the pixel: the
    // frozen rows (the headings) move sideways with the cells under them, the
    // frozen columns up and down, whatever range each pane's own scroll bar
    // would allow.
    void followOffsets() {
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

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
            tabKey(*static_cast<QKeyEvent*>(event));
            return true;
        }
        return QTableView::event(event);
    }
    // Only the left button acts on the cells: another button's click changes
    // nothing (it would mark a cell that is not the active one). A press with
    // Shift shapes the block from the active cell; a drag selects a block.
    void mousePressEvent(QMouseEvent* event) override {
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
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_.isValid() || !(event->buttons() & Qt::LeftButton)) {
            if (!(event->buttons() & Qt::LeftButton)) QTableView::mouseMoveEvent(event);
            return;
        }
        const QModelIndex at = cellNear(event->position().toPoint());
        if (!at.isValid() || at == over_ || (at == pressed_ && !dragged_)) return;
        over_ = at;
        dragged_ = true;
        if (owner().onDragged) owner().onDragged(pressed_, at, addBlock_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        dropClick_ = dragged_;
        pressed_ = QPersistentModelIndex();
        over_ = QPersistentModelIndex();
        dragged_ = false;
        QTableView::mouseReleaseEvent(event);
        dropClick_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }
    // F2 opens the cell as a spreadsheet does: the caret after its text and
    // none of it selected, so the keys typed next add to it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool opened = QTableView::edit(index, trigger, event);
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index));
            opened && line && trigger == EditKeyPressed)
            line->end(false);
        return opened;
    }
    // While an editor's text goes to the sheet, the action that takes it
    // does not commit the same editor again.
    void commitData(QWidget* editor) override {
        committing_ = true;
        QTableView::commitData(editor);
        committing_ = false;
    }
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        place();
    }
    // The frozen panes draw the active cell's focus as the table gains or loses it.
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        updatePanes();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableView::focusOutEvent(event);
        updatePanes();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        place();
        if (table_) table_->followOffsets();
        takeLeaderOffset();
        // The leader's scroll bar may have come or gone with its new size.
        for (const QPointer<GridView>& follower : followers_)
            if (follower) follower->takeLeaderColumns();
    }
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        (table_ ? table_ : this)->followOffsets();
        takeLeaderOffset();
    }

  private:
    GridView& owner() { return table_ ? *table_ : *this; }
    void updatePanes() {
        for (GridView* pane : panes_)
            if (pane) pane->viewport()->update();
    }
    // The leader's widths of the row headers and of each column, here.
    void takeLeaderColumns() {
        if (!leader_) return;
        // Where the leader's cells begin: its row headers as its table places them.
        const int rowHeaders = leader_->rowHeadersWidth();
        if (verticalHeader()->minimumWidth() != rowHeaders ||
            verticalHeader()->maximumWidth() != rowHeaders)
            verticalHeader()->setFixedWidth(rowHeaders);
        // A scroll bar beside the cells where the leader has one, however
        // few the rows: the cells here end where the leader's end.
        const auto bar = leader_->verticalScrollBar()->isVisibleTo(leader_)
                             ? Qt::ScrollBarAlwaysOn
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
    // The leader's sideways scroll, to the pixel, whatever range this
    // table's own (hidden) scroll bar would allow.
    void takeLeaderOffset() {
        if (!leader_) return;
        const int offset = leader_->horizontalHeader()->offset();
        if (horizontalHeader()->offset() == offset) return;
        horizontalHeader()->setOffset(offset);
        viewport()->update();
    }
    // The cell under the mouse, or the nearest one when the drag has gone
    // past the table's edge.
    QModelIndex cellNear(QPoint p) const {
        const int x = std::clamp(p.x(), 0, std::max(0, viewport()->width() - 1));
        const int y = std::clamp(p.y(), 0, std::max(0, viewport()->height() - 1));
        int row = rowAt(y), col = columnAt(x);
        if (row < 0) row = model()->rowCount() - 1;
        if (col < 0) col = model()->columnCount() - 1;
        return model()->index(row, col);
    }
    // The headings select rows and columns through the grid, not Qt's own
    // selection (which the grid's blocks would draw over).
    void routeHeadings() {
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
                const auto [first, last] = cell(section);
                if (owner().onHeading) owner().onHeading(o, first, last, headingShift_, true);
            });
        }
    }

    // Pane 0 holds the frozen columns, 1 the frozen rows, 2 the corner of both.
    GridView* makePane(int k) {
        auto* pane = new GridView(this, spread_);
        pane->table_ = this;
        pane->setModel(model());
        pane->dressHeaders();
        pane->setSelectionModel(selectionModel());
        // A delegate of its own: a delegate tells every view it serves that
        // an editor's text is to be kept, and the view that did not open
        // that editor would be told of one that is not its own.
        auto* delegate = new GridDelegate(pane, spread_);
        delegate->onTab = [pane](const QKeyEvent& key) { pane->tabKey(key); };
        delegate->table = this;
        pane->setItemDelegate(delegate);
        pane->setTabKeyNavigation(false);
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

    // The pane shows the table's sizes, hidden rows and columns and spans,
    // and only its frozen part.
    void copyInto(GridView& pane, int k, const std::vector<grid::Span>& spans) {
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

    void place() {
        const int f = frameWidth();
        int width = verticalHeader()->width(), height = horizontalHeader()->height();
        for (int c = 0; c < cols_ && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c)) width += columnWidth(c);
        for (int r = 0; r < rows_ && r < model()->rowCount(); ++r)
            if (!isRowHidden(r)) height += rowHeight(r);
        const int fullWidth = viewport()->width() + verticalHeader()->width();
        const int fullHeight = viewport()->height() + horizontalHeader()->height();
        if (panes_[0]) panes_[0]->setGeometry(f, f, width, fullHeight);
        if (panes_[1]) panes_[1]->setGeometry(f, f, fullWidth, height);
        if (panes_[2]) panes_[2]->setGeometry(f, f, width, height);
        followOffsets();
    }

    Spread& spread_;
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
    bool dragged_ = false, addBlock_ = false, dropClick_ = false;
    bool headingShift_ = false;  // a heading pressed with Shift
};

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
                ShownSheet shown(spread);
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
            ShownSheet shown(spread);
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
            ShownSheet shown(spread);
            spread.selectBlock(from.column() + 1, from.row() + 1, to.column() + 1, to.row() + 1,
                               add);
        });
    };
    view->onShiftClicked = [&w, &spread](const QModelIndex& index) {
        if (w.syncing()) return;
        act([&] {
            ShownSheet shown(spread);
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
            ShownSheet shown(spread);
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
        ShownSheet shown(spread_);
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
