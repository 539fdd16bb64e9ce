#pragma once
// What the widgets of the controls share: texts between the model and Qt,
// mouse events routed to a control, a click that respects a refused focus
// move, and redraws that touch a widget only where it differs. Internal to
// the frontend.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QAbstractScrollArea;
class QFrame;
class QWidget;

namespace tds::ui {
class Control;
}

namespace tds::ui::qt {

class WidgetHost;

QString toQString(const std::string& s);

// Tab or Shift+Tab, with Ctrl or not: the keys that walk a grid's cells and
// leave a control.
bool isTabKey(const QKeyEvent& key);
// Alt+Down, Alt+Up or F4: the keys that drop a list or a calendar, as in a
// Windows dialog.
bool dropsList(const QKeyEvent& key);
QStringList itemTexts(const std::vector<std::string>& items);

// Hands the mouse events of `widget` to `control`: MouseDown, MouseMove and
// MouseUp, double clicks, and clicks too when `clicks` (widgets with no click
// of their own: labels, frames, picture boxes). A widget so routed carries
// the property "mouseRouted".
void routeMouse(QWidget* widget, Control& control, bool clicks);
// The same for the cells of a grid: an item view takes the mouse in its
// viewport, so a router on the view alone never hears of a double click on a
// cell. Positions are measured from `origin`, the control's widget.
void routeViewportMouse(QAbstractScrollArea* view, QWidget* origin, Control& control);

// Tab leaves a list or table of rows (the employee lists, a flex grid, a
// list view) for the next control, and Ctrl+Tab and Ctrl+Shift+Tab leave it
// too, as they leave every grid of a Windows dialog: Qt's views would walk
// their cells with Tab, and give Ctrl+Tab no use.
void leaveWithTab(QAbstractItemView* view);

// A click from Qt, unless the focus move that came with it was refused.
void clickUnlessRefused(WidgetHost& w, Control& control);

template <class W>
void setTextIfChanged(W* widget, const QString& text) {
    if (widget->text() != text) widget->setText(text);
}

// A sunken panel for a bordered label or picture box; set only when it
// differs, as setting it repaints the widget.
void setFrameIfChanged(QFrame* widget, int borderStyle);

}  // namespace tds::ui::qt
