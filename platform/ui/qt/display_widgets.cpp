// Labels, frames, picture boxes and progress bars.
#include "platform/ui/qt/display_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <algorithm>

#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

std::unique_ptr<Binding> labelBinding(WidgetHost& w, Label& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QLabel(parent);
    b->widget = widget;
    routeMouse(widget, c, true);
    b->sync = [widget, &c] {
        // With a buddy the label draws its access key itself.
        const QString text =
            widget->buddy() ? toQString(c.Caption()) : toQString(shownCaption(c.Caption()));
        setTextIfChanged(widget, text);
        widget->setAlignment(qtAlignment(c.Alignment()) | Qt::AlignTop);
        // Each only when it differs: setting either repaints the label.
        if (widget->wordWrap() != c.WordWrap()) widget->setWordWrap(c.WordWrap());
        setFrameIfChanged(widget, c.BorderStyle());
    };
    return b;
}

std::unique_ptr<Binding> frameBinding(WidgetHost&, Frame& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    // A frame without a border (a choice made when the window is designed)
    // only holds its controls together: no line round them, no caption.
    QGroupBox* box = c.BorderStyle() == 0 ? nullptr : new QGroupBox(parent);
    QWidget* widget = box ? box : new QWidget(parent);
    // A frame paints its background, as in VB: one opened over other controls hides them.
    widget->setAutoFillBackground(true);
    b->widget = b->inner = widget;
    routeMouse(widget, c, true);
    b->sync = [box, &c] {
        if (!box) return;
        const QString title = toQString(shownCaption(c.Caption()));
        if (box->title() != title) box->setTitle(title);
    };
    return b;
}

std::unique_ptr<Binding> pictureBoxBinding(WidgetHost&, PictureBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QLabel(parent);
    widget->setAutoFillBackground(true);  // opaque, as a frame
    b->widget = b->inner = widget;
    routeMouse(widget, c, true);
    auto shown = std::make_shared<std::string>();
    b->sync = [widget, &c, shown] {
        setFrameIfChanged(widget, c.BorderStyle());
        if (*shown != c.Picture()) {
            *shown = c.Picture();
            widget->setPixmap(c.Picture().empty() ? QPixmap() : QPixmap(toQString(c.Picture())));
        }
    };
    return b;
}

std::unique_ptr<Binding> progressBarBinding(WidgetHost&, ProgressBar& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QProgressBar(parent);
    widget->setRange(0, 1000);
    widget->setTextVisible(false);
    b->widget = widget;
    b->sync = [widget, &c] {
        const double span = c.Max() - c.Min();
        const double part = span > 0 ? (c.Value() - c.Min()) / span : 0;
        const int value = static_cast<int>(std::clamp(part, 0.0, 1.0) * 1000 + 0.5);
        if (widget->value() != value) widget->setValue(value);
    };
    return b;
}

}  // namespace tds::ui::qt
