#pragma once
// The grid's Qt item model and widget. Internal to the frontend.
#include <QAbstractTableModel>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "platform/grid/spread.h"
#include "platform/ui/qt/form_window.h"

class QTableView;

namespace tds::ui::qt {

// Reads the sheet the grid shows, whichever sheet the code addresses.
class ShownSheet {
  public:
    explicit ShownSheet(const grid::Spread& s)
        : s_(const_cast<grid::Spread&>(s)), saved_(s.Sheet()) {
        if (saved_ != s_.ActiveSheet()) s_.Sheet(s_.ActiveSheet());
    }
    ~ShownSheet() {
        if (s_.Sheet() != saved_) s_.Sheet(saved_);
    }

  private:
    grid::Spread& s_;
    int saved_;
};

// The sheet a grid shows, as Qt's table sees it: rows and columns from 1 in
// the grid are 0 in Qt; texts, check boxes, colours, bold, notes and locks
// come from the cells' formats. Edits go back through the grid's own actions.
class GridModel : public QAbstractTableModel {
  public:
    GridModel(FormWindow& window, grid::Spread& spread);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The sheet changed: size, texts and formats are read again.
    void refresh();

  private:
    FormWindow& window_;
    grid::Spread& spread_;
    int rows_ = 0, cols_ = 0;
};

std::unique_ptr<Binding> gridBinding(FormWindow& window, grid::Spread& spread, QWidget* parent);

// A header cell as the grid draws it (the test kit reads it): column from 1
// (0: the corner over the row headers), header row from 0; its place in the
// window, its text, and whether the text fits (no word cut, no line lost).
struct DrawnHeaderCell {
    QRect rect;
    QString text;
    bool textFits = true;
};
std::optional<DrawnHeaderCell> drawnHeaderCell(QTableView& view, int col, int headerRow);
// A key on the grid: true when the grid took it.
bool gridKey(grid::Spread& spread, int code, int shift);

}  // namespace tds::ui::qt
