#pragma once
// A person's keys and mouse on a grid, handed to the grid's own actions.
// Internal to the frontend.
namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

class GridView;
class WidgetHost;

// A key on the grid: true when the grid took it. Moving, clearing, copy,
// paste and cut are the grid's own, and Space on a button cell or a check
// box; every other key goes on as the window's.
bool gridKey(grid::Spread& spread, int code, int shift);

// A click on a cell, a drag over cells, a Shift+click and a heading pressed
// in the table (or its frozen panes) become the grid's click and selected
// blocks, on the sheet shown. Nothing acts while the window is being set
// from the model.
void wireCellActions(WidgetHost& w, grid::Spread& spread, GridView* view);

}  // namespace tds::ui::qt
