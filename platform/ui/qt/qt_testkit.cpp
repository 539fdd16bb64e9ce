// The test kit of the desktop frontend: a private X server, a script runner
// inside Qt's event loop, and the widgets read back.
#include "platform/ui/qt/qt_testkit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/qt_frontend.h"

extern char** environ;

namespace tds::ui::qt::testkit {

namespace {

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
// them first, as it does a person's; else the focus widget of the window in
// front.
QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* window = front();
    if (!window) return nullptr;
    if (!window->isActiveWindow()) {
        // Without a window manager nobody hands the focus back to the window
        // a closed dialog leaves uncovered: the kit does.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 2000)) QApplication::setActiveWindow(window);
    }
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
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

}  // namespace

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
        if (!startApplication()) return std::string("Qt cannot open the display");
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

std::string runScript(std::vector<Step> steps, const std::function<void()>& main, int patienceMs) {
    struct State {
        std::vector<Step> steps;
        std::size_t next = 0;
        std::string failure;
        QElapsedTimer since;
        std::string progress;  // what the waiting step's run showed last
        bool done = false;
        // The event-loop depth each running step started at: events that step
        // lets through itself (a redraw, a grab) do not run the next step;
        // a modal window it opens (a deeper loop) does.
        std::vector<int> acting;
    };
    auto state = std::make_shared<State>();
    state->steps = std::move(steps);
    state->since.start();
    std::function<void()> tick;
    auto tickPtr = std::make_shared<std::function<void()>>();
    *tickPtr = [state, patienceMs, weak = std::weak_ptr<std::function<void()>>(tickPtr)] {
        if (state->done) return;
        auto self = weak.lock();
        if (!self) return;
        // The next tick is queued first: a step may open a modal window and
        // only return when it closes; the script goes on inside it.
        QTimer::singleShot(20, qApp, [self] { (*self)(); });
        if (!state->acting.empty() && QThread::currentThread()->loopLevel() <= state->acting.back())
            return;
        if (state->next >= state->steps.size()) {
            if (state->since.elapsed() > patienceMs) {
                // The first failure is the one that tells what went wrong.
                if (state->failure.empty())
                    state->failure = "windows were left open after the last step";
                state->since.restart();
                closeEverything();
            }
            return;
        }
        Step& step = state->steps[state->next];
        if (step.ready && !step.ready()) {
            if (step.progress) {
                std::string now = step.progress();
                if (now != state->progress) {
                    state->progress = std::move(now);
                    state->since.restart();
                }
            }
            // The first step waits on a window coming up, which a loaded
            // machine may be slow over whatever patience a test asked for.
            const int patience = state->next == 0 ? std::max(patienceMs, kPatienceMs) : patienceMs;
            if (state->since.elapsed() > patience) {
                if (state->failure.empty())
                    state->failure = "step '" + step.what + "' never became ready";
                state->next = state->steps.size();
                state->since.restart();
                closeEverything();
            }
            return;
        }
        ++state->next;
        state->since.restart();
        state->progress.clear();
        if (step.act) {
            state->acting.push_back(QThread::currentThread()->loopLevel());
            try {
                step.act();
            } catch (const std::exception& e) {
                if (state->failure.empty())
                    state->failure = "step '" + step.what + "' failed: " + e.what();
                state->next = state->steps.size();
                closeEverything();
            }
            state->acting.pop_back();
        }
        state->since.restart();
    };
    QTimer::singleShot(20, qApp, [tickPtr] { (*tickPtr)(); });
    main();
    // Steps meant to run after the windows closed (checks of the result).
    while (state->next < state->steps.size() && state->failure.empty()) {
        QApplication::processEvents();
        // The events may have run the remaining steps themselves.
        if (state->next >= state->steps.size() || !state->failure.empty()) break;
        Step& step = state->steps[state->next];
        if (step.ready && !step.ready()) {
            state->failure = "step '" + step.what + "' never became ready";
            break;
        }
        ++state->next;
        if (step.act) step.act();
    }
    state->done = true;
    QApplication::processEvents();
    return state->failure;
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
    if (!w->isActiveWindow()) {
        // Without a window manager nobody activates a new window: ask, and
        // look again at the next poll.
        w->activateWindow();
        return false;
    }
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
    if (!dialog->isActiveWindow()) {
        dialog->activateWindow();
        return false;
    }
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

namespace {
long oleOfPixel(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() | (c.green() << 8) | (static_cast<long>(c.blue()) << 16);
}
}  // namespace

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

void takeKeyboardAway() {
    QApplication::setActiveWindow(nullptr);
}

void giveKeyboardTo(const Form& form) {
    if (FormWindow* w = FormWindow::windowOf(form)) QApplication::setActiveWindow(w);
}

const Control* focusedControl(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w) return nullptr;
    keyTarget();  // the window in front is made active, as keys would
    Binding* b = w->bindingOfWidget(QApplication::focusWidget());
    return b ? b->control : nullptr;
}

std::optional<MessageBoxView> messageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return std::nullopt;
    MessageBoxView v;
    v.title = box->windowTitle().toStdString();
    v.text = box->text().toStdString();
    switch (box->icon()) {
        case QMessageBox::Critical:
            v.icon = "critical";
            break;
        case QMessageBox::Question:
            v.icon = "question";
            break;
        case QMessageBox::Warning:
            v.icon = "warning";
            break;
        case QMessageBox::Information:
            v.icon = "information";
            break;
        default:
            break;
    }
    // Buttons left to right as they are drawn.
    auto buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    for (QAbstractButton* b : buttons) v.buttons.push_back(b->text().toStdString());
    if (box->defaultButton()) v.defaultButton = box->defaultButton()->text().toStdString();
    return v;
}

