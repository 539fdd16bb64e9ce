// The test kit of the desktop frontend: a private X server, a script runner
// inside Qt's event loop, the windows and widgets read back, and grabs.
#include "platform/ui/qt/qt_testkit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/testkit_support.h"

extern char** environ;

namespace tds::ui::qt::testkit {

using namespace detail;

namespace detail {

pid_t xvfbPid = 0;

void stopXvfb() {
    if (xvfbPid > 0) {
        kill(xvfbPid, SIGTERM);
        waitpid(xvfbPid, nullptr, 0);
        xvfbPid = 0;
    }
}

// Starts Xvfb, which picks a free display and writes its number to a pipe.
std::string spawnXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return "cannot make a pipe for Xvfb";
    std::string fd = std::to_string(fds[1]);
    // -noreset: an X server left with no client resets itself, and a program
    // connecting meanwhile (a tds gui the test starts) is turned away.
    std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                     "0",    "1280x1024x24", "-nolisten", "tcp",
                                     "-dpi", "96",           "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Neither of the test's own outputs: were the test to die, its runner
    // would otherwise wait on the server, which still held them, instead of
    // reporting the death.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        return "cannot start Xvfb (is the xvfb package installed?)";
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, kPatienceMs) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return "Xvfb did not start";
    }
    xvfbPid = pid;
    std::atexit(stopXvfb);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    return "";
}

pid_t managerPid = 0;
std::filesystem::path managerConfig;

void stopWindowManager() {
    if (managerPid > 0) {
        kill(managerPid, SIGTERM);
        waitpid(managerPid, nullptr, 0);
        managerPid = 0;
    }
    std::error_code ec;
    if (!managerConfig.empty()) std::filesystem::remove_all(managerConfig, ec);
}

// openbox as a clerk's desktop has it for the keyboard: a new window gets the
// keyboard, and the pointer's moves give it to none. It binds no key or
// button of its own (the kit's keys and clicks never pass through it).
constexpr const char* kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// The window manager's own window, named on the root window and by itself,
// once it has taken the screen; XCB_WINDOW_NONE before.
xcb_window_t managerWindow(xcb_connection_t* c, xcb_atom_t check) {
    auto named = [&](xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t value = XCB_WINDOW_NONE;
        if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t manager = named(root);
    return manager != XCB_WINDOW_NONE && named(manager) == manager ? manager
                                                                   : xcb_window_t{XCB_WINDOW_NONE};
}

// Starts the window manager TDS_WINDOW_MANAGER names ("openbox"; unset or
// empty: none) on the private display, and waits until it has taken the
// screen. Returns "" when there is none to start or it runs, else why not.
std::string spawnWindowManager() {
    const char* wanted = std::getenv("TDS_WINDOW_MANAGER");
    if (!wanted || !*wanted) return "";
    if (std::string(wanted) != "openbox")
        return "TDS_WINDOW_MANAGER names '" + std::string(wanted) +
               "': the display tests run under openbox or none";
    std::string folder = (std::filesystem::temp_directory_path() / "tds-openbox-XXXXXX").string();
    if (!mkdtemp(folder.data())) return "cannot make a folder for openbox's configuration";
    managerConfig = folder;
    std::atexit(stopWindowManager);
    const std::string config = (managerConfig / "rc.xml").string();
    std::ofstream(config) << kOpenboxConfig;
    std::vector<std::string> args = {"openbox", "--config-file", config, "--sm-disable"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed =
        posix_spawnp(&managerPid, "openbox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        managerPid = 0;
        return "cannot start openbox (is the openbox package installed?)";
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return "cannot reach the private display to wait for openbox";
    }
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atom);
    QElapsedTimer waited;
    waited.start();
    // Looks until `ready` says so; "" then, else why not (`notReady` when the
    // patience ran out).
    auto waitUntil = [&](const std::function<bool()>& ready, const char* notReady) {
        while (waited.elapsed() < kPatienceMs) {
            if (ready()) return std::string();
            if (waitpid(managerPid, nullptr, WNOHANG) == managerPid) {
                managerPid = 0;
                return std::string("openbox ended as it started");
            }
            usleep(10000);
        }
        return std::string(notReady);
    };
    std::string why = waitUntil([&] { return managerWindow(c, check) != XCB_WINDOW_NONE; },
                                "openbox did not take the screen");
    // openbox names itself on the root window before its own loop runs; a
    // window mapped meanwhile may be taken as one that was there before it
    // (and not given the keyboard as a new window is) or not at all. So the
    // wait goes on until openbox has framed a window of the kit's own, asked
    // again each look until it answers: a window mapped after that is new.
    if (why.empty()) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        why = waitUntil(
            [&] {
                xcb_map_window(c, probe);
                xcb_query_tree_reply_t* tree =
                    xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
                const bool framed = tree && tree->parent != screen->root;
                std::free(tree);
                return framed;
            },
            "openbox took the screen but framed no window");
        xcb_destroy_window(c, probe);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return why;
}

xcb_connection_t* xConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QWidget* windowWithKeyboard() {
    xcb_connection_t* c = xConnection();
    if (!c) return QApplication::activeWindow();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply) return nullptr;
    xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        // The keys go to the window under the pointer.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        focus = pointer ? pointer->child : xcb_window_t{XCB_WINDOW_NONE};
        std::free(pointer);
    }
    if (focus == XCB_WINDOW_NONE) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == focus) return w;
    return nullptr;
}

