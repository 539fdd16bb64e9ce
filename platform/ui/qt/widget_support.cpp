// What the widgets of the controls share.
#include "platform/ui/qt/widget_support.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/control.h"
#include "platform/ui/qt/binding.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/keys.h"

namespace tds::ui::qt {

namespace {

// An event a widget did not take goes on to its parent: where two routers
// of one control watch both (a view's viewport and the view), the control
// hears of it once.
bool routedBefore(const QEvent& event, const Control& control) {
    static const QEvent* last = nullptr;
    static const Control* lastControl = nullptr;
    static QEvent::Type lastType = QEvent::None;
    static quint64 lastTime = 0;
    const quint64 time = static_cast<const QInputEvent&>(event).timestamp();
    if (&event == last && &control == lastControl && event.type() == lastType && time == lastTime)
        return true;
    last = &event;
    lastControl = &control;
    lastType = event.type();
    lastTime = time;
    return false;
}

// Mouse clicks on widgets that have no click of their own (labels, frames,
// picture boxes), and double clicks on any control. The router watches a
// widget of the control (its own, or the viewport a view draws its cells
// in) and measures positions from `origin`, the control's widget.
class MouseRouter : public QObject {
  public:
    MouseRouter(QWidget* watched, QWidget* origin, Control& control, bool clicks)
        : QObject(watched), origin_(origin), control_(control), clicks_(clicks) {
        // Moves without a button held reach a control that asks for them.
        if (control.onMouseMove) watched->setMouseTracking(true);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        if (routedBefore(*event, control_)) return false;
        auto& m = *static_cast<QMouseEvent*>(event);
        if (type != QEvent::MouseButtonDblClick) mouse(*static_cast<QWidget*>(watched), type, m);
        if (type == QEvent::MouseButtonDblClick) {
            dispatchUserAction(control_, [this] { control_.dblClick(); });
            return false;
        }
        if (clicks_ && type == QEvent::MouseButtonRelease && m.button() == Qt::LeftButton) {
            dispatchUserAction(control_, [this] { control_.click(); });
        }
        return false;
    }

  private:
    // MouseDown, MouseMove and MouseUp with the buttons, Shift and the place
    // in twips from the control's corner.
    void mouse(QWidget& watched, QEvent::Type type, const QMouseEvent& m) {
        auto& handler = type == QEvent::MouseButtonPress ? control_.onMouseDown
                        : type == QEvent::MouseMove      ? control_.onMouseMove
                                                         : control_.onMouseUp;
        if (!handler) return;
        const Qt::MouseButtons held =
            type == QEvent::MouseMove ? m.buttons() : Qt::MouseButtons(m.button());
        int button = 0;
        if (held & Qt::LeftButton) button |= vbLeftButton;
        if (held & Qt::RightButton) button |= vbRightButton;
        if (held & Qt::MiddleButton) button |= vbMiddleButton;
        const double k = 1440.0 / origin_->logicalDpiX();
        const QPointF at =
            &watched == origin_ ? m.position() : watched.mapTo(origin_, m.position());
        const double x = at.x() * k, y = at.y() * k;
        const int shift = vbShiftOf(m.modifiers());
        auto act = [&] {
            if (type == QEvent::MouseButtonPress)
                control_.mouseDown(button, x, y, shift);
            else if (type == QEvent::MouseMove)
                control_.mouseMove(button, x, y, shift);
            else
                control_.mouseUp(button, x, y, shift);
        };
        // The right button opens a menu and moves nothing: an edit open in a
        // cell stays as it was, still to be taken with Enter or dropped with
        // Escape, as a spreadsheet leaves it.
        if (held == Qt::RightButton)
            tick([&] {
                if (control_.usable()) act();
            });
        else
            dispatchUserAction(control_, act);
    }

    QWidget* origin_;
    Control& control_;
    bool clicks_;
};

// Ctrl+Tab on a view: the plain Tab's move to the next (previous) control.
class CtrlTabLeaves : public QObject {
  public:
    explicit CtrlTabLeaves(QAbstractItemView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (!isTabKey(key) || !(key.modifiers() & Qt::ControlModifier)) return false;
        const bool backwards =
            key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(view_, &plain);
        return true;
    }

  private:
    QAbstractItemView* view_;
};

}  // namespace

void leaveWithTab(QAbstractItemView* view) {
    view->setTabKeyNavigation(false);
    new CtrlTabLeaves(view);
}

QString toQString(const std::string& s) {
    return QString::fromStdString(s);
}

bool isTabKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

bool dropsList(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::AltModifier) return key.key() == Qt::Key_Down || key.key() == Qt::Key_Up;
    return key.key() == Qt::Key_F4 && mods == Qt::NoModifier;
}

QStringList itemTexts(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& s : items) list << toQString(s);
    return list;
}

void routeMouse(QWidget* widget, Control& control, bool clicks) {
    widget->setProperty("mouseRouted", true);
    widget->installEventFilter(new MouseRouter(widget, widget, control, clicks));
}

void routeViewportMouse(QAbstractScrollArea* view, QWidget* origin, Control& control) {
    QWidget* viewport = view->viewport();
    viewport->installEventFilter(new MouseRouter(viewport, origin, control, false));
}

// A click from Qt, unless the focus move that came with it was refused.
void clickUnlessRefused(WidgetHost& w, Control& control) {
    if (w.refusedFocus == &control) {
        w.refusedFocus = nullptr;
        return;
    }
    w.refusedFocus = nullptr;
    dispatchUserAction(control, [&control] { control.click(); });
}

// A sunken panel for a bordered label or picture box; set only when it
// differs, as setting it repaints the widget.
void setFrameIfChanged(QFrame* widget, int borderStyle) {
    const int style = borderStyle ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
    if (widget->frameStyle() != style) widget->setFrameStyle(style);
}

}  // namespace tds::ui::qt