std::string frontDialog() {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w->objectName().toStdString() : std::string();
}

namespace {

// One key event to whatever has the focus now, as the window system sends it:
// a key that closes an editor sends the next one to where the focus went.
void keyEvent(bool press, Qt::Key key, Qt::KeyboardModifiers held, const QString& text = {}) {
    QWidget* target = keyTarget();
    if (!target) return;
    if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt) {
        QTest::simulateEvent(target, press, key, held, text, false);
        return;
    }
    // A modifier alone is no shortcut, and no widget need take it.
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, held);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

// The modifier keys of `held` pressed one by one (or let go in the reverse
// order), each an event of its own, as a keyboard sends them.
void modifierKeys(bool press, Qt::KeyboardModifiers held) {
    const std::pair<Qt::KeyboardModifier, Qt::Key> keys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                                                             {Qt::ControlModifier, Qt::Key_Control},
                                                             {Qt::AltModifier, Qt::Key_Alt}};
    Qt::KeyboardModifiers now = press ? Qt::KeyboardModifiers() : held;
    for (int i = 0; i < 3; ++i) {
        const auto [modifier, key] = keys[press ? i : 2 - i];
        if (!(held & modifier)) continue;
        if (press) now |= modifier;
        keyEvent(press, key, now);
        if (!press) now &= ~modifier;
    }
}

// A key with the modifiers held: the modifiers down, the key down and up,
// the modifiers up.
void keyStroke(Qt::Key key, Qt::KeyboardModifiers held, const QString& text) {
    modifierKeys(true, held);
    keyEvent(true, key, held, text);
    keyEvent(false, key, held, text);
    modifierKeys(false, held);
}

// Whether a character is typed with Shift on the keyboard a clerk uses.
bool shifted(QChar c) {
    return (c >= 'A' && c <= 'Z') || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c);
}

}  // namespace

// The text a keyboard sends with a key and the modifiers held: a letter its
// character (a capital with Shift) or, with Ctrl, its control character
// (Ctrl+A sends 0x01, no "a"); a figure its character, nothing with Ctrl;
// Space a blank; Backspace, Tab, Enter, Escape and Delete their control
// characters; a key that moves or switches (an arrow, Home, Insert, F2 ...)
// nothing.
QString keyText(Qt::Key key, Qt::KeyboardModifiers held) {
    const bool ctrl = (held & Qt::ControlModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int letter = key - Qt::Key_A;
        if (ctrl) return QString(QChar(1 + letter));
        return QString(QChar(((held & Qt::ShiftModifier) ? 'A' : 'a') + letter));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return ctrl ? QString() : QString(QChar('0' + (key - Qt::Key_0)));
    switch (key) {
        case Qt::Key_Space:
            return ctrl ? QString() : QStringLiteral(" ");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Return:
            return QStringLiteral("\r");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        default:
            return {};
    }
}

void pressKey(int vbKey, int shift) {
    const Qt::Key key = qtKeyOf(vbKey);
    keyStroke(key, modifiersOf(shift), keyText(key, modifiersOf(shift)));
}

void pressAlt(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    QWidget* target = keyTarget();
    if (target) QTest::keyClick(target, Qt::Key(upper), Qt::AltModifier);
}

void typeText(const std::string& text) {
    // Each character to whatever has the focus then (a grid's editor opens on
    // the first), a capital with Shift pressed and let go around it.
    for (QChar c : QString::fromStdString(text)) {
        const Qt::Key key = QTest::asciiToKey(static_cast<char>(c.toLatin1()));
        keyStroke(key, shifted(c) ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void pressModifiersAlone(int shift) {
    modifierKeys(true, modifiersOf(shift));
    modifierKeys(false, modifiersOf(shift));
}

void click(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return;
    QWidget* target = b->focus ? b->focus : b->widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

void clickLater(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return;
    QPointer<QWidget> target = b->focus ? b->focus : b->widget;
    QTimer::singleShot(0, qApp, [target] {
        if (target) QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    });
}

void rightClick(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget || !w->windowHandle()) return;
    QWidget* target = b->focus ? b->focus : b->widget;
    // Through the window system, as a click on the screen arrives: the
    // window turns the right button's press into the widget's menu.
    const QPoint at = target->mapTo(w, target->rect().center());
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, at);
}

void clickAt(const Form& form, const Control& control, int x, int y) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return;
    const QPoint at(x, y);
    QWidget* target = b->widget->childAt(at);
    if (!target) target = b->widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(b->widget, at));
}

void dragControl(const Form& form, const Control& control, std::pair<int, int> from,
                 std::pair<int, int> to) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return;
    QWidget* target = b->widget;
    const QPoint start(from.first, from.second), end(to.first, to.second);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    // The move is sent as the widget sees it while it follows the mouse.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), target->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
}

namespace {

// The enabled combo box a control is drawn as, or null.
QComboBox* enabledComboBox(const Form& form, const Control& combo) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&combo) : nullptr;
    auto* box = b ? qobject_cast<QComboBox*>(b->widget) : nullptr;
    return box && box->isEnabled() ? box : nullptr;
}

// Clicks the box's arrow, which drops the list down in an editable box as in
// a list, and waits for the list; false when it does not show.
bool clickComboArrow(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      arrow.isValid() ? arrow.center() : box->rect().center());
    QWidget* list = box->view()->window();
    return list->isVisible() || QTest::qWaitForWindowExposed(list, kPatienceMs);
}

}  // namespace

bool chooseComboItem(const Form& form, const Control& combo, const std::string& item) {
    QComboBox* box = enabledComboBox(form, combo);
    if (!box) return false;
    const int wanted = box->findText(QString::fromStdString(item), Qt::MatchExactly);
    if (wanted < 0) return false;
    if (!clickComboArrow(box)) return false;
    QAbstractItemView* list = box->view();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < box->count() && list->currentIndex().row() < wanted; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    return box->currentIndex() == wanted;
}