namespace {

// How long a key waits for the keyboard to settle on a window: a window
// manager may hand it back a moment after a box has closed. A key that then
// reaches no window of the program is lost, as a person's key is.
constexpr int kKeyboardPatienceMs = 3000;

// Whether a click on `window` would give it the keyboard through the window
// manager: a window that takes the keyboard, not active yet, no pop-up open,
// no modal window keeping it from input.
bool managerActivatesOnClick(QWidget* window) {
    if (!window || !window->isWindow() || QApplication::activeWindow() == window) return false;
    if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog) return false;
    if (QApplication::activePopupWidget()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return false;
    return windowManagerRuns();
}

// Waits until the X server has the keyboard on `window` and Qt has heard of
// it; false when it does not come.
bool keyboardComesTo(QWidget* window) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QGuiApplication::sync();
        QApplication::processEvents();
        if (windowWithKeyboard() == window && QApplication::activeWindow() == window) return true;
        if (waited.elapsed() > kKeyboardPatienceMs) return false;
        QTest::qWait(5);
    }
}

// A click through a window manager: the manager, which binds the button on
// every window, gives the window the keyboard before the click reaches it
// (a user's request, _NET_ACTIVE_WINDOW from a pager or a click). The kit's
// clicks go to the widgets directly, so the kit asks the manager as the
// click would have.
class ClickThroughTheManager : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        QWidget* window = widget ? widget->window() : nullptr;
        if (!managerActivatesOnClick(window)) return false;
        xcb_connection_t* c = xConnection();
        if (!c) return false;
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (!atom) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = atom->atom;
        message.data.data32[0] = 2;  // a user's request
        message.data.data32[1] = XCB_CURRENT_TIME;
        std::free(atom);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        if (!keyboardComesTo(window))
            qWarning("the window manager gave a clicked window no keyboard");
        return false;
    }
};

}  // namespace

QMainWindow* hostWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// The window in front: a modal one, the active one, else a dialog or, with
// none open, the host's window (whose menu the keys then reach).
QWidget* front() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w)) return w;
    return hostWindow();
}

// The widget keys go to: an open pop-up (a combo box's list, a menu) takes
// them first, as it does a person's; else the focus widget of the window the
// X server gives the keyboard to, once Qt has heard of it and no modal window
// stands over it. Nothing when the keyboard reaches no such window of the
// program: the key is lost.
QWidget* keyTarget() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        // A window a modal one stands over takes no key: a box coming up
        // gets the keyboard a moment after it is shown (from the window
        // manager, or the frontend itself).
        QWidget* window = windowWithKeyboard();
        QWidget* modal = QApplication::activeModalWidget();
        if (window && QApplication::activeWindow() == window && (!modal || modal == window))
            return window->focusWidget() ? window->focusWidget() : window;
        if (waited.elapsed() > kKeyboardPatienceMs) {
            qWarning("a key reached no window of the program");
            return nullptr;
        }
        // What is on its way first (a closed box's window taking the
        // keyboard back, a window manager's focus change).
        QGuiApplication::sync();
        QApplication::processEvents();
        QTest::qWait(5);
    }
}

