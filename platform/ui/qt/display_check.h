#pragma once
// Whether the desktop frontend can reach its display, asked before the
// toolkit is started: Qt ends the whole program (abort) when none of the
// platforms it tries can be reached, and a program ended so would leave its
// databases open behind it. The stand-in host asks before tds gui opens
// anything; ShowWindowsOnDesktop asks before it makes a Qt application.
#include <string>

namespace tds::ui::qt {

// "" when a window can open, else the sentence that says why not. The
// platforms are judged as the toolkit tries them: those QT_QPA_PLATFORM
// names, in its order, or else Wayland first in a Wayland session
// (WAYLAND_DISPLAY set) and X after it. A Wayland display answers when a
// compositor listens on its socket and the toolkit's Wayland plugin is
// installed; an X display when its server lets this user in (DISPLAY not
// set, not written as a display, or naming a server that cannot be reached or
// refuses). A display that takes the connection and does not answer it
// within seconds (a server that is stopped or hung, another program at its
// address) is one that does not answer: the toolkit would wait on it for
// good. A QT_QPA_PLATFORM of separators alone (";") names no platform and is
// refused. The toolkit passes over X and Wayland when they do not answer,
// and a name it has no plugin for; the first other platform of the list it
// has is the one it starts on, whatever follows it. So that platform decides:
// offscreen is taken (windows drawn for nobody), linuxfb is taken when its
// framebuffer device is one and answers for its screen, and the rest
// (eglfs, minimal, minimalegl, vkkhrdisplay, vnc ...) are refused: they end
// the program on a device they cannot start on, or show the windows where
// nobody at this desktop sees them. Where only X answers in a Wayland
// session, QT_QPA_PLATFORM is set to xcb so that the toolkit goes straight
// there.
std::string displayProblem();

// The same judgement of the platform a Qt application already runs on (the
// payroll program's own): "" for X, Wayland, offscreen and linuxfb with a
// screen, else why not; "" when no Qt application with a display runs.
std::string runningPlatformProblem();

}  // namespace tds::ui::qt
