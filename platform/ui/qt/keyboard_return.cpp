// Where the keyboard goes as the component's windows come and go.
#include "platform/ui/qt/keyboard_return.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tds::ui::qt {

namespace {

xcb_connection_t* xConnection() {
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The window that property of `window` names, XCB_WINDOW_NONE for none.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&named, xcb_get_property_value(reply), sizeof named);
    std::free(reply);
    return named;
}

// A window of the application that takes the keyboard: a window or a
// dialog, not a pop-up, a tool tip or a splash screen.
bool takesKeyboard(const QWidget* w) {
    if (!w || !w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating)) return false;
    if (w->windowFlags() & Qt::WindowDoesNotAcceptFocus) return false;
    return w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
}

// The windows that took the keyboard, in the order they were shown.
std::vector<QPointer<QWidget>>& shownOrder() {
    static std::vector<QPointer<QWidget>> order;
    return order;
}

// The window the keyboard belongs to now: the modal window in front, else
// the window the one that closed was opened from, else the newest window
// still open.
QWidget* windowInFront(QWidget* opener) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (opener && opener->isVisible()) return opener;
    auto& order = shownOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    return nullptr;
}

// Whether the keyboard reaches no window: an X server without a window
// manager gives it to the root window when the window holding it goes away.
bool keyboardNowhere(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply) return false;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    return focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
           focus == rootWindow(c);
}

// The program's window the X server has the keyboard on, nullptr for none.
QWidget* windowWithKeyboard(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply) return nullptr;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == focus) return w;
    return nullptr;
}

// Under a window manager the keyboard comes back a moment after a close, and
// Qt may miss it (the window under a closing dialog is activated while the
// dialog still stands over it): for a short while after the close, Qt follows
// the server's keyboard, until the two agree.
void followTheManager(QPointer<QWidget> front, int looksLeft) {
    constexpr int kLookEveryMs = 50;
    QTimer::singleShot(kLookEveryMs, qApp, [front, looksLeft] {
        xcb_connection_t* c = xConnection();
        if (!c || !front || !front->isVisible()) return;
        QWidget* holder = windowWithKeyboard(c);
        if (holder && QApplication::activeWindow() == holder) return;
        if (holder) {
            QApplication::setActiveWindow(holder);
            return;
        }
        if (looksLeft > 0) followTheManager(front, looksLeft - 1);
    });
}

// The window the keyboard went from has closed: once the close has been
// dealt with, the window in front gets it back, unless it went elsewhere
// (another program's window the person chose meanwhile).
void afterClose(QWidget* opener) {
    QTimer::singleShot(0, qApp, [opener = QPointer<QWidget>(opener)] {
        xcb_connection_t* c = xConnection();
        QWidget* front = windowInFront(opener);
        if (!c || !front) return;
        if (windowManagerRuns()) {
            // The manager hands the keyboard back on its own; asked, it does
            // so where it has not yet.
            QWidget* active = QApplication::activeWindow();
            if (!active || !active->isVisible()) front->activateWindow();
            constexpr int kLooks = 40;  // two seconds
            followTheManager(front, kLooks);
            return;
        }
        if (keyboardNowhere(c)) handKeyboardTo(front);
    });
}

// The window a widget stands in, when a person's click there should give it
// the keyboard: no window manager does it, no pop-up takes the click, and no
// modal window keeps that window from taking input.
QWidget* windowToActivateOnClick(QObject* target) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (!takesKeyboard(window) || QApplication::activeWindow() == window) return nullptr;
    if (QApplication::activePopupWidget()) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return nullptr;
    if (windowManagerRuns()) return nullptr;
    return window;
}

class KeyboardReturn : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (auto* w = qobject_cast<QWidget*>(target); takesKeyboard(w)) shown(w);
                break;
            case QEvent::Hide:
                // A window closed or hidden by the program; one the window
                // system hides (minimised) leaves the keyboard to it.
                if (auto* w = qobject_cast<QWidget*>(target);
                    takesKeyboard(w) && !event->spontaneous())
                    hidden(w);
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // Before the click acts, the window becomes the active one,
                // where the keys go. Qt has already put the focus where the
                // click gives it (before any filter hears the press), and the
                // activation would move it back to the control the window
                // had: the control clicked keeps it.
                if (QWidget* window = windowToActivateOnClick(target)) {
                    QPointer<QWidget> clicked = window->focusWidget();
                    handKeyboardTo(window);
                    if (clicked && QApplication::focusWidget() != clicked)
                        clicked->setFocus(Qt::MouseFocusReason);
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    static void shown(QWidget* w) {
        auto& order = shownOrder();
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                    order.end());
        order.emplace_back(w);
        // A window manager gives a new window the keyboard; without one, the
        // window takes it once it is on the screen (the show has mapped it).
        if (!xConnection() || windowManagerRuns()) return;
        QTimer::singleShot(0, w, [w] {
            QWidget* modal = QApplication::activeModalWidget();
            if (w->isVisible() && (!modal || modal == w)) handKeyboardTo(w);
        });
    }

    static void hidden(QWidget* w) {
        QWidget* opener = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!opener && w->windowHandle() && w->windowHandle()->transientParent()) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == w->windowHandle()->transientParent()) opener = top;
        }
        afterClose(opener);
    }
};

}  // namespace

void installKeyboardReturn() {
    static KeyboardReturn* watch = nullptr;
    if (watch || !qApp) return;
    watch = new KeyboardReturn(qApp);
    qApp->installEventFilter(watch);
}

bool windowManagerRuns() {
    xcb_connection_t* c = xConnection();
    if (!c) return false;
    static const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    // The manager's window names itself too: a property left by a manager
    // that has gone names a window that no longer does.
    const xcb_window_t manager = windowProperty(c, rootWindow(c), check);
    return manager != XCB_WINDOW_NONE && windowProperty(c, manager, check) == manager;
}

void handKeyboardTo(QWidget* window) {
    if (!window || !window->isVisible()) return;
    xcb_connection_t* c = xConnection();
    if (!c) return;
    if (windowManagerRuns()) {
        window->activateWindow();
        return;
    }
    // The server's current time: a time Qt kept from an earlier event may be
    // older than the last focus change, and the server would ignore it.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(c);
    // Qt hears of it from the server later; the click or key on its way
    // meanwhile already meets the window active.
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

}  // namespace tds::ui::qt
