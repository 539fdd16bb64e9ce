#pragma once
// The grid's Qt item model and widget. Internal to the frontend.
#include <QAbstractTableModel>
#include <memory>
#include <utility>

#include "platform/grid/spread.h"
#include "platform/ui/qt/binding.h"

namespace tds::ui::qt {

// The sheet a grid shows, as Qt's table sees it: rows and columns from 1 in
// the grid are 0 in Qt; texts, check boxes, colours, bold, notes and locks
// come from the cells' formats. Edits go back through the grid's own actions.
class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(grid::Spread& spread);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The sheet changed: size, texts and formats are read again.
    void refresh();
    // Whether the grid refused a text handed to it since the last call.
    bool takeRefusal() { return std::exchange(refused_, false); }

  private:
    grid::Spread& spread_;
    int rows_ = 0, cols_ = 0;
    bool refused_ = false;
};

// The grid's widget: its table, the sheets' tabs under it, and the keys that
// move and clear in it (the binding's key).
std::unique_ptr<Binding> gridBinding(WidgetHost& window, grid::Spread& spread, QWidget* parent);

}  // namespace tds::ui::qt
