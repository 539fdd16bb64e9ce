#include "platform/ui/qt/display_check.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "testing/private_display.h"

namespace tds::ui::qt {
namespace {

// An X server resets itself whenever its last client leaves and turns away
// whoever connects meanwhile. The toolkit connects right after the check
// (and ends the program when it is turned away), so a server nobody else
// uses must still take it.
TEST(DisplayCheck, AServerWithNoOtherClientTakesTheConnectionThatFollowsTheCheck) {
    const testing::XServer server(/*resets=*/true);
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    int refusedChecks = 0, refusedAfter = 0;
    for (int i = 0; i < 300; ++i) {
        if (!displayProblem().empty()) ++refusedChecks;
        int screen = 0;
        xcb_connection_t* next = xcb_connect(server.display().c_str(), &screen);
        xcb_get_input_focus_reply_t* answer =
            xcb_connection_has_error(next)
                ? nullptr
                : xcb_get_input_focus_reply(next, xcb_get_input_focus(next), nullptr);
        if (!answer) ++refusedAfter;
        std::free(answer);
        xcb_disconnect(next);
    }
    EXPECT_EQ(refusedChecks, 0);
    EXPECT_EQ(refusedAfter, 0);
}

}  // namespace
}  // namespace tds::ui::qt
