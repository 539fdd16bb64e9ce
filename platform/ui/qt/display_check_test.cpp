#include "platform/ui/qt/display_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/qt/desktop.h"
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

// A display number no X server of this machine serves.
std::string deadDisplay() {
    for (int n = 150; n < 400; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
            !std::filesystem::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
    return ":399";
}

// What a payroll program meets, in a process of its own with these
// variables (nullopt: not set): Qt ends a process it cannot start in, so a
// child asks, and the test reads how it ended and what it said.
struct Answer {
    bool exited = false;  // ended on its own (not killed by an abort)
    bool shown = false;
    std::string why, platform, errors;
};
using Environment = std::map<std::string, std::optional<std::string>>;

// `ownApplication`: as a Qt program, the check first and then a QApplication
// of its own; otherwise ShowWindowsOnDesktop makes it.
Answer askInChild(const Environment& environment, bool ownApplication = false) {
    Answer answer;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return answer;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        for (const auto& [name, value] : environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        bool shown = false;
        if (ownApplication) {
            shown = CanShowWindowsOnDesktop();
            if (shown) {
                static int argc = 1;
                static char name[] = "payroll";
                static char* argv[] = {name, nullptr};
                new QApplication(argc, argv);
                shown = ShowWindowsOnDesktop();
            }
        } else {
            shown = ShowWindowsOnDesktop();
        }
        const std::string said = std::string(shown ? "1" : "0") + "\n" + WhyNoDesktop() + "\n" +
                                 (shown ? QGuiApplication::platformName().toStdString() : "");
        [[maybe_unused]] const ssize_t written = ::write(out[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    auto readAll = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return text;
    };
    const std::string said = readAll(out[0]);
    answer.errors = readAll(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    answer.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const size_t first = said.find('\n'), second = said.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos) return answer;
    answer.shown = said.substr(0, first) == "1";
    answer.why = said.substr(first + 1, second - first - 1);
    answer.platform = said.substr(second + 1);
    return answer;
}

// A session's WAYLAND_DISPLAY left behind, its compositor gone (ssh -X from
// a Wayland desktop, a container that copied the variables): Qt would try
// Wayland first and end the program where X does not answer either.
class WaylandDisplayOfNoCompositor : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QCoreApplication::instance())
            GTEST_SKIP() << "a Qt application runs in this test process already";
        char pattern[] = "/tmp/tds-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        runtime = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!runtime.empty()) std::filesystem::remove_all(runtime, ec);
    }
    Environment session(std::optional<std::string> display) const {
        return {{"WAYLAND_DISPLAY", "nothing"},
                {"XDG_RUNTIME_DIR", runtime},
                {"DISPLAY", std::move(display)},
                {"QT_QPA_PLATFORM", std::nullopt},
                {"XDG_SESSION_TYPE", std::nullopt}};
    }
    std::string runtime;
};

TEST_F(WaylandDisplayOfNoCompositor, WithoutALiveXTheProgramIsToldWhyAndGoesOn) {
    const std::string dead = deadDisplay();
    const std::string wayland =
        "cannot open the window on the Wayland display 'nothing' that WAYLAND_DISPLAY names: "
        "no compositor answers there";
    const struct {
        std::optional<std::string> display;
        std::string why;
    } cases[] = {
        {std::nullopt, wayland + ", and DISPLAY is not set"},
        {dead, wayland + "; nor on the display '" + dead +
                   "' that DISPLAY names: no X server answers there, or it does not let this "
                   "user in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("DISPLAY " + c.display.value_or("not set"));
        for (const bool ownApplication : {false, true}) {
            const Answer answer = askInChild(session(c.display), ownApplication);
            EXPECT_TRUE(answer.exited) << answer.errors;
            EXPECT_FALSE(answer.shown);
            EXPECT_EQ(answer.why, c.why);
        }
    }
}

TEST_F(WaylandDisplayOfNoCompositor, ALiveXServerShowsTheWindows) {
    const testing::XServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    for (const bool ownApplication : {false, true}) {
        SCOPED_TRACE(ownApplication ? "the program's own QApplication" : "one made for it");
        const Answer answer = askInChild(session(server.display()), ownApplication);
        EXPECT_TRUE(answer.exited) << answer.errors;
        EXPECT_TRUE(answer.shown) << answer.why;
        EXPECT_EQ(answer.platform, "xcb");
        // Straight to X, without a word about the Wayland display skipped.
        EXPECT_EQ(answer.errors.find("wayland"), std::string::npos) << answer.errors;
    }
}

}  // namespace
}  // namespace tds::ui::qt
