// The grid's own actions for what a person does on its table: the keys it
// takes, and clicks, drags and headings selecting as in a spreadsheet.
#include "platform/ui/qt/grid_actions.h"

#include <QTableView>
#include <memory>
#include <utility>

#include "platform/grid/spread.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/binding.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/grid_view.h"

namespace tds::ui::qt {

using grid::ShownSheetAddressed;
using grid::Spread;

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
            dispatchUserAction(spread, [&] { spread.pressKey(code, shift); });
            return true;
        case 'C':
        case 'V':
        case 'X':
            // Copy, paste and cut are the grid's too (through the desktop's
            // clipboard): the window's KeyDown, locks and kinds apply.
            if ((shift & (vbCtrlMask | vbAltMask)) != vbCtrlMask) return false;
            dispatchUserAction(spread, [&] { spread.pressKey(code, shift); });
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
            dispatchUserAction(spread, [&] { spread.pressKey(code, shift); });
            return true;
        }
        default:
            return false;
    }
}

void wireCellActions(WidgetHost& w, Spread& spread, GridView* view) {
    // A press whose focus move the control left refused (a date it refuses)
    // ends there: no cell is clicked and no block dragged; the keyboard stays
    // where the refusal put it.
    auto refused = [&w, &spread] {
        return w.refusedFocus == &spread && w.form().ActiveControl() != &spread;
    };
    // A click is the grid's click: the active cell moves (LeaveCell may
    // refuse), a check box ticks, a button cell is pressed.
    view->onCellClicked = [&w, &spread, refused](const QModelIndex& index) {
        if (w.syncing()) return;
        const bool skip = refused();
        if (w.refusedFocus == &spread) w.refusedFocus = nullptr;
        if (skip) return;
        dispatchUserAction(spread, [&] {
            ShownSheetAddressed shown(spread);
            spread.clickCell(index.column() + 1, index.row() + 1);
        });
    };
    QObject::connect(view, &QTableView::clicked, view, [view](const QModelIndex& index) {
        if (!view->clickDropped()) view->onCellClicked(index);
    });
    // A drag over cells, a Shift+click and the headings select blocks as a
    // spreadsheet does; the active cell stays where the block began.
    view->onDragged = [&w, &spread, refused](const QModelIndex& from, const QModelIndex& to,
                                             bool add) {
        if (w.syncing() || refused()) return;
        dispatchUserAction([&] {
            ShownSheetAddressed shown(spread);
            spread.selectBlock(from.column() + 1, from.row() + 1, to.column() + 1, to.row() + 1,
                               add);
        });
    };
    view->onShiftClicked = [&w, &spread](const QModelIndex& index) {
        if (w.syncing()) return;
        dispatchUserAction([&] {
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
        dispatchUserAction([&] {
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

}  // namespace tds::ui::qt
