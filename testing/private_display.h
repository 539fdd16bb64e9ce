#pragma once
// A private X display for tests of programs that open windows: an Xvfb of
// this test process, on a display number Xvfb picks itself, listening on no
// TCP port. It is started once, on first use, set as DISPLAY, and ended when
// the process ends.
#include <string>

namespace tds::testing {

// "" when the display runs; otherwise why not (a test then skips).
std::string startPrivateDisplay();

}  // namespace tds::testing