std::optional<ComboDropDownView> dropComboDown(const Form& form, const Control& combo) {
    QComboBox* box = enabledComboBox(form, combo);
    if (!box || !clickComboArrow(box)) return std::nullopt;
    QWidget* list = box->view()->window();
    auto onScreen = [](const QWidget* widget) {
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        return ScreenRect{at.x(), at.y(), widget->width(), widget->height()};
    };
    return ComboDropDownView{onScreen(box), onScreen(list), box->currentText().toStdString()};
}

bool clickDialogButton(const std::string& caption) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return false;
    const QString wanted = QString::fromStdString(shownCaption(caption));
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (QString::fromStdString(shownCaption(b->text().toStdString())) == wanted &&
            b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return true;
        }
    }
    return false;
}

bool printToFile(const std::string& path, bool reverse) {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    auto buttonWithText = [dialog](const QString& text) -> QAbstractButton* {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove('&') == text) return b;
        return nullptr;
    };
    QComboBox* printers = nullptr;
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->findText("Print to File (PDF)") >= 0) printers = box;
    if (!printers) return false;
    printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
    QLineEdit* name = dialog->findChild<QLineEdit*>("filename");
    if (!name) return false;
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(path));
    if (reverse) {
        if (QAbstractButton* more = buttonWithText("Options >>"))
            QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QAbstractButton* box = buttonWithText("Reverse");
        if (!box) return false;
        if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        if (!box->isChecked()) return false;
    }
    QAbstractButton* print = buttonWithText("Print");
    if (!print) return false;
    QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
    return true;
}

bool setInputText(const std::string& text) {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    dialog->setTextValue(QString::fromStdString(text));
    return true;
}

namespace {

// The table of a grid: the grid's widget, or the table in it (above the sheets' tabs).
QTableView* gridView(const Form& form, const Control& grid) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&grid) : nullptr;
    if (!b || !b->widget) return nullptr;
    if (auto* view = qobject_cast<QTableView*>(b->widget)) return view;
    return b->widget->findChild<QTableView*>(QString(), Qt::FindDirectChildrenOnly);
}

QTabBar* sheetTabBar(const Form& form, const Control& grid) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&grid) : nullptr;
    return b && b->widget ? b->widget->findChild<QTabBar*>("SheetTabs") : nullptr;
}

// The topmost table that draws the header of column `col` (0: the corner): a
// frozen pane over the table, or the table.
QTableView* headerDrawer(QTableView* view, int col) {
    QTableView* drawer = view;
    for (auto* pane : view->findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible()) continue;
        if (col > 0) {
            if (pane->isColumnHidden(col - 1)) continue;
            const QHeaderView* header = pane->horizontalHeader();
            const int x = header->sectionViewportPosition(col - 1);
            if (x + header->sectionSize(col - 1) <= 0 || x >= header->viewport()->width()) continue;
        }
        drawer = pane;
    }
    return drawer;
}

long oleOf(const QVariant& v) {
    if (!v.canConvert<QColor>()) return 0;
    const QColor c = v.value<QColor>();
    return c.red() | (c.green() << 8) | (static_cast<long>(c.blue()) << 16);
}

QWidget* reportPart(const Form& form, const Control& viewer, const char* name) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&viewer) : nullptr;
    return b ? b->widget->findChild<QWidget*>(name) : nullptr;
}

}  // namespace

namespace {

// The topmost table that draws the cell: a frozen pane over the table, or the table.
QTableView* cellDrawer(QTableView& view, const QModelIndex& index) {
    QTableView* drawer = &view;
    for (auto* pane : view.findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pane->isVisible() || pane->isColumnHidden(index.column()) ||
            pane->isRowHidden(index.row()))
            continue;
        const QRect r = pane->visualRect(index);
        if (pane->viewport()->rect().intersects(r)) drawer = pane;
    }
    return drawer;
}

}  // namespace

std::optional<GridCellView> gridCell(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return std::nullopt;
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    if (!index.isValid()) return std::nullopt;
    GridCellView v;
    v.text = index.data(Qt::DisplayRole).toString().toStdString();
    const QVariant check = index.data(Qt::CheckStateRole);
    v.checkBox = check.isValid();
    v.checked = check.isValid() && check.toInt() == Qt::Checked;
    v.editable = index.flags() & Qt::ItemIsEditable;
    v.bold = index.data(Qt::FontRole).value<QFont>().bold();
    v.backColor = oleOf(index.data(Qt::BackgroundRole));
    v.foreColor = oleOf(index.data(Qt::ForegroundRole));
    v.toolTip = index.data(Qt::ToolTipRole).toString().toStdString();
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    v.align = align & Qt::AlignRight ? "right" : align & Qt::AlignHCenter ? "center" : "left";
    v.rowHidden = view->isRowHidden(row - 1);
    v.colHidden = view->isColumnHidden(col - 1);
    v.spanCols = view->columnSpan(row - 1, col - 1);
    v.spanRows = view->rowSpan(row - 1, col - 1);
    v.current = view->currentIndex() == index;
    v.selected = view->selectionModel()->isSelected(index);
    v.width = view->columnWidth(col - 1);
    v.height = view->rowHeight(row - 1);
    // What the cell's text needs, as the table's own delegate measures it.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = index.data(Qt::FontRole).canConvert<QFont>()
                      ? index.data(Qt::FontRole).value<QFont>()
                      : view->font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    v.textFits = v.spanCols > 1 || v.text.empty() ||
                 view->itemDelegateForIndex(index)->sizeHint(option, index).width() <= v.width;
    QTableView* drawer = cellDrawer(*view, index);
    const QRect r = drawer->visualRect(index);
    v.shown = drawer->viewport()->rect().intersects(r);
    const QPoint at = drawer->viewport()->mapTo(view->window(), r.topLeft());
    v.x = at.x();
    v.y = at.y();
    // An editor open on the cell, in the table or in the pane that draws it.
    for (QTableView* table : {drawer, view}) {
        if (auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(index));
            editor && editor->isVisible()) {
            v.editing = true;
            v.editText = editor->text().toStdString();
            v.caret = editor->cursorPosition();
            v.editSelected = editor->hasSelectedText();
            break;
        }
    }
    return v;
}

