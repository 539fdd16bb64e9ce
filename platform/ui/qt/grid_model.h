#pragma once
// The sheet a grid shows, as Qt's table sees it. Internal to the frontend.
#include <QAbstractTableModel>
#include <utility>

namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

// Rows and columns from 1 in the grid are 0 in Qt; texts, check boxes,
// colours, bold, notes and locks come from the cells' formats, of the sheet
// shown whichever sheet the code addresses. Edits go back through the grid's
// own actions.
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

}  // namespace tds::ui::qt