void closeEverything() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(0);
        else
            w->close();
    }
}

Qt::Key qtKeyOf(int vbKey) {
    if ((vbKey >= 'A' && vbKey <= 'Z') || (vbKey >= '0' && vbKey <= '9')) return Qt::Key(vbKey);
    if (vbKey >= vbKeyF1 && vbKey <= vbKeyF12) return Qt::Key(Qt::Key_F1 + (vbKey - vbKeyF1));
    switch (vbKey) {
        case vbKeyBack:
            return Qt::Key_Backspace;
        case vbKeyTab:
            return Qt::Key_Tab;
        case vbKeyReturn:
            return Qt::Key_Return;
        case vbKeyEscape:
            return Qt::Key_Escape;
        case vbKeySpace:
            return Qt::Key_Space;
        case vbKeyLeft:
            return Qt::Key_Left;
        case vbKeyRight:
            return Qt::Key_Right;
        case vbKeyUp:
            return Qt::Key_Up;
        case vbKeyDown:
            return Qt::Key_Down;
        case vbKeyHome:
            return Qt::Key_Home;
        case vbKeyEnd:
            return Qt::Key_End;
        case vbKeyDelete:
            return Qt::Key_Delete;
        case vbKeyInsert:
            return Qt::Key_Insert;
        case vbKeyPageUp:
            return Qt::Key_PageUp;
        case vbKeyPageDown:
            return Qt::Key_PageDown;
        default:
            return Qt::Key_unknown;
    }
}

Qt::KeyboardModifiers modifiersOf(int shift) {
    Qt::KeyboardModifiers m;
    if (shift & vbShiftMask) m |= Qt::ShiftModifier;
    if (shift & vbCtrlMask) m |= Qt::ControlModifier;
    if (shift & vbAltMask) m |= Qt::AltModifier;
    return m;
}

Binding* bindingOf(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    return w ? w->bindingOf(&control) : nullptr;
}

std::string shownText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText().toStdString();
    if (auto* d = w->findChild<QLineEdit*>("DateEntry", Qt::FindDirectChildrenOnly))
        return d->text().toStdString();
    return {};
}

}  // namespace detail