std::optional<GridHeaderView> gridHeader(const Form& form, const Control& grid, int col,
                                         int headerRow) {
    QTableView* view = gridView(form, grid);
    if (!view) return std::nullopt;
    QTableView* drawer = headerDrawer(view, col);
    auto drawn = drawnHeaderCell(*drawer, col, headerRow);
    if (!drawn) return std::nullopt;
    return GridHeaderView{drawn->text.toStdString(),
                          drawn->rect.x(),
                          drawn->rect.y(),
                          drawn->rect.width(),
                          drawn->rect.height(),
                          drawn->textFits,
                          !drawer->horizontalHeader()->isHidden()};
}

std::optional<SheetTabsView> sheetTabs(const Form& form, const Control& grid) {
    QTabBar* tabs = sheetTabBar(form, grid);
    if (!tabs) return std::nullopt;
    SheetTabsView v;
    v.shown = tabs->isVisible();
    const QPoint at = tabs->mapTo(tabs->window(), QPoint(0, 0));
    v.x = at.x();
    v.y = at.y();
    v.width = tabs->width();
    v.height = tabs->height();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        v.names.push_back(text.toStdString());
        const QRect r = tabs->tabRect(i);
        v.namesFit = v.namesFit && tabs->rect().contains(r) &&
                     tabs->fontMetrics().horizontalAdvance(text) < r.width() &&
                     tabs->fontMetrics().height() < r.height();
    }
    if (tabs->currentIndex() >= 0) v.current = tabs->tabText(tabs->currentIndex()).toStdString();
    return v;
}

bool clickSheetTab(const Form& form, const Control& grid, const std::string& name) {
    QTabBar* tabs = sheetTabBar(form, grid);
    if (!tabs || !tabs->isVisible()) return false;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).toStdString() != name) continue;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        return true;
    }
    return false;
}

void scrollGridTo(const Form& form, const Control& grid, int col, int row) {
    if (QTableView* view = gridView(form, grid)) {
        view->scrollTo(view->model()->index(row - 1, col - 1), QAbstractItemView::PositionAtBottom);
        QApplication::processEvents();
    }
}

namespace {

// The helper holding the clipboard now; it ends when another copy takes the
// clipboard, or is ended with the test program.
struct ClipboardOwner {
    std::unique_ptr<QProcess> helper;
    void end() {
        if (!helper) return;
        helper->kill();
        helper->waitForFinished(5000);
        helper.reset();
    }
    ~ClipboardOwner() { end(); }
};

ClipboardOwner& clipboardOwner() {
    static ClipboardOwner owner;
    return owner;
}

// Waits for the helper while this program goes on serving the display: it
// may be the one the helper asks for the clipboard's text.
bool waitServing(QProcess& helper, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        helper.waitForReadyRead(20);
    }
    return true;
}

}  // namespace

bool copyInAnotherProgram(const std::string& text) {
    ClipboardOwner& holder = clipboardOwner();
    holder.end();
    holder.helper = std::make_unique<QProcess>();
    QProcess* owner = holder.helper.get();
    owner->start(TDS_CLIPBOARD_HELPER, {"own", QString::fromStdString(text)});
    QByteArray said;
    const bool ready = waitServing(*owner, [&] {
        said += owner->readAllStandardOutput();
        return said.contains("ready") || owner->state() == QProcess::NotRunning;
    });
    if (!ready || !said.contains("ready")) return false;
    // The desktop tells this program that the clipboard changed hands: a
    // paste from now on reads the text.
    const QString copied = QString::fromStdString(text);
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::clipboard()->text() != copied) {
        if (clock.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string clipboardInAnotherProgram() {
    QProcess reader;
    reader.start(TDS_CLIPBOARD_HELPER, {"print"});
    QByteArray out;
    waitServing(reader, [&] {
        out += reader.readAllStandardOutput();
        return reader.state() == QProcess::NotRunning;
    });
    out += reader.readAllStandardOutput();
    return out.toStdString();
}

namespace {

Qt::MouseButton qtButtonOf(int button) {
    switch (button) {
        case vbRightButton:
            return Qt::RightButton;
        case vbMiddleButton:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

// Where a person points at a grid cell: the middle of it, in the table's
// viewport, scrolled into view first.
QPoint cellPoint(QTableView& view, int col, int row) {
    const QModelIndex index = view.model()->index(row - 1, col - 1);
    view.scrollTo(index);
    return view.visualRect(index).center();
}

// The mouse moved over a widget with the left button held, as the window
// system reports it while a person drags.
void dragMove(QWidget* target, QPoint at, Qt::KeyboardModifiers held) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, held);
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::sendEvent(target, &move);
}

}  // namespace

void clickGridCell(const Form& form, const Control& grid, int col, int row, int shift, int button) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    const QPoint at = cellPoint(*view, col, row);
    QTest::mouseClick(view->viewport(), qtButtonOf(button), modifiersOf(shift), at);
}

void doubleClickGridCell(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    if (!window) return;
    const QPoint at = viewport->mapTo(viewport->window(), cellPoint(*view, col, row));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
}

void dragGridCells(const Form& form, const Control& grid, int col, int row, int col2, int row2,
                   int shift) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    const Qt::KeyboardModifiers held = modifiersOf(shift);
    // Each cell where it is drawn (in a frozen pane over the table, or in
    // the table scrolled to it). The press goes to what draws the first
    // cell, which then takes every move until the release, as the window
    // system hands them to the widget the button went down on.
    QWidget* window = view->window();
    auto drawnAt = [&](int c, int r) {
        cellPoint(*view, c, r);  // the table scrolled to the cell, as a person scrolls
        const QModelIndex index = view->model()->index(r - 1, c - 1);
        QTableView* drawer = cellDrawer(*view, index);
        return drawer->viewport()->mapTo(window, drawer->visualRect(index).center());
    };
    const QPoint first = drawnAt(col, row);
    QWidget* under = window->childAt(first);
    QPointer<QWidget> target =
        under && view->isAncestorOf(under) ? under : static_cast<QWidget*>(view->viewport());
    auto inTarget = [&](QPoint inWindow) { return target->mapFrom(window, inWindow); };
    QTest::mousePress(target, Qt::LeftButton, held, inTarget(first));
    // Over every cell on the way, as the mouse passes them.
    for (int step = 1, steps = std::max(std::abs(col2 - col), std::abs(row2 - row)); step <= steps;
         ++step) {
        if (!target) return;
        const int c = col + (col2 - col) * step / steps, r = row + (row2 - row) * step / steps;
        dragMove(target, inTarget(drawnAt(c, r)), held);
    }
    if (target) QTest::mouseRelease(target, Qt::LeftButton, held, inTarget(drawnAt(col2, row2)));
}

