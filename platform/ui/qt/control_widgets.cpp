// The widget of each control, chosen by its kind.
#include "platform/ui/qt/control_widgets.h"

#include <QLabel>
#include <QVariant>

#include "platform/grid/spread.h"
#include "platform/report/viewer/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/button_widgets.h"
#include "platform/ui/qt/date_widget.h"
#include "platform/ui/qt/display_widgets.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/item_view_widgets.h"
#include "platform/ui/qt/list_widgets.h"
#include "platform/ui/qt/more_widgets.h"
#include "platform/ui/qt/report_widget.h"
#include "platform/ui/qt/text_widgets.h"
#include "platform/ui/qt/widget_support.h"
#include "platform/ui/record_list.h"
#include "platform/ui/tree_view.h"

namespace tds::ui::qt {

// Tests the control's run-time type against a chain of casts and hands it to the builder of the
// first kind that matches, which returns a Binding tying the control to its widget. Timer gets a
// Binding without a widget, and a type no test matches gets a framed label built here. All
// branches then meet in one tail that records the control in the Binding and routes mouse events
// for widgets not already marked as routed. The caller receives sole ownership of the Binding.
std::unique_ptr<Binding> makeBinding(WidgetHost& w, Control& control, QWidget* parent) {
    std::unique_ptr<Binding> b;
    // The first successful cast wins, so order matters wherever one class derives from another:
    // the derived kind has to be tested before its base, or it would get the base's widget.
    if (auto* c = dynamic_cast<Label*>(&control))
        b = labelBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<ComboBox*>(&control))
        b = comboBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<TextBox*>(&control))
        b = textBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<CommandButton*>(&control))
        b = commandButtonBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<CheckBox*>(&control))
        b = checkBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<OptionButton*>(&control))
        b = optionButtonBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<Frame*>(&control))
        b = frameBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<PictureBox*>(&control))
        b = pictureBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<ListBox*>(&control))
        b = listBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<ProgressBar*>(&control))
        b = progressBarBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<DTPicker*>(&control))
        b = dtPickerBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<MaskEdBox*>(&control))
        b = maskEdBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<RichTextBox*>(&control))
        b = richTextBoxBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<ListView*>(&control))
        b = listViewBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<TreeView*>(&control))
        b = treeViewBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<FormsComboBox*>(&control))
        b = formsComboBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<FormsListBox*>(&control))
        b = formsListBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<FlexGrid*>(&control))
        b = flexGridBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<EmployeeGrid*>(&control))
        b = employeeListBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<Menu*>(&control))
        b = menuBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<grid::Spread*>(&control))
        b = gridBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<report::ReportViewer*>(&control))
        b = reportBinding(w, *c, parent);
    else if (dynamic_cast<Timer*>(&control))
        b = std::make_unique<Binding>();  // no widget: a QTimer
    else {
        // A kind this frontend does not draw yet: its name in a frame keeps its place visible.
        b = std::make_unique<Binding>();
        // Being a child of parent, the label is deleted by Qt along with it.
        auto* widget = new QLabel(QString::fromStdString(control.typeName()), parent);
        widget->setFrameStyle(QFrame::Box);
        // A dynamic property, readable through property("unknownKind"); on widgets that never set
        // it, it reads as false.
        widget->setProperty("unknownKind", true);
        // No sync function is assigned here, so the label goes on showing the type name it was
        // built with.
        b->widget = widget;
    }
    // Dereferenced without a check, so a builder must return a Binding even when it has no widget,
    // as the Timer branch does. The pointer does not own the control.
    b->control = &control;
    // An unset mouseRouted reads as false, so a builder that routes the mouse itself has to set it
    // to true to prevent a second routing here. The placeholder label sets only unknownKind and is
    // therefore routed; a Timer's Binding, if its widget is null, is skipped.
    if (b->widget && !b->widget->property("mouseRouted").toBool())
        routeMouse(b->widget, control, false);
    return b;
}

}  // namespace tds::ui::qt
