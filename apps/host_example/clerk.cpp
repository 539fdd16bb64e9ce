// A clerk for the example hosts' tests: preloaded into a host (LD_PRELOAD), it
// starts with the host's Qt application and works the component's windows
// with real mouse clicks and keys, in the order a clerk does: a projection
// from the projection window (every employee), its summary closed, the
// projection window closed, then the income-tax settings window opened and
// closed. In a host with a main window of its own (qt_host) it opens each
// window with the main window's buttons and closes the main window at the end.
//
// It waits for states (a window up, in front, ready for keys), never for time,
// and writes what it does to stderr: "clerk: <step>" per step taken, "clerk:
// done" at the end; "clerk: message <text>" for a message box, which it
// answers with its default button; "clerk: gave up at <step>" when a step's
// window did not come within a minute, and then it closes every window so the
// host's calls return.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Step {
    const char* what;
    bool hostWindow;  // a step on the host's own main window: skipped without one
    std::function<bool()> ready;
    std::function<void()> act;
};

void say(const QString& text) {
    std::fprintf(stderr, "clerk: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QMainWindow* hostWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "PayrollWindow" && w->isVisible())
            return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

// Shown on the screen and the active window, so keys sent now reach it.
// Without a window manager nobody activates a new window: it is asked to,
// and looked at again at the next turn.
bool ready(QWidget* w) {
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
        return false;
    if (!w->isActiveWindow()) {
        w->activateWindow();
        return false;
    }
    return true;
}

// The component's window of that name, in front of every other and ready.
QWidget* front(const char* name) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == name && ready(modal) ? modal : nullptr;
}

// The host's main window, ready, with no window of the component over it.
bool hostInFront() {
    return !QApplication::activeModalWidget() && ready(hostWindow());
}

void clickChild(QWidget* window, const char* name) {
    auto* button = window ? window->findChild<QWidget*>(name) : nullptr;
    if (!button) {
        say(QString("no %1 in %2").arg(name, window ? window->objectName() : "no window"));
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

void pressKey(QWidget* window, Qt::Key key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

QAbstractItemView* employeeList() {
    QWidget* dialog = front("FrmSelectEmployees");
    return dialog ? dialog->findChild<QAbstractItemView*>("LstEmployees") : nullptr;
}

// The first column shown, where the check boxes are.
int firstColumn(QAbstractItemView* view) {
    auto* tree = qobject_cast<QTreeView*>(view);
    int column = 0;
    while (tree && column + 1 < view->model()->columnCount() && tree->isColumnHidden(column))
        ++column;
    return column;
}

// Ticked, or a row a person cannot tick (no check box, or disabled).
bool ticked(QAbstractItemView* view, int row) {
    const QModelIndex item = view->model()->index(row, firstColumn(view));
    const Qt::ItemFlags flags = item.flags();
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) ||
        item.data(Qt::CheckStateRole).isNull())
        return true;
    return item.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Ticks the list's first row, "All Employees", with a click on its check box.
void tickAll() {
    QAbstractItemView* view = employeeList();
    if (!view) return;
    for (int row = 0; row < 1 && row < view->model()->rowCount(); ++row) {
        const QModelIndex item = view->model()->index(row, firstColumn(view));
        view->scrollTo(item);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QPoint at = view->style()
                              ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view)
                              .center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        return;
    }
}

// The "All Employees" row shows its tick.
bool everyoneTicked() {
    QAbstractItemView* view = employeeList();
    if (!view || view->model()->rowCount() < 2) return false;
    const QModelIndex all = view->model()->index(0, firstColumn(view));
    return all.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

std::vector<Step> script() {
    return {
        {"the host opens the projection window", true, hostInFront,
         [] { clickChild(hostWindow(), "ShowProjectionWindow"); }},
        {"Process Projection", false, [] { return front("FrmProjection") != nullptr; },
         [] { clickChild(front("FrmProjection"), "CmdProjection"); }},
        {"Enter in the constraint dialog", false,
         [] { return front("FrmSelectConstraints") != nullptr; },
         [] { pressKey(front("FrmSelectConstraints"), Qt::Key_Return); }},
        {"All Employees ticked", false, [] { return employeeList() != nullptr; }, tickAll},
        {"OK in the employee dialog", false, everyoneTicked,
         [] { clickChild(front("FrmSelectEmployees"), "CmdOk"); }},
        {"the summary closed", false, [] { return front("frmTDSSummary") != nullptr; },
         [] { clickChild(front("frmTDSSummary"), "cmdClose"); }},
        {"the projection window closed", false, [] { return front("FrmProjection") != nullptr; },
         [] { clickChild(front("FrmProjection"), "cmdCancel"); }},
        {"the host opens the settings window", true, hostInFront,
         [] { clickChild(hostWindow(), "ShowIncomeTaxSettings"); }},
        {"the settings window closed", false,
         [] { return front("frmIncomeTaxSettings") != nullptr; },
         [] { clickChild(front("frmIncomeTaxSettings"), "cmdClose"); }},
        {"the host window closed", true, hostInFront, [] { hostWindow()->close(); }},
    };
}

// Closes every window, so that the host's calls return.
void closeEverything() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->done(0);
        else
            w->close();
    }
}

struct Clerk {
    std::vector<Step> steps = script();
    std::size_t next = 0;
    QElapsedTimer waited;
    bool stopped = false;
};

// One turn of the clerk. The next turn is queued first: a step that opens a
// window returns only when the window closes, and the turns go on inside the
// window's own event loop.
void turn(const std::shared_ptr<Clerk>& clerk) {
    if (clerk->stopped) return;
    QTimer::singleShot(50, qApp, [clerk] { turn(clerk); });
    // A message box is answered with its default button.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        say("message " + box->text());
        QAbstractButton* answer = box->defaultButton();
        if (!answer) answer = box->buttons().value(0);
        if (answer) QTest::mouseClick(answer, Qt::LeftButton);
        return;
    }
    auto& steps = clerk->steps;
    while (clerk->next < steps.size() && steps[clerk->next].hostWindow && !hostWindow())
        ++clerk->next;
    if (clerk->next >= steps.size()) {
        say("done");
        clerk->stopped = true;
        return;
    }
    const Step step = steps[clerk->next];
    if (step.ready()) {
        ++clerk->next;
        clerk->waited.restart();
        say(step.what);
        step.act();
    } else if (clerk->waited.elapsed() > 60000) {
        QWidget* modal = QApplication::activeModalWidget();
        QAbstractItemView* list =
            modal ? modal->findChild<QAbstractItemView*>("LstEmployees") : nullptr;
        say(QString("gave up at %1 (in front: %2, active: %3, employees listed: %4)")
                .arg(step.what, modal ? modal->objectName() : "none",
                     modal && modal->isActiveWindow() ? "yes" : "no",
                     list ? QString::number(list->model()->rowCount()) : "none"));
        clerk->stopped = true;
        closeEverything();
    }
}

void startClerk() {
    auto clerk = std::make_shared<Clerk>();
    clerk->waited.start();
    QTimer::singleShot(50, qApp, [clerk] { turn(clerk); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startClerk)
