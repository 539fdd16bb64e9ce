#pragma once
// Whether tds gui can open its window, asked before anything else is opened:
// the desktop toolkit ends the whole program when it cannot reach its
// display, and a program ended so would leave databases open behind it.
#include <string>

namespace tds::app {

// "" when the window can open (or when a display other than X, such as
// Wayland or Qt's offscreen one, is chosen, which the toolkit itself reports),
// else the sentence that says why not: DISPLAY not set, not written as a
// display, or naming an X server that cannot be reached or refuses this user.
std::string displayProblem();

}  // namespace tds::app