namespace {

std::vector<std::string>& warningsSeen() {
    static std::vector<std::string> seen;
    return seen;
}

QtMessageHandler& passedOn() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Keeps Qt's warnings for the test to read, and prints them as before.
void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warningsSeen().push_back(message.toStdString());
    if (passedOn())
        passedOn()(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

std::string startDisplay() {
    static std::string result = [] {
        if (std::string why = spawnXvfb(); !why.empty()) return why;
        if (std::string why = spawnWindowManager(); !why.empty()) return why;
        if (!startApplication()) return std::string("Qt cannot open the display");
        qApp->installEventFilter(new ClickThroughTheManager(qApp));
        passedOn() = qInstallMessageHandler(recordWarning);
        return std::string();
    }();
    return result;
}

std::vector<std::string> qtWarnings() {
    return warningsSeen();
}

void redraw() {
    syncAll();
    QApplication::processEvents();
}

namespace {

std::function<long long()>& scriptClock() {
    static std::function<long long()> clock;
    return clock;
}

long long scriptNow() {
    if (scriptClock()) return scriptClock()();
    static QElapsedTimer real = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return real.elapsed();
}

}  // namespace

void setScriptClock(std::function<long long()> nowMs) {
    scriptClock() = std::move(nowMs);
}

namespace {

// When the program last did something a person could see or that moves it
// on, by the script's clock: the events that a window, a key or a click, a
// socket or a queued call bring. The kit's own tick is a timer and does not
// count; a tick that comes late (the loop was held up by work) does.
long long& lastActivity() {
    static long long at = 0;
    return at;
}

class Activity : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MetaCall:
            case QEvent::SockAct:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Expose:
            case QEvent::Close:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::Move:
            case QEvent::Resize:
                lastActivity() = scriptNow();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchActivity() {
    static Activity* activity = [] {
        auto* a = new Activity;
        qApp->installEventFilter(a);
        return a;
    }();
    (void)activity;
    lastActivity() = scriptNow();
}

// Where every view of the program's windows is scrolled to: a view that
// scrolls on its own (a drag held at its edge) is the program at work,
// though it brings no event of its own.
std::vector<int> scrollPositions() {
    std::vector<int> at;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QAbstractScrollArea* view : top->findChildren<QAbstractScrollArea*>()) {
            if (!view->isVisible()) continue;
            at.push_back(view->horizontalScrollBar()->value());
            at.push_back(view->verticalScrollBar()->value());
        }
    }
    return at;
}

// A window of the program shown but not on the screen yet: the X server
// (or a window manager) is still bringing it up. One that has not come up
// within a minute never will (a window kept off the screen): waiting on it
// no longer counts.
bool windowComingUp() {
    static std::map<const QWidget*, long long> shownAt;
    std::map<const QWidget*, long long> still;
    const long long now = scriptNow();
    bool coming = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowHandle() || w->windowHandle()->isExposed()) continue;
        const auto known = shownAt.find(w);
        const long long at = known == shownAt.end() ? now : known->second;
        still.emplace(w, at);
        if (now - at < kComingUpMs) coming = true;
    }
    shownAt.swap(still);
    return coming;
}

// What stands in front and where the keyboard is, for a failure's message.
std::string screenNow() {
    std::string front = "nothing";
    if (QWidget* w = QApplication::activeModalWidget())
        front = w->objectName().toStdString();
    else if (QWidget* a = QApplication::activeWindow())
        front = a->objectName().toStdString();
    std::string focus = "nothing";
    if (QWidget* f = QApplication::focusWidget())
        focus = f->objectName().isEmpty() ? f->metaObject()->className()
                                          : f->objectName().toStdString();
    if (auto box = messageBox()) front += " saying \"" + box->text + "\"";
    return "in front: " + front + "; the focus on: " + focus;
}

// The broken expectations of the running test so far.
int expectationsFailed() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    const ::testing::TestResult* result = info->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

// One scripted session: its steps, the one it has come to, and the
// clock its patience runs on. A timer looks at it every 20 ms (tick) inside
// whatever event loop runs, the modal windows' included.
class Script {
  public:
    Script(std::vector<Step> steps, int patienceMs)
        : steps_(std::move(steps)), patienceMs_(patienceMs) {
        since_ = scriptNow();
        lastTick_ = since_;
        failedBefore_ = expectationsFailed();
    }

    // Looks every 20 ms for as long as the session lasts.
    static void startTicking(const std::shared_ptr<Script>& script) {
        QTimer::singleShot(20, qApp, [weak = std::weak_ptr<Script>(script)] {
            if (auto self = weak.lock()) self->tick(self);
        });
    }

    // Runs the steps meant for after the windows closed (checks of the
    // result), once `main` has returned.
    void runStepsAfterMain() {
        while (next_ < steps_.size() && failure_.empty()) {
            QApplication::processEvents();
            // The events may have run the remaining steps themselves.
            if (next_ >= steps_.size() || !failure_.empty()) break;
            Step& step = steps_[next_];
            if (step.ready && !step.ready()) {
                failure_ = "step '" + step.what + "' never became ready (" + screenNow() + ")";
                break;
            }
            ++next_;
            if (step.act) step.act();
        }
        done_ = true;
        QApplication::processEvents();
    }

    const std::string& failure() const { return failure_; }

