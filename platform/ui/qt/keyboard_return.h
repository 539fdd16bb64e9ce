#pragma once
// Where the keyboard goes as the component's windows come and go.
//
// A window manager gives the keyboard to a window that opens, back to the
// window under one that closes, and to a window a person clicks. An X server
// without one (a kiosk, a remote session) does none of it: once a message box,
// an input box, a file or print dialog or a child window closed, the keys
// typed next would reach no window at all. So the frontend watches every
// window of the application, whichever route opened it, and on such a server
// gives the keyboard itself: to a window as it opens, to the window in front
// once one closes (its focus then goes to the control the person was in, or to
// the one a refusal named, as the form window's activation sees to), and to
// the window a click lands in before the click acts, so the keyboard is where
// the click is. Under a window manager it does not compete with the manager:
// the manager gives the keyboard, and where it has not given it back to the
// window in front once a window closed, the frontend asks it to
// (_NET_ACTIVE_WINDOW). Internal to the frontend.

class QWidget;

namespace tds::ui::qt {

// Installs the watch on the application, once (a no-op before the
// application exists, or on a platform other than X).
void installKeyboardReturn();

// Whether a window manager runs on the display: one announces itself on the
// root window (_NET_SUPPORTING_WM_CHECK naming a window of its own).
bool windowManagerRuns();

// Gives the top-level `window` the keyboard: without a window manager at
// once, through the X server and in Qt alike; with one, by asking it.
void handKeyboardTo(QWidget* window);

}  // namespace tds::ui::qt