namespace {

// The drag a test holds over a grid: the widget the button went down on
// (which takes every move until the release, as the window system hands
// them to it), and the table the moves are placed by.
struct HeldDrag {
    QPointer<QWidget> target;
    QPointer<QTableView> view;
    QPoint last;
};

HeldDrag& heldDrag() {
    static HeldDrag drag;
    return drag;
}

}  // namespace

bool pressGridCellToDrag(const Form& form, const Control& grid, int col, int row) {
    QTableView* view = gridView(form, grid);
    if (!view) return false;
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    QTableView* drawer = cellDrawer(*view, index);
    const QRect cell = drawer->visualRect(index);
    if (!index.isValid() || !drawer->viewport()->rect().contains(cell.center())) return false;
    QWidget* window = view->window();
    const QPoint at = drawer->viewport()->mapTo(window, cell.center());
    QWidget* under = window->childAt(at);
    HeldDrag& drag = heldDrag();
    drag.target =
        under && view->isAncestorOf(under) ? under : static_cast<QWidget*>(view->viewport());
    drag.view = view;
    drag.last = drag.target->mapFrom(window, at);
    QTest::mousePress(drag.target, Qt::LeftButton, {}, drag.last);
    return true;
}

void moveGridDrag(int x, int y) {
    HeldDrag& drag = heldDrag();
    if (!drag.target || !drag.view) return;
    const QPoint global = drag.view->viewport()->mapToGlobal(QPoint(x, y));
    drag.last = drag.target->mapFromGlobal(global);
    dragMove(drag.target, drag.last, {});
}

void releaseGridDrag() {
    HeldDrag& drag = heldDrag();
    if (drag.target) QTest::mouseRelease(drag.target, Qt::LeftButton, {}, drag.last);
    drag = {};
}

std::pair<int, int> gridCellsArea(const Form& form, const Control& grid) {
    QTableView* view = gridView(form, grid);
    if (!view) return {0, 0};
    return {view->viewport()->width(), view->viewport()->height()};
}

void clickGridHeading(const Form& form, const Control& grid, int col, int row, int shift) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    QHeaderView* header = col == 0 ? view->verticalHeader() : view->horizontalHeader();
    const int section = col == 0 ? row - 1 : col - 1;
    if (col == 0)
        view->scrollTo(view->model()->index(section, 0));
    else
        view->scrollTo(view->model()->index(0, section));
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    // The lowest heading row: a heading joined over several columns stands above it.
    const QPoint at = col == 0 ? QPoint(header->width() / 2, along)
                               : QPoint(along, header->viewport()->height() - 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiersOf(shift), at);
}

void clickGridHeaderCell(const Form& form, const Control& grid, int col, int headerRow) {
    QTableView* view = gridView(form, grid);
    if (!view) return;
    view->scrollTo(view->model()->index(0, col - 1));
    QTableView* drawer = headerDrawer(view, col);
    QHeaderView* header = drawer->horizontalHeader();
    const auto drawn = drawnHeaderCell(*drawer, col, headerRow);
    if (!drawn) return;
    const int x = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2;
    const int y = header->viewport()->mapFrom(drawer->window(), drawn->rect.center()).y();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

bool dropDownListOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && !qobject_cast<QMenu*>(popup) && popup->findChild<QAbstractItemView*>();
}

bool clickDropDownEntry(const std::string& entry) {
    QWidget* popup = QApplication::activePopupWidget();
    QAbstractItemView* list =
        popup && !qobject_cast<QMenu*>(popup) ? popup->findChild<QAbstractItemView*>() : nullptr;
    QWindow* window = popup ? popup->windowHandle() : nullptr;
    if (!list || !window) return false;
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                             QString::fromStdString(entry), 1, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->scrollTo(found.front());
    // As a person picks it: the pointer onto the entry, pressed and let go
    // there, through the window system.
    const QPoint at = list->viewport()->mapTo(popup, list->visualRect(found.front()).center());
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    return true;
}

