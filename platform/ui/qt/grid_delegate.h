#pragma once
// How a grid's table paints and edits a cell. Internal to the frontend.
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;

namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

// Borders and note marks over the cell's own painting; a number cell's
// editor takes the characters of a number only, and a drop-down list edits
// through a combo box of the cell's entries. The cells are those of the
// sheet shown. Each view of a grid (its table and each frozen pane) has a
// delegate of its own.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(QObject* parent, grid::Spread& spread);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Enter goes on to the grid, whose window hands the typed text to the
    // sheet before its rule for Enter acts (Qt would hand it over only later,
    // from the event loop, after the rule had acted on the old value); in a
    // drop-down list's box it takes the entry shown and ends the edit, as a
    // choice from the dropped list does (the grid's close-up: the window
    // moves on once, as after Enter). Tab
    // goes to the grid's walk (Qt's would walk its own cells). Escape closes
    // the editor, the cell keeping its value, and ends an edit the grid had
    // opened for it (F2); it goes no further. A right-click elsewhere in the
    // grid leaves the edit open as it was.
    bool eventFilter(QObject* object, QEvent* event) override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // Tab or Shift+Tab pressed in an editor: the table's.
    std::function<void(const QKeyEvent&)> onTab;
    // The table whose cells this delegate paints, in its frozen panes too.
    const QAbstractItemView* table = nullptr;

  private:
    // Hands a drop-down list's choice to the sheet and closes the box.
    void endListEdit(QComboBox& box) const;

    grid::Spread& spread_;
};

}  // namespace tds::ui::qt
