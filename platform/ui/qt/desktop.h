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

// Whether a display can show the windows. Asked before any Qt application
// runs, it judges the platforms Qt would try, as Qt tries them: those
// QT_QPA_PLATFORM lists ("xcb;offscreen"), or else Wayland in a Wayland
// session and X. Qt passes over X and Wayland when they do not answer, and a
// name it has no plugin for (a name is taken as written, blanks included);
// the first other platform of the list it has is the one it starts on,
// whatever follows it. False when there is none: neither DISPLAY nor
// WAYLAND_DISPLAY is set, WAYLAND_DISPLAY names a compositor that does not
// answer (or Qt's Wayland support is not installed) while no X server
// answers either, or DISPLAY names an X server that does not answer (a stale
// DISPLAY of an ssh session) or is not written as a display, and nothing
// after them in QT_QPA_PLATFORM is taken; false within seconds where
// something takes the connection and never answers (an X server or
// compositor that is stopped or hung, another program listening at the
// display's port), which Qt would wait on for good; false when
// QT_QPA_PLATFORM names no platform at all (";"); and false when the platform Qt
// would start on is not one the windows are shown on: any other than X,
// Wayland, linuxfb and offscreen (eglfs, minimal, minimalegl, vkkhrdisplay,
// vnc: each would end the program where it cannot start, show the windows
// on no screen, or serve them on a network port), or linuxfb whose device
// is not a framebuffer that answers for its screen. WhyNoDesktop() then says
// which. QT_QPA_PLATFORM=offscreen is answered true: the windows are drawn
// for nobody, each Show... method waits until the program's code closes its
// window (scripted runs, tests), and each message box takes its default
// button, as without a desktop (a failure it tells makes the call fail, with
// shownToPerson() false), and each input box, file dialog, printer set-up
// and print dialog is answered as Cancel, which the program's message handler
// hears. Once a Qt application runs, the platform it runs on is judged the
// same way, and in one without widgets (a QCoreApplication or
// QGuiApplication) the answer is false, as ShowWindowsOnDesktop answers there.
// Where only X answers while WAYLAND_DISPLAY is set, it sets QT_QPA_PLATFORM
// to xcb, so that the program's QApplication opens on X.
KESTRUM_EXPORT bool CanShowWindowsOnDesktop();

// Installs the desktop frontend as the component's user interface. True when
// the windows can be shown; false when there is no display to show them on
// (as CanShowWindowsOnDesktop answers, asked here), and then nothing is
// installed and the program goes on: a Show... method that opens a window
// then stops with "no user interface installed" and the reason WhyNoDesktop()
// gives. It answers false too in a program whose Qt application is not a
// widgets application (a QCoreApplication or QGuiApplication): windows
// cannot be shown there. Once it has answered true, a later call does
// nothing more. Raises vb::VbError 5 when the process has loaded kestrum
// beside kestrum-desktop (a program links one of the two: each holds the
// whole component).
KESTRUM_EXPORT bool ShowWindowsOnDesktop();

// Why the last call of ShowWindowsOnDesktop or CanShowWindowsOnDesktop
// answered false, as a sentence for the program's user or its log ("cannot
// open the window on the display ':5' that DISPLAY names: no X server answers
// there, ..."); "" when it has not.
KESTRUM_EXPORT std::string WhyNoDesktop();

}  // namespace tds::ui::qt
