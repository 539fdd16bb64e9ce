// The test kit on menus: pop-up menus, a window's menu bar and the host
// program's own window and menus.
#include "platform/ui/qt/qt_testkit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

// A menu hands its pick to the event loop, to run once the click is over; a
// person's next step comes after it, so the pick runs now (a window it opens
// runs its loop here, as one a button opens does).
void deliverPicks() {
    QCoreApplication::sendPostedEvents();
}

}  // namespace

std::vector<std::string> popupMenuEntries() {
    std::vector<std::string> entries;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (QAction* a : menu->actions())
            entries.push_back(a->isSeparator() ? "" : a->text().toStdString());
    return entries;
}

ScreenRect popupMenuPlace() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return {};
    const QRect r = menu->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool choosePopupEntry(const std::string& caption) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    for (QAction* a : menu->actions()) {
        if (a->text().toStdString() == caption && a->isEnabled()) {
            // As a person picks it: the pointer onto the entry, pressed and
            // let go there, through the window system as a click on the
            // screen arrives (the menu closes itself as it takes the click).
            QWindow* window = menu->windowHandle();
            if (!window) return false;
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            deliverPicks();
            return true;
        }
    }
    return false;
}

std::vector<std::string> menuBarMenus(const Form& form) {
    std::vector<std::string> menus;
    FormWindow* w = FormWindow::windowOf(form);
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    if (bar)
        for (QAction* a : bar->actions())
            if (a->isVisible()) menus.push_back(a->text().toStdString());
    return menus;
}

bool chooseMenuBarEntry(const Form& form, const std::string& menu, const std::string& entry) {
    FormWindow* w = FormWindow::windowOf(form);
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    if (!bar) return false;
    for (QAction* a : bar->actions()) {
        if (a->text().toStdString() != menu || !a->menu()) continue;
        Q_EMIT a->menu()->aboutToShow();  // as it opens: the entries as they are now
        for (QAction* e : a->menu()->actions()) {
            if (e->text().toStdString() == entry && e->isEnabled()) {
                e->trigger();
                deliverPicks();
                return true;
            }
        }
    }
    return false;
}

std::vector<std::pair<std::string, bool>> hostMenuEntries() {
    std::vector<std::pair<std::string, bool>> entries;
    QMainWindow* m = hostWindow();
    if (!m) return entries;
    for (QAction* menu : m->menuBar()->actions()) {
        if (!menu->menu()) continue;
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) entries.emplace_back(a->text().toStdString(), a->isEnabled());
    }
    return entries;
}

bool chooseHostMenuEntry(const std::string& caption) {
    QMainWindow* m = hostWindow();
    if (!m) return false;
    for (QAction* menu : m->menuBar()->actions()) {
        if (!menu->menu()) continue;
        for (QAction* a : menu->menu()->actions()) {
            if (a->text().toStdString() == caption && a->isEnabled()) {
                a->trigger();
                deliverPicks();
                return true;
            }
        }
    }
    return false;
}

bool hostWindowOpen() {
    return hostWindow() != nullptr;
}

void closeHostWindow() {
    if (QMainWindow* m = hostWindow()) m->close();
}

ScreenRect hostWindowOnScreen() {
    QMainWindow* m = hostWindow();
    if (!m) return {};
    const QRect r = m->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool hostTextWhole() {
    QMainWindow* m = hostWindow();
    auto* body = m ? qobject_cast<QLabel*>(m->centralWidget()) : nullptr;
    if (!body) return false;
    const QRect inside = body->contentsRect();
    const int needed =
        body->hasHeightForWidth() ? body->heightForWidth(body->width()) : body->sizeHint().height();
    return needed <= body->height() && inside.width() > 0 &&
           body->mapTo(m, QPoint(body->width(), 0)).x() <= m->width();
}

}  // namespace tds::ui::qt::testkit