  private:
    // One look: the next tick queued first (a step may open a modal window
    // and only return when it closes; the script goes on inside it), then
    // the step come to is tried, unless a step's own check or act is what
    // let this tick through.
    void tick(const std::shared_ptr<Script>& self) {
        if (done_) return;
        startTicking(self);
        const long long now = scriptNow();
        if (now - lastTick_ > kTickLateMs) lastActivity() = now;
        lastTick_ = now;
        if (heldBack()) return;
        if (next_ >= steps_.size()) {
            afterLastStep(now);
            return;
        }
        Step& step = steps_[next_];
        if (!checkReady(step)) return;
        runStep(step);
    }

    // A step's check is running (a tick that comes in the events it lets
    // through, a check that brings the window forward, does not begin
    // another step, which would answer the same box twice); or a step's act
    // is, and this tick comes in events it lets through itself (a redraw, a
    // grab) rather than in a modal window it opened (a deeper loop).
    bool heldBack() const {
        if (checking_) return true;
        return !acting_.empty() && QThread::currentThread()->loopLevel() <= acting_.back();
    }

    // Every step has run: a failed session closes whatever comes up while it
    // ends; windows left open past the patience end it.
    void afterLastStep(long long now) {
        if (!failure_.empty()) {
            closeEverything();
            return;
        }
        // The first failure is the one that tells what went wrong.
        if (now - since_ > patienceMs_) end("windows were left open after the last step");
    }

    // Whether the step may act now; a step not ready is judged for how long
    // it has waited, and a broken expectation in its check ends the session.
    bool checkReady(Step& step) {
        checking_ = true;
        const bool ready = !step.ready || step.ready();
        checking_ = false;
        if (expectationsFailed() > failedBefore_) {
            end("an expectation failed while waiting for step '" + step.what + "'");
            return false;
        }
        if (!ready) judgeWaiting(step);
        return ready;
    }

    // A step still waiting: its run's progress starts its patience again;
    // past its patience, or once the program has done nothing for a while,
    // the session ends.
    void judgeWaiting(Step& step) {
        if (step.progress) {
            std::string shown = step.progress();
            if (shown != progress_) {
                progress_ = std::move(shown);
                since_ = scriptNow();
                lastActivity() = since_;
            }
        }
        // The first step waits on a window coming up, which a loaded machine
        // may be slow over whatever patience a test asked for.
        const int patience = next_ == 0 ? std::max(patienceMs_, kPatienceMs) : patienceMs_;
        if (scriptNow() - since_ > patience) {
            end("step '" + step.what + "' never became ready (" + screenNow() + ")");
            return;
        }
        if (std::vector<int> at = scrollPositions(); at != scrolled_) {
            scrolled_ = std::move(at);
            lastActivity() = scriptNow();
        }
        // A later step waits on what the steps before it brought about: once
        // the program has done nothing for a while, nothing is coming, and
        // the case ends at once rather than at its patience.
        const long long quiet = scriptNow() - std::max(lastActivity(), since_);
        if (next_ > 0 && quiet > kQuietMs && !runUnderWay() && !windowComingUp()) {
            end("step '" + step.what + "' never became ready: the program did nothing for " +
                std::to_string(kQuietMs / 1000) + " s (" + screenNow() + ")");
        }
    }

    // Runs a ready step's act; the case ends at its first broken
    // expectation, as the steps after it would wait on what it did not bring
    // about.
    void runStep(Step& step) {
        ++next_;
        since_ = scriptNow();
        progress_.clear();
        if (step.act) {
            acting_.push_back(QThread::currentThread()->loopLevel());
            try {
                step.act();
            } catch (const std::exception& e) {
                end("step '" + step.what + "' failed: " + e.what());
            }
            acting_.pop_back();
            if (expectationsFailed() > failedBefore_ && next_ < steps_.size())
                end("an expectation failed by step '" + step.what + "'");
        }
        since_ = scriptNow();
    }

    // Ends the session: its first failure kept, every window closed.
    void end(const std::string& why) {
        if (failure_.empty()) failure_ = why;
        next_ = steps_.size();
        since_ = scriptNow();
        closeEverything();
    }

