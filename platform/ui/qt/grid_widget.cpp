// The spreadsheet grid drawn by a Qt table: the table with its model and
// delegate, the sheets' tabs under it, and a person's clicks, ticks, edits
// and keys handed to the grid's own actions.
#include "platform/ui/qt/grid_widget.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "platform/grid/spread.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/grid_actions.h"
#include "platform/ui/qt/grid_model.h"
#include "platform/ui/qt/grid_sync.h"
#include "platform/ui/qt/grid_view.h"
#include "platform/ui/qt/sheet_tabs.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

std::unique_ptr<Binding> gridBinding(WidgetHost& w, grid::Spread& spread, QWidget* parent) {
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
    view->takeOwnDelegate();
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::EditKeyPressed);
    // The grid's blocks are the selection drawn; Qt's table makes none of its own.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    b->widget = box;
    b->focus = view;
    routeViewportMouse(view, box, spread);
    setOpenEditCommit(view, [view] { return view->commitOpenEditor(); });
    QObject::connect(view, &QObject::destroyed, [view] { setOpenEditCommit(view, {}); });
    b->key = [&spread, view](int code, int shift) {
        return view->byKey([&] { return gridKey(spread, code, shift); });
    };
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
