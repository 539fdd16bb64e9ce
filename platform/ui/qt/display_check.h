#pragma once
// Whether the desktop frontend can reach its display, asked before the
// toolkit is started: Qt ends the whole program (abort) when none of the
// platforms it tries can be reached, and a program ended so would leave its
// databases open behind it. The stand-in host asks before tds gui opens
// anything; ShowWindowsOnDesktop asks before it makes a Qt application.
#include <string>

namespace tds::ui::qt {

// "" when a window can open, else the sentence that says why not. The
// platforms are asked in the toolkit's own order: those QT_QPA_PLATFORM
// names, or else Wayland first in a Wayland session (WAYLAND_DISPLAY set)
// and X after it. A Wayland display answers when a compositor listens on its
// socket and the toolkit's Wayland plugin is installed; an X display when
// its server lets this user in (DISPLAY not set, not written as a display,
// or naming a server that cannot be reached or refuses). Where only X
// answers in a Wayland session, QT_QPA_PLATFORM is set to xcb so that the
// toolkit goes straight there. Of the other platforms QT_QPA_PLATFORM may
// name, one the toolkit has no plugin for is refused (the toolkit would end
// the program), offscreen is taken (windows drawn for nobody), linuxfb is
// taken when its framebuffer opens, and the rest (eglfs, minimalegl,
// vkkhrdisplay, vnc ...) are refused: they end the program on a device they
// cannot start on, or serve a screen nobody at this desktop sees.
std::string displayProblem();

}  // namespace tds::ui::qt