    std::vector<Step> steps_;
    int patienceMs_;
    std::size_t next_ = 0;
    std::string failure_;
    long long since_ = 0;        // when the waiting began, by the script's clock
    long long lastTick_ = 0;     // when the tick ran last
    std::vector<int> scrolled_;  // scrollPositions() at the last look
    std::string progress_;       // what the waiting step's run showed last
    bool done_ = false;
    bool checking_ = false;
    std::vector<int> acting_;  // the event-loop depth each running act started at
    int failedBefore_ = 0;     // broken expectations when the script began
};

}  // namespace

std::string runScript(std::vector<Step> steps, const std::function<void()>& main, int patienceMs) {
    auto script = std::make_shared<Script>(std::move(steps), patienceMs);
    watchActivity();
    Script::startTicking(script);
    main();
    script->runStepsAfterMain();
    return script->failure();
}

bool windowOpen(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    return w && w->isVisible() && w->formOpen();
}

bool windowExposed(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    return w && w->isVisible() && w->formOpen() && w->windowHandle() &&
           w->windowHandle()->isExposed();
}

bool windowReady(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w || !w->isVisible() || !w->formOpen()) return false;
    if (!w->windowHandle() || !w->windowHandle()->isExposed()) return false;
    // A window in front of it (a message box) keeps the keys.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w) return false;
    // The X server's keyboard on it, and Qt told so.
    if (!w->isActiveWindow() || windowWithKeyboard() != w) return false;
    const Binding* active = w->bindingOf(form.ActiveControl());
    if (!active || !active->focus) return true;
    // Anywhere inside the control's widget (a viewer's search box, a grid's editor).
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == active->widget || active->widget->isAncestorOf(focus));
}

bool dialogReady() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible()) return false;
    if (!dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return false;
    if (!dialog->isActiveWindow() || windowWithKeyboard() != dialog) return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == dialog || dialog->isAncestorOf(focus));
}

std::string windowTitle(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    return w ? w->windowTitle().toStdString() : std::string();
}

int titleShortBy(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return 0;
    // A title bar shows the caption in the desktop's font, bold, after the
    // window's icon and before its buttons (minimise, maximise, close).
    constexpr int kIconAndButtons = 120;
    QFont font = QApplication::font();
    font.setBold(true);
    const int needed =
        static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(w->windowTitle()))) +
        kIconAndButtons;
    return std::max(0, needed - w->width());
}

std::pair<int, int> windowSize(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    return w ? std::pair{w->width(), w->height()} : std::pair{0, 0};
}

std::optional<WidgetView> widgetOf(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return std::nullopt;
    Binding* b = w->bindingOf(&control);
    if (!b || !b->widget) return std::nullopt;
    WidgetView v;
    v.type = b->widget->metaObject()->className();
    v.visible = b->widget->isVisible();
    v.enabled = b->widget->isEnabled();
    v.focused = b->focus && b->focus->hasFocus();
    const QPoint at = b->widget->mapTo(w, QPoint(0, 0));
    v.x = at.x();
    v.y = at.y();
    v.localX = b->widget->x();
    v.localY = b->widget->y();
    v.width = b->widget->width();
    v.height = b->widget->height();
    v.text = shownText(b->widget);
    v.unknownKind = b->widget->property("unknownKind").toBool();
    if (auto* push = qobject_cast<QPushButton*>(b->widget)) v.defaultFrame = push->isDefault();
    // The caption's own width, and room for a box or a button's edges.
    const QString caption = QString::fromStdString(shownCaption(v.text));
    const int textWidth = b->widget->fontMetrics().horizontalAdvance(caption);
    if (qobject_cast<QCheckBox*>(b->widget) || qobject_cast<QRadioButton*>(b->widget)) {
        v.textFits = v.width >= textWidth + 16;
    } else if (qobject_cast<QAbstractButton*>(b->widget)) {
        v.textFits = v.width >= textWidth + 6;
    } else if (auto* label = qobject_cast<QLabel*>(b->widget); label && !label->wordWrap()) {
        v.textFits = v.width >= textWidth;
    } else if (label) {
        // A wrapped label shows every line of its caption, and no word of it
        // is wider than the label.
        const QRect inside = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, std::max(1, inside.width()), 100000),
                                 int(label->alignment()) | Qt::TextWordWrap, caption);
        v.textFits = needed.height() <= inside.height();
        for (const QString& word : caption.split(' ', Qt::SkipEmptyParts))
            v.textFits = v.textFits && metrics.horizontalAdvance(word) <= inside.width();
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(b->widget)) {
        // A box of several lines may scroll its text (a page of help);
        // whole, it shows all of it at once.
        v.textWhole = lines->verticalScrollBar()->maximum() == 0 &&
                      lines->horizontalScrollBar()->maximum() == 0;
    } else if (auto* edit = qobject_cast<QLineEdit*>(b->widget)) {
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const QMargins margins = edit->textMargins();
        v.textWhole = v.width >= edit->fontMetrics().horizontalAdvance(edit->text()) +
                                     2 * (frame + 2) + margins.left() + margins.right();
        // A box holding a number (an amount, an acknowledgement number)
        // shows all of its digits; other texts may scroll in their box.
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9,./-]*$"));
        if (number.match(edit->text()).hasMatch()) v.textFits = v.textWhole;
    }
    return v;
}