namespace {

QAbstractItemView* listWidget(const Form& form, const Control& list) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&list) : nullptr;
    return b ? qobject_cast<QAbstractItemView*>(b->widget) : nullptr;
}

}  // namespace

namespace {

// The headings over column `col` (from 0) as the header draws them, and
// whether each is whole in its cell: every word within the cell's width and,
// where the header wraps, every line within its height.
void headingsOf(QAbstractItemView& view, QHeaderView& header, int col, ColumnView& c) {
    // A highlighted heading (over a selected cell) is drawn bold.
    QFont drawnFont = header.font();
    if (header.highlightSections()) drawnFont.setBold(true);
    auto fits = [&](const QString& text, const QRect& cell, bool wraps) {
        const QFontMetrics font(drawnFont);
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin);
        const QRect inside = cell.adjusted(margin, margin, -margin, -margin);
        if (!wraps)
            return font.horizontalAdvance(text) <= inside.width() &&
                   font.height() <= inside.height();
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            if (font.horizontalAdvance(word) > inside.width()) return false;
        const QRect needed = font.boundingRect(QRect(0, 0, std::max(1, inside.width()), 10000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
        return needed.height() <= inside.height();
    };
    auto add = [&](const QString& text, bool whole) {
        if (text.trimmed().isEmpty()) return;
        c.headings.push_back(text.toStdString());
        if (!whole && c.headingsFit) {
            c.headingsFit = false;
            c.cutHeading = text.toStdString();
        }
    };
    if (auto* sheetHeader = dynamic_cast<GridHeader*>(&header)) {
        auto* table = qobject_cast<QTableView*>(&view);
        for (int h = 0; table && h < static_cast<int>(sheetHeader->rowHeights().size()); ++h)
            if (auto drawn = drawnHeaderCell(*table, col + 1, h)) add(drawn->text, drawn->textFits);
        return;
    }
    const QString text = view.model()->headerData(col, Qt::Horizontal).toString();
    {
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            c.headingWordWidth = std::max(
                c.headingWordWidth, QFontMetrics(drawnFont).horizontalAdvance(word) + 2 * margin);
    }
    const QVariant align = view.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
    const bool wraps =
        (align.isValid() ? Qt::Alignment(align.toInt()) : header.defaultAlignment()) &
        Qt::TextWordWrap;
    const QRect cell(header.sectionViewportPosition(col), 0, header.sectionSize(col),
                     header.height());
    add(text, fits(text, cell, wraps));
}

}  // namespace

std::vector<ColumnView> tableColumns(const Form& form, const Control& control) {
    std::vector<ColumnView> columns;
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return columns;
    auto* view = qobject_cast<QAbstractItemView*>(b->widget);
    if (!view) view = b->widget->findChild<QAbstractItemView*>();
    if (!view || !view->model()) return columns;
    QAbstractItemModel* model = view->model();
    auto* table = qobject_cast<QTableView*>(view);
    auto* tree = qobject_cast<QTreeView*>(view);
    // What a cell's text has round it: the item view's text margins.
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    // A text shows whole only where the cell's inside, less its grid line,
    // takes the text's full width, fractions of a pixel included.
    const int gridLine = table && table->showGrid() ? 1 : 0;
    const auto textWidth = [gridLine](const QFont& font, const QString& text) {
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + gridLine;
    };
    QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (header && header->isHidden()) header = nullptr;
    for (int col = 0; col < model->columnCount(); ++col) {
        ColumnView c;
        c.header = model->headerData(col, Qt::Horizontal).toString().toStdString();
        c.hidden = table ? table->isColumnHidden(col) : tree ? tree->isColumnHidden(col) : false;
        c.width = table ? table->columnWidth(col) : tree ? tree->columnWidth(col) : view->width();
        if (header && !c.hidden && c.width > 0) headingsOf(*view, *header, col, c);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, col);
            if (table && (table->isRowHidden(row) || table->columnSpan(row, col) > 1)) continue;
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty()) continue;
            {
                QFont font = view->font();
                if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
                    font = f.value<QFont>().resolve(view->font());
                const int needed = textWidth(font, text) + margin;
                if (needed > c.widestText) {
                    c.widestText = needed;
                    c.widestTextText = text.toStdString();
                }
            }
            if (!figure.match(text).hasMatch()) {
                ++c.otherCells;
                continue;
            }
            ++c.figureCells;
            if (Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight)
                ++c.figuresRightAligned;
            int digits = 0;
            for (QChar ch : text) digits += ch.isDigit() ? 1 : 0;
            c.largeFigures = c.largeFigures || digits >= 3;
            const QString unsignedText = text.startsWith('-') ? text.mid(1) : text;
            c.codeFigures = c.codeFigures || (unsignedText.size() > 1 && unsignedText[0] == '0' &&
                                              unsignedText[1].isDigit());
            QFont font = view->font();
            if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
                font = f.value<QFont>().resolve(view->font());
            const int needed = textWidth(font, text) + margin;
            if (needed > c.widestFigure) {
                c.widestFigure = needed;
                c.widestFigureText = text.toStdString();
            }
        }
        columns.push_back(c);
    }
    return columns;
}

int tableSpareWidth(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return 0;
    auto* view = qobject_cast<QTableView*>(b->widget);
    if (!view) view = b->widget->findChild<QTableView*>();
    if (!view || !view->model()) return 0;
    int spare = view->viewport()->width();
    for (int col = 0; col < view->model()->columnCount(); ++col)
        if (!view->isColumnHidden(col)) spare -= view->columnWidth(col);
    return std::max(0, spare);
}

