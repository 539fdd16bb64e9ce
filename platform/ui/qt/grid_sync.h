#pragma once
// A grid's table brought to what the grid's model says. Internal to the
// frontend.
#include <QPointer>
#include <vector>

#include "platform/grid/cell_format.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/sheet_tabs.h"

namespace tds::grid {
class Sheet;
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

class GridModel;
class GridView;
class WidgetHost;

// Each call brings the table to the sheet shown: its cells, the sizes of its
// rows and columns, its headers, joined cells and frozen panes, the rows a
// page holds, the selected blocks and the active cell, and the sheet tabs to
// the workbook. Nothing while the grid's painting is suspended, and nothing
// but the tabs while a cell is being edited.
class GridSync {
  public:
    GridSync(WidgetHost& w, grid::Spread& spread, GridView* view, GridModel* model,
             SheetTabs* tabs);
    void operator()();

  private:
    // What the sheet's texts need is measured again only when the sheet
    // changed. The window gives the table the model's font after its first
    // drawing: figures measured in the desktop's font would be too wide.
    void measure(const grid::Sheet& sheet);
    // The column headers shown or not, and a grid under another taking its
    // widths from the one above.
    void sizeHeaders();
    // The model's widths, but no figure or caption word cut short: the
    // windows were sized for a narrower font than this desktop's.
    void sizeColumnsAndRows(const grid::Sheet& sheet);
    void joinAndFreeze(const grid::Sheet& sheet);
    // Page Up and Page Down go as many rows as the table shows at a time.
    void tellPageRows();
    // The grid's selected blocks are drawn highlighted, and only they: a
    // cell a person clicked is the active cell, framed where the program
    // keeps it, not left highlighted where it no longer is.
    void showSelection();

    WidgetHost& w_;
    grid::Spread& spread_;
    GridView* view_;
    GridModel* model_;
    QPointer<SheetTabs> tabs_;
    Measured measured_;
    std::vector<grid::Span> spans_;
    int shownSheet_ = 0;
};

}  // namespace tds::ui::qt
