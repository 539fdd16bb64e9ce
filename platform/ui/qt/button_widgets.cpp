// Command buttons, check boxes and option buttons: a click goes to the model
// unless the focus move that came with it was refused.
#include "platform/ui/qt/button_widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

std::unique_ptr<Binding> commandButtonBinding(WidgetHost& w, CommandButton& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QPushButton(parent);
    widget->setAutoDefault(false);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QPushButton::clicked, widget, [&w, &c] { clickUnlessRefused(w, c); });
    b->sync = [widget, &c] {
        setTextIfChanged(widget, toQString(c.Caption()));
        // The default frame marks the one button Enter presses now: the
        // focused button, else the window's Default button.
        const bool framed = c.parentForm() && c.parentForm()->enterButton() == &c;
        if (widget->isDefault() != framed) widget->setDefault(framed);
    };
    return b;
}

std::unique_ptr<Binding> checkBoxBinding(WidgetHost& w, CheckBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QCheckBox(parent);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QCheckBox::clicked, widget, [&w, &c] { clickUnlessRefused(w, c); });
    b->sync = [widget, &c] {
        setTextIfChanged(widget, toQString(c.Caption()));
        // Each only when it differs: setting the state repaints the box.
        if (widget->isTristate() != (c.Value() == vbGrayed))
            widget->setTristate(c.Value() == vbGrayed);
        const Qt::CheckState state = c.Value() == vbChecked  ? Qt::Checked
                                     : c.Value() == vbGrayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
        if (widget->checkState() != state) widget->setCheckState(state);
        const Qt::LayoutDirection direction =
            c.Alignment() == vbRightJustify ? Qt::RightToLeft : Qt::LeftToRight;
        if (widget->layoutDirection() != direction) widget->setLayoutDirection(direction);
    };
    return b;
}

std::unique_ptr<Binding> optionButtonBinding(WidgetHost& w, OptionButton& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QRadioButton(parent);
    widget->setAutoExclusive(false);  // the model keeps the group
    b->widget = b->focus = widget;
    QObject::connect(widget, &QRadioButton::clicked, widget,
                     [&w, &c] { clickUnlessRefused(w, c); });
    // The arrow keys move within the group and choose, as the model does.
    b->key = [&c](int code, int shift) {
        if (code != vbKeyLeft && code != vbKeyRight && code != vbKeyUp && code != vbKeyDown)
            return false;
        dispatchUserAction(c, [&] { c.pressKey(code, shift); });
        return true;
    };
    b->sync = [widget, &c] {
        setTextIfChanged(widget, toQString(c.Caption()));
        if (widget->isChecked() != c.Value()) widget->setChecked(c.Value());
        // The group is one Tab stop; a click still reaches every option.
        const Qt::FocusPolicy policy = c.tabStopNow() ? Qt::StrongFocus : Qt::ClickFocus;
        if (widget->focusPolicy() != policy) widget->setFocusPolicy(policy);
    };
    return b;
}

}  // namespace tds::ui::qt
