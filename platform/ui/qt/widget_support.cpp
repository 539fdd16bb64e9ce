// What the widgets of the controls share.
#include "platform/ui/qt/widget_support.h"

#include <QFrame>
#include <QMouseEvent>

#include "platform/ui/control.h"
#include "platform/ui/qt/binding.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/keys.h"

namespace tds::ui::qt {

namespace {

// Mouse clicks on widgets that have no click of their own (labels, frames,
// picture boxes), and double clicks on any control.
class MouseRouter : public QObject {
  public:
    MouseRouter(QWidget* widget, Control& control, bool clicks)
        : QObject(widget), widget_(widget), control_(control), clicks_(clicks) {
        // Moves without a button held reach a control that asks for them.
        if (control.onMouseMove) widget->setMouseTracking(true);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease)
            mouse(type, *static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseButtonDblClick) {
            act(control_, [this] { control_.dblClick(); });
            return false;
        }
        if (clicks_ && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            act(control_, [this] { control_.click(); });
        }
        return false;
    }

  private:
    // MouseDown, MouseMove and MouseUp with the buttons, Shift and the place
    // in twips from the control's corner.
    void mouse(QEvent::Type type, const QMouseEvent& m) {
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
        const double k = 1440.0 / widget_->logicalDpiX();
        const double x = m.position().x() * k, y = m.position().y() * k;
        const int shift = vbShiftOf(m.modifiers());
        act(control_, [&] {
            if (type == QEvent::MouseButtonPress)
                control_.mouseDown(button, x, y, shift);
            else if (type == QEvent::MouseMove)
                control_.mouseMove(button, x, y, shift);
            else
                control_.mouseUp(button, x, y, shift);
        });
    }

    QWidget* widget_;
    Control& control_;
    bool clicks_;
};

}  // namespace

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList itemTexts(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& s : items) list << q(s);
    return list;
}

void routeMouse(QWidget* widget, Control& control, bool clicks) {
    widget->setProperty("mouseRouted", true);
    widget->installEventFilter(new MouseRouter(widget, control, clicks));
}

// A click from Qt, unless the focus move that came with it was refused.
void clickUnlessRefused(WidgetHost& w, Control& control) {
    if (w.refusedFocus == &control) {
        w.refusedFocus = nullptr;
        return;
    }
    w.refusedFocus = nullptr;
    act(control, [&control] { control.click(); });
}

// A sunken panel for a bordered label or picture box; set only when it
// differs, as setting it repaints the widget.
void setFrameIfChanged(QFrame* widget, int borderStyle) {
    const int style = borderStyle ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
    if (widget->frameStyle() != style) widget->setFrameStyle(style);
}

}  // namespace tds::ui::qt
