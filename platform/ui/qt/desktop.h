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
// QApplication, over its own windows. Qt ends a program whose QApplication
// finds no display, so such a program asks CanShowWindowsOnDesktop() first,
// makes its QApplication only when that answers true, then makes this call,
// and makes the calls on the thread that runs it:
//
//     if (!tds::ui::qt::CanShowWindowsOnDesktop()) ... WhyNoDesktop() says why
//     QApplication app(argc, argv);
//     tds::ui::qt::ShowWindowsOnDesktop();
//
// A program without Qt gets a QApplication made for it here, which lives as
// long as the process; it needs no Qt header and no Qt library of its own.
// This header includes no Qt either.
#include <string>

#include "platform/vb/export.h"

namespace tds::ui::qt {

// Whether a display can show the windows, asked before any Qt application
// runs (true once one runs: it has its display). False when there is none:
// neither DISPLAY nor WAYLAND_DISPLAY is set, WAYLAND_DISPLAY names a
// compositor that does not answer (or Qt's Wayland support is not installed)
// while no X server answers either, or DISPLAY names an X server that does
// not answer (a stale DISPLAY of an ssh session) or is not written as a
// display; and when QT_QPA_PLATFORM names a platform Qt has no plugin for
// (a name is taken as written, blanks included), any platform other than X,
// Wayland, linuxfb and offscreen (eglfs, minimal, minimalegl, vkkhrdisplay,
// vnc: each would end the program where it cannot start or serve a screen
// nobody here sees), or linuxfb without a framebuffer it can open.
// WhyNoDesktop() then says which. QT_QPA_PLATFORM=offscreen is answered
// true: the windows are drawn for nobody, and each Show... method waits
// until the program's code closes its window (scripted runs, tests).
// Where only X answers while WAYLAND_DISPLAY is set, it sets QT_QPA_PLATFORM
// to xcb, so that the program's QApplication opens on X.
KESTRUM_EXPORT bool CanShowWindowsOnDesktop();

// Installs the desktop frontend as the component's user interface. True when
// the windows can be shown; false when there is no display to show them on
// (as CanShowWindowsOnDesktop answers, asked here when no Qt application
// runs yet), and then nothing is installed and the program goes on: a
// Show... method that opens a window then stops with "no user interface
// installed" and the reason WhyNoDesktop() gives. Once it
// has answered true, a later call does nothing more. Throws std::logic_error
// when the program's Qt application is not a widgets application (a
// QCoreApplication or QGuiApplication), or when the process has loaded
// kestrum beside kestrum-desktop (a program links one of the two: each holds
// the whole component).
KESTRUM_EXPORT bool ShowWindowsOnDesktop();

// Why the last call of ShowWindowsOnDesktop or CanShowWindowsOnDesktop
// answered false, as a sentence for the program's user or its log ("cannot
// open the window on the display ':5' that DISPLAY names: no X server answers
// there, ..."); "" when it has not.
KESTRUM_EXPORT std::string WhyNoDesktop();

}  // namespace tds::ui::qt
