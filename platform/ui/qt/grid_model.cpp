// The grid's item model: what each cell of the sheet shown looks like in
// the table, and a person's edit handed to the grid.
#include "platform/ui/qt/grid_model.h"

#include <QFont>
#include <string>

#include "platform/grid/spread.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"

namespace tds::ui::qt {

namespace {

using grid::CellFormat;
using grid::ShownSheetAddressed;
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

}  // namespace

GridModel::GridModel(Spread& spread) : spread_(spread) {}

// A valid parent would be a cell, and cells have no rows under them. The count comes from rows_,
// not from the grid, because Qt must see it change only between the begin and end calls in
// refresh().
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Qt's cell (0, 0) is the grid's column 1, row 1.
    const int col = index.column() + 1, row = index.row() + 1;
    // Set up before the format is looked up and kept until the return, so that the format and
    // GetText() both come from the sheet shown.
    ShownSheetAddressed shown(spread_);
    const CellFormat& f = spread_.cellFormat(col, row);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A check box or button shows its caption from the format. A check box's own cell text
            // is its state, read under Qt::CheckStateRole.
            if (f.type == grid::CellTypeCheckBox) return QString::fromStdString(f.checkText);
            if (f.type == grid::CellTypeButton) return QString::fromStdString(f.buttonText);
            return QString::fromStdString(spread_.GetText(col, row));
        case Qt::CheckStateRole:
            // An empty answer keeps Qt from drawing a tick box in cells of other types.
            if (f.type != grid::CellTypeCheckBox) return {};
            // Only the exact text "1" counts as ticked; an empty cell or "0" is unticked.
            return spread_.GetText(col, row) == "1" ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return qtColour(f.backColor);
        case Qt::ForegroundRole:
            return qtColour(f.foreColor);
        case Qt::FontRole: {
            // Without a font here the cell is drawn in the view's own. The bold one sets nothing
            // but its weight, so Qt's standard delegates take family and size from the view.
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
    ShownSheetAddressed shown(spread_);
    const grid::Sheet& sheet = spread_.sheet();
    return QString::fromStdString(orientation == Qt::Horizontal ? sheet.columnHeader(section + 1)
                                                                : sheet.rowHeader(section + 1));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    ShownSheetAddressed shown(spread_);
    const int col = index.column() + 1, row = index.row() + 1;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int type = spread_.cellType(col, row);
    // A locked cell can still be selected and made current; only its editor stays shut.
    if (grid::editedInPlace(type) && !spread_.lockedForInput(col, row)) flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const int col = index.column() + 1, row = index.row() + 1;
    const std::string text = value.toString().toStdString();
    bool taken = false;
    dispatchUserAction([&] {
        ShownSheetAddressed shown(spread_);
        if (spread_.cellType(col, row) == grid::CellTypeComboBox)
            taken = spread_.chooseComboItem(col, row, text);
        else
            taken = spread_.enterCell(col, row, text);
    });
    // The mark stays until takeRefusal() reads it, and a later accepted edit does not clear it.
    // GridView::commitOpenEditor() therefore empties it before committing and reads it afterwards.
    if (!taken) refused_ = true;
    return taken;
}

void GridModel::refresh() {
    ShownSheetAddressed shown(spread_);
    const int rows = spread_.MaxRows(), cols = spread_.MaxCols();
    // Rows and columns added or taken away at the end, never a reset: the
    // table may be handling a person's click on one of its cells right now.
    if (rows > rows_) {
        // Qt wants the first and last new row, both included: growing from 3 rows to 5 announces 3
        // to 4. The stored count changes between the two calls.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // Shrinking from 5 rows to 3 takes away 3 to 4, again both included.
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
    // Every remaining cell is announced as changed, since nothing here tracks which ones did. An
    // empty sheet has no corner cells to name, hence the test.
    if (rows_ > 0 && cols_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    if (cols_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

}  // namespace tds::ui::qt
