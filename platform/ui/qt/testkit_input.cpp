// The test kit's keys and clicks: keys as a keyboard sends them, the mouse
// on a control, and a combo box's list chosen from as a person does.
#include "platform/ui/qt/qt_testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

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
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return;
    QWidget* target = b->focus ? b->focus : b->widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

void clickLater(const Form& form, const Control& control) {
    Binding* b = bindingOf(form, control);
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
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return;
    const QPoint at(x, y);
    QWidget* target = b->widget->childAt(at);
    if (!target) target = b->widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(b->widget, at));
}

void dragControl(const Form& form, const Control& control, std::pair<int, int> from,
                 std::pair<int, int> to) {
    Binding* b = bindingOf(form, control);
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
    Binding* b = bindingOf(form, combo);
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

}  // namespace tds::ui::qt::testkit
