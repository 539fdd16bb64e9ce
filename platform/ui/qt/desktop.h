#pragma once
// The component's windows on the desktop, for a payroll program that links
// the desktop library (kestrum-desktop) in place of kestrum.
//
// Without it, every TDSMain::Show... method that opens a window stops with
// "no user interface installed". One call, before the first of them, draws
// the component's windows with the desktop frontend (Qt 6 Widgets):
//
//     if (!tds::ui::qt::ShowWindowsOnDesktop())
//         ... no display: WhyNoDesktop() says why; the program carries on
//         without the component's windows
//     tdsMain.ShowProjectionWindow();  // returns when the window closes
//
// A program that runs a Qt application of its own gets the windows in its
// QApplication, over its own windows: it makes the QApplication before this
// call and makes the calls on the thread that runs it. A program without Qt
// gets a QApplication made for it here, which lives as long as the process;
// it needs no Qt header and no Qt library of its own. This header includes no
// Qt either.
#include <string>

#include "platform/vb/export.h"

namespace tds::ui::qt {

// Installs the desktop frontend as the component's user interface. True when
// the windows can be shown; false when there is no display to show them on,
// and then nothing is installed and the program goes on: no Qt application
// runs yet and neither DISPLAY nor WAYLAND_DISPLAY is set, or DISPLAY names
// an X server that does not answer (a stale DISPLAY of an ssh session) or is
// not written as a display. Once it has answered true, a later call does
// nothing more. Throws std::logic_error when the program's Qt application is not
// a widgets application (a QCoreApplication or QGuiApplication), or when the
// process has loaded kestrum beside kestrum-desktop (a program links one of
// the two: each holds the whole component).
KESTRUM_EXPORT bool ShowWindowsOnDesktop();

// Why the last call of ShowWindowsOnDesktop answered false, as a sentence for
// the program's user or its log ("cannot open the window on the display ':5'
// that DISPLAY names: no X server answers there, ..."); "" when it has not.
KESTRUM_EXPORT std::string WhyNoDesktop();

}  // namespace tds::ui::qt