ScreenRect windowOnScreen(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return {};
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return {at.x(), at.y(), w->width(), w->height()};
}

ScreenRect screenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

WindowStyleView windowStyle(const Form& form) {
    WindowStyleView v;
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return v;
    v.resizable = w->minimumSize() != w->maximumSize();
    v.maximizable = w->windowFlags() & Qt::WindowMaximizeButtonHint;
    const QImage icon = w->windowIcon().pixmap(16, 16).toImage();
    for (int y = 0; y < icon.height() && !v.iconShown; ++y)
        for (int x = 0; x < icon.width() && !v.iconShown; ++x)
            v.iconShown = qAlpha(icon.pixel(x, y)) != 0;
    return v;
}

void resizeWindow(const Form& form, int width, int height) {
    if (FormWindow* w = FormWindow::windowOf(form)) {
        w->resize(width, height);
        QApplication::processEvents();
    }
}

bool clickWindowBackground(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return false;
    for (int y = 2; y < w->height(); y += 4) {
        for (int x = 2; x < w->width(); x += 4) {
            if (!w->onBackground(QPointF(x, y))) continue;
            QWidget* hit = w->childAt(x, y);  // the body under a menu bar, or none
            QTest::mouseClick(hit ? hit : w, Qt::LeftButton, {},
                              hit ? hit->mapFrom(w, QPoint(x, y)) : QPoint(x, y));
            return true;
        }
    }
    return false;
}

namespace detail {
long oleOfPixel(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() | (c.green() << 8) | (static_cast<long>(c.blue()) << 16);
}
}  // namespace detail

long windowFaceColour(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return -1;
    const QImage image = w->grab().toImage();
    for (int y = 2; y < w->height(); y += 4)
        for (int x = 2; x < w->width(); x += 4)
            if (w->onBackground(QPointF(x, y)) && !w->childAt(x, y)) return oleOfPixel(image, x, y);
    return -1;
}

void closeWindow(const Form& form) {
    if (FormWindow* w = FormWindow::windowOf(form)) w->close();
}

const Control* focusedControl(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return nullptr;
    keyTarget();  // the keyboard settled, as it is for a key
    Binding* b = w->bindingOfWidget(QApplication::focusWidget());
    return b ? b->control : nullptr;
}

bool grab(const Form* form, const std::string& path) {
    QWidget* w = form ? static_cast<QWidget*>(FormWindow::windowOf(*form)) : front();
    if (!w) return false;
    QApplication::processEvents();
    return w->grab().save(QString::fromStdString(path), "PNG");
}

bool grabScreen(const std::string& path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(QString::fromStdString(path), "PNG");
}

}  // namespace tds::ui::qt::testkit