int tableOverflow(const Form& form, const Control& control) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return 0;
    auto* view = qobject_cast<QAbstractItemView*>(b->widget);
    if (!view) view = b->widget->findChild<QAbstractItemView*>();
    if (!view || !view->model()) return 0;
    int columns = 0;
    if (auto* table = qobject_cast<QTableView*>(view)) {
        for (int col = 0; col < view->model()->columnCount(); ++col)
            if (!table->isColumnHidden(col)) columns += table->columnWidth(col);
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        for (int col = 0; col < view->model()->columnCount(); ++col)
            if (!tree->isColumnHidden(col)) columns += tree->columnWidth(col);
    } else {
        return 0;
    }
    return std::max(0, columns - view->viewport()->width());
}

ListLook listLook(const Form& form, const Control& list) {
    ListLook look;
    auto* tree = qobject_cast<QTreeView*>(listWidget(form, list));
    if (!tree || !tree->model()) return look;
    const QImage rows = tree->viewport()->grab().toImage();
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QRect r = tree->visualRect(tree->model()->index(row, 0));
        if (r.center().y() < 0 || r.center().y() >= rows.height()) break;
        look.rowColours.push_back(oleOfPixel(rows, rows.width() - 3, r.center().y()));
        look.rowLastLineColours.push_back(
            r.bottom() < rows.height() ? oleOfPixel(rows, rows.width() - 3, r.bottom()) : -1);
    }
    if (tree->hasFocus() && tree->currentIndex().isValid())
        look.framedRow = tree->currentIndex().row();
    QHeaderView* header = tree->header();
    if (header->isHidden() || header->count() == 0) return look;
    const QImage face = header->grab().toImage();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) - 5;
    const long top = oleOfPixel(face, x, 2);
    look.flatHeaders = top == oleOfPixel(face, x, face.height() / 2) &&
                       top == oleOfPixel(face, x, face.height() - 4);
    return look;
}

std::set<long> edgeColours(const Form& form, const Control& control, int depth) {
    std::set<long> colours;
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&control) : nullptr;
    if (!b || !b->widget) return colours;
    const QImage image = b->widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < depth || y < depth || x >= image.width() - depth || y >= image.height() - depth)
                colours.insert(oleOfPixel(image, x, y));
    return colours;
}

bool clickListItem(const Form& form, const Control& list, int index, bool onCheckBox) {
    QAbstractItemView* view = listWidget(form, list);
    if (!view) return false;
    int column = 0;  // the first column shown
    auto hidden = [view](int c) {
        if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isColumnHidden(c);
        if (auto* table = qobject_cast<QTableView*>(view)) return table->isColumnHidden(c);
        return false;
    };
    while (column + 1 < view->model()->columnCount() && hidden(column)) ++column;
    const QModelIndex item = view->model()->index(index, column);
    view->scrollTo(item);
    QRect r = view->visualRect(item);
    QPoint at = r.center();
    if (onCheckBox) {
        // The check box's own rectangle, as the style draws it.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = r;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        at = view->style()
                 ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view)
                 .center();
    }
    // A row dropped and added again leaves this index invalid; a row kept keeps it.
    const QPersistentModelIndex clicked(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return clicked.isValid();
}

bool doubleClickListItem(const Form& form, const Control& list, int index) {
    QAbstractItemView* view = listWidget(form, list);
    if (!view || index < 0 || index >= view->model()->rowCount()) return false;
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    if (!window) return false;
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       viewport->mapTo(viewport->window(), view->visualRect(item).center()));
    return true;
}

bool popupOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible();
}

bool calendarOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() && popup->findChild<QCalendarWidget*>();
}

bool clickTreeNode(const Form& form, const Control& tree, const std::string& text) {
    auto* view = qobject_cast<QTreeWidget*>(listWidget(form, tree));
    if (!view) return false;
    const auto found =
        view->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    // Each closed branch above the node opened by a click on its arrow.
    std::vector<QTreeWidgetItem*> above;
    for (QTreeWidgetItem* p = found.front()->parent(); p; p = p->parent()) above.push_back(p);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        if ((*it)->isExpanded()) continue;
        const QRect r = view->visualItemRect(*it);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - view->indentation() / 2, r.center().y()));
        QApplication::processEvents();
        if (!(*it)->isExpanded()) return false;
    }
    view->scrollToItem(found.front());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(found.front()).center());
    return true;
}

std::vector<TreeRowView> treeRows(const Form& form, const Control& tree) {
    std::vector<TreeRowView> rows;
    auto* view = qobject_cast<QTreeWidget*>(listWidget(form, tree));
    if (!view) return rows;
    const int inView = view->viewport()->width();
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // Where the row's text is drawn, cut at the tree's right edge, and
        // the room its text needs there.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualItemRect(item);
        option.text = item->text(0);
        const QVariant own = item->data(0, Qt::FontRole);
        option.font = own.isValid() ? own.value<QFont>().resolve(view->font()) : view->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.features = QStyleOptionViewItem::HasDisplay;
        if (view->wordWrap()) option.features |= QStyleOptionViewItem::WrapText;
        if (!item->data(0, Qt::CheckStateRole).isNull())
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
        QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
        const int margin =
            view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1;
        text.setRight(std::min(text.right(), inView - 1) - margin);
        text.setLeft(text.left() + margin);
        const QRect needed = option.fontMetrics.boundingRect(
            QRect(0, 0, std::max(1, text.width()), 1 << 20),
            view->wordWrap() ? int(Qt::TextWordWrap) : 0, option.text);
        // A row a little lower than a line of its font still shows the line;
        // a line of a wrapped text left below it does not.
        rows.push_back(
            {option.text.toStdString(),
             needed.width() <= text.width() &&
                 needed.height() <= option.rect.height() + option.fontMetrics.lineSpacing() / 2});
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i) walk(view->topLevelItem(i));
    return rows;
}

