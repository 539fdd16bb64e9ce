#pragma once
// Whether the desktop frontend can reach its display, asked before the
// toolkit is started: Qt ends the whole program (abort) when the display it
// is given cannot be reached, and a program ended so would leave its
// databases open behind it. The stand-in host asks before tds gui opens
// anything; ShowWindowsOnDesktop asks before it makes a Qt application.
#include <string>

namespace tds::ui::qt {

// "" when a window can open (or when a display other than X, such as Wayland
// or Qt's offscreen one, is chosen, which the toolkit itself reports), else
// the sentence that says why not: DISPLAY not set, not written as a display,
// or naming an X server that cannot be reached or refuses this user.
std::string displayProblem();

}  // namespace tds::ui::qt
