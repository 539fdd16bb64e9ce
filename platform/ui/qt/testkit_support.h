#pragma once
// What the parts of the test kit share (qt_testkit.cpp defines it): the
// window keys go to, key codes and shift states in Qt's terms, a control's
// binding to its widget, and the colour of a pixel. Internal to the kit.
#include <Qt>
#include <string>

struct xcb_connection_t;
class QImage;
class QMainWindow;
class QWidget;

namespace tds::ui {
class Control;
class Form;
}  // namespace tds::ui

namespace tds::ui::qt {
struct Binding;
}  // namespace tds::ui::qt

namespace tds::ui::qt::testkit::detail {

// The host program's main window, when one is shown.
QMainWindow* hostWindow();
// The window in front: a modal one, the active one, else a dialog or, with
// none open, the host's window.
QWidget* front();
// The widget keys go to: an open pop-up first, else the focus widget of the
// window the X server gives the keyboard to, once Qt has heard of it; nullptr
// when the keyboard reaches no window of the program.
QWidget* keyTarget();
// The program's window the X server gives the keyboard to, nullptr for none.
QWidget* windowWithKeyboard();
// The application's connection to its X server, nullptr without one.
xcb_connection_t* xConnection();
// Closes every window of the program (a script that failed or overran).
void closeEverything();
// The Qt key of a VB key code, and Qt's modifiers of VB's Shift bits.
Qt::Key qtKeyOf(int vbKey);
Qt::KeyboardModifiers modifiersOf(int shift);
// The binding of a form's control to its widget: none while the form has no
// window or the control no widget.
Binding* bindingOf(const Form& form, const Control& control);
// The caption, title or text a widget shows.
std::string shownText(QWidget* w);
// The colour of a pixel, 0x00BBGGRR.
long oleOfPixel(const QImage& image, int x, int y);

}  // namespace tds::ui::qt::testkit::detail