bool listItemTicked(const Form& form, const Control& list, int index) {
    QAbstractItemView* view = listWidget(form, list);
    return view && view->model()->index(index, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

std::string reportStatus(const Form& form, const Control& viewer) {
    auto* label = qobject_cast<QLabel*>(reportPart(form, viewer, "PageStatus"));
    return label ? label->text().toStdString() : std::string();
}

void clickReportTool(const Form& form, const Control& viewer, const std::string& tool) {
    if (auto* b = qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str())))
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

void clickReportToolLater(const Form& form, const Control& viewer, const std::string& tool) {
    QPointer<QAbstractButton> b =
        qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str()));
    QTimer::singleShot(0, qApp, [b] {
        if (b) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    });
}

std::pair<std::string, bool> reportTool(const Form& form, const Control& viewer,
                                        const std::string& tool) {
    auto* b = qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str()));
    if (!b) return {"", false};
    return {b->text().toStdString(), b->isEnabled()};
}

std::string focusedReportPart(const Form& form, const Control& viewer) {
    FormWindow* w = FormWindow::windowOf(form);
    Binding* b = w ? w->bindingOf(&viewer) : nullptr;
    keyTarget();  // the window in front is made active, as keys would
    QWidget* focus = QApplication::focusWidget();
    if (!b || !focus || !b->widget->isAncestorOf(focus)) return "";
    return focus->objectName().toStdString();
}

std::pair<int, int> reportToolPlace(const Form& form, const Control& viewer,
                                    const std::string& tool) {
    QWidget* b = reportPart(form, viewer, tool.c_str());
    if (!b) return {0, 0};
    return {b->mapTo(b->window(), QPoint(0, 0)).x(), b->width()};
}

std::pair<int, int> reportPageSize(const Form& form, const Control& viewer) {
    auto* page = qobject_cast<QLabel*>(reportPart(form, viewer, "Page"));
    if (!page || page->pixmap().isNull()) return {0, 0};
    return {page->pixmap().width(), page->pixmap().height()};
}

std::pair<int, int> reportViewSize(const Form& form, const Control& viewer) {
    auto* page = reportPart(form, viewer, "Page");
    auto* area = page ? qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget()) : nullptr;
    if (!area) return {0, 0};
    return {area->viewport()->width(), area->viewport()->height()};
}

WidgetView reportSearchBox(const Form& form, const Control& viewer) {
    WidgetView v;
    auto* box = qobject_cast<QLineEdit*>(reportPart(form, viewer, "SearchText"));
    if (!box) return v;
    v.type = "QLineEdit";
    v.visible = box->isVisible();
    v.enabled = box->isEnabled();
    v.width = box->width();
    v.height = box->height();
    v.text = box->text().toStdString();
    // What it shows: its text, or its hint while it is empty.
    const QString shown = box->text().isEmpty() ? box->placeholderText() : box->text();
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    v.textFits = box->width() >= box->fontMetrics().horizontalAdvance(shown) + 2 * (frame + 2);
    return v;
}

std::vector<MarkView> reportMarks(const Form& form, const Control& viewer) {
    std::vector<MarkView> marks;
    auto* page = qobject_cast<QLabel*>(reportPart(form, viewer, "Page"));
    if (!page) return marks;
    const QImage image = page->pixmap().toImage();
    for (const QVariant& v : page->property("marks").toList()) {
        const QRect r = v.toRect();
        MarkView m{r.x(), r.y(), r.width(), r.height(), false, false};
        if (QWidget* viewport = page->parentWidget()) {
            const QRect onViewport(page->mapTo(viewport, r.topLeft()), r.size());
            m.inView = viewport->rect().contains(onViewport);
        }
        // Marked: the page shows the highlighter's yellow over the area (its
        // blank paper, between the letters, turns yellow).
        for (int y = r.top(); y <= r.bottom() && !m.drawn; ++y)
            for (int x = r.left(); x <= r.right() && !m.drawn; ++x) {
                if (!image.valid(x, y)) continue;
                const QColor c = image.pixelColor(x, y);
                m.drawn = c.red() > 200 && c.green() > 200 && c.blue() < 80;
            }
        marks.push_back(m);
    }
    return marks;
}

void searchReport(const Form& form, const Control& viewer, const std::string& text) {
    auto* box = qobject_cast<QLineEdit*>(reportPart(form, viewer, "SearchText"));
    if (!box) return;
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(text));
    clickReportTool(form, viewer, "Search");
}

void zoomReport(const Form& form, const Control& viewer, int zoom) {
    if (auto* box = qobject_cast<QComboBox*>(reportPart(form, viewer, "Zoom")))
        box->setCurrentIndex(box->findData(zoom));
}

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

std::optional<FileDialogView> fileDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return std::nullopt;
    FileDialogView v;
    v.title = dialog->windowTitle().toStdString();
    for (const QString& f : dialog->nameFilters()) v.filters.push_back(f.toStdString());
    v.folder = dialog->directory().absolutePath().toStdString();
    return v;
}

bool acceptFileDialog(const std::string& fileName) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return false;
    name->setText(QString::fromStdString(fileName));
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}

bool chooseFileType(const std::string& type) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* types = dialog ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
    if (!types) return false;
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < types->count(); ++i) {
        if (types->currentText().startsWith(QString::fromStdString(type))) return true;
        QTest::keyClick(types, Qt::Key_Down);
    }
    return false;
}

std::vector<std::string> dialogButtons() {
    std::vector<std::string> captions;
    if (QWidget* dialog = QApplication::activeModalWidget())
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) captions.push_back(shownCaption(b->text().toStdString()));
    return captions;
}

bool busyPointer() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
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
