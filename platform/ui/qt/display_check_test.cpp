#include "platform/ui/qt/display_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/qt/desktop.h"
#include "platform/ui/user_interface.h"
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

// What `work` says, run in a process of its own with these variables
// (nullopt: not set): Qt ends a process it cannot start in, so a child runs
// it, and the test reads how it ended and what it said.
using Environment = std::map<std::string, std::optional<std::string>>;
struct ChildRun {
    bool exited = false;  // ended on its own (not killed by an abort)
    std::string said, errors;
};

ChildRun runInChild(const Environment& environment, const std::function<std::string()>& work) {
    ChildRun run;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        for (const auto& [name, value] : environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        const std::string said = work();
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
    run.said = readAll(out[0]);
    run.errors = readAll(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void makeOwnApplication() {
    static int argc = 1;
    static char name[] = "payroll";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// How the program comes to the windows.
enum class Program {
    WithoutQt,         // ShowWindowsOnDesktop makes the Qt application
    AsksFirst,         // CanShowWindowsOnDesktop, then a QApplication of its own
    ApplicationFirst,  // a QApplication of its own made without asking
};

// What a payroll program meets.
struct Answer {
    bool exited = false;
    bool shown = false;
    std::string why, platform, errors;
};

Answer askInChild(const Environment& environment, Program program = Program::WithoutQt) {
    const ChildRun run = runInChild(environment, [program] {
        bool shown = false;
        if (program == Program::WithoutQt) {
            shown = ShowWindowsOnDesktop();
        } else if (program == Program::AsksFirst) {
            shown = CanShowWindowsOnDesktop();
            if (shown) {
                makeOwnApplication();
                shown = ShowWindowsOnDesktop();
            }
        } else {
            makeOwnApplication();
            shown = ShowWindowsOnDesktop() && CanShowWindowsOnDesktop();
        }
        return std::string(shown ? "1" : "0") + "\n" + WhyNoDesktop() + "\n" +
               (shown ? QGuiApplication::platformName().toStdString() : "");
    });
    Answer answer;
    answer.exited = run.exited;
    answer.errors = run.errors;
    const size_t first = run.said.find('\n'), second = run.said.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos) return answer;
    answer.shown = run.said.substr(0, first) == "1";
    answer.why = run.said.substr(first + 1, second - first - 1);
    answer.platform = run.said.substr(second + 1);
    return answer;
}

// With an X display that answers, QT_QPA_PLATFORM lists: the toolkit starts
// on the first platform of the list it has (passing over X and Wayland when
// they do not answer, and names it has no plugin for), whatever follows it,
// so the answer is that platform's. Each list is asked as a program without
// Qt and as one that asks before its own QApplication; neither may be ended
// by Qt, told yes for a platform that then shows nothing (or serves the
// windows on a VNC port), or told no where X would show them.
TEST(DisplayCheck, APlatformListIsJudgedByThePlatformTheToolkitStartsOn) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    const testing::XServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    char pattern[] = "/tmp/tds-no-fb-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string missing = std::string(pattern) + "/fb7";
    const std::string dead = deadDisplay();
    const std::string named = "' that QT_QPA_PLATFORM names: ";
    const std::string elsewhere = named + "the component's windows are shown on X (xcb)";
    const std::string firstOnly =
        "; the toolkit starts on the first platform of the list that it has, and tries none "
        "after it";
    const bool noFramebuffer =
        !std::filesystem::exists("/dev/fb0") && !std::filesystem::exists("/dev/graphics/fb0");
    const struct {
        std::string list;
        std::string display;   // "" the live one
        std::string platform;  // shown there; "" refused, `why` saying so
        std::vector<std::string> why;
    } cases[] = {
        {"eglfs;xcb", "", "", {"the platform 'eglfs" + elsewhere, firstOnly}},
        {"minimalegl;xcb", "", "", {"the platform 'minimalegl" + elsewhere}},
        {"vkkhrdisplay;xcb", "", "", {"the platform 'vkkhrdisplay" + elsewhere}},
        {"minimal;xcb", "", "", {"the platform 'minimal" + elsewhere}},
        {"vnc;xcb", "", "", {"the platform 'vnc" + elsewhere}},
        {"linuxfb:fb=/dev/null",
         "",
         "",
         {"the framebuffer '/dev/null' of the platform linuxfb" + named.substr(1) +
          "it is not a framebuffer ("}},
        {"linuxfb:fb=" + missing + ";xcb",
         "",
         "",
         {"the framebuffer '" + missing + "' of the platform linuxfb", firstOnly}},
        {noFramebuffer ? "linuxfb;xcb" : "",
         "",
         "",
         {"the platform linuxfb" + named.substr(1) + "this machine has no framebuffer"}},
        {"xcb ;eglfs",
         "",
         "",
         {"the platform 'xcb " + named + "the toolkit has no platform of that name",
          "; nor on the platform 'eglfs" + elsewhere}},
        {"bogus", "", "", {"the platform 'bogus" + named + "the toolkit has no platform"}},
        {"xcb;eglfs",
         dead,
         "",
         {"the display '" + dead + "' that DISPLAY names: no X server answers there",
          "; nor on the platform 'eglfs" + elsewhere}},
        {"xcb;eglfs", "", "xcb", {}},
        {"bogus;xcb", "", "xcb", {}},
        {";; ;XCB:", "", "xcb", {}},
        {"xcb;offscreen", dead, "offscreen", {}},
    };
    for (const auto& c : cases) {
        if (c.list.empty()) continue;  // a machine with a framebuffer of its own
        for (const Program program : {Program::WithoutQt, Program::AsksFirst}) {
            SCOPED_TRACE("QT_QPA_PLATFORM=\"" + c.list + "\" DISPLAY " +
                         (c.display.empty() ? "live" : c.display) +
                         (program == Program::WithoutQt ? ", no Qt of its own" : ", asks first"));
            const Answer answer =
                askInChild({{"QT_QPA_PLATFORM", c.list},
                            {"DISPLAY", c.display.empty() ? server.display() : c.display},
                            {"WAYLAND_DISPLAY", std::nullopt}},
                           program);
            EXPECT_TRUE(answer.exited) << answer.errors;
            EXPECT_EQ(answer.shown, !c.platform.empty()) << answer.why;
            EXPECT_EQ(answer.platform, answer.shown ? c.platform : "");
            for (const std::string& part : c.why)
                EXPECT_NE(answer.why.find(part), std::string::npos)
                    << answer.why << "\n lacks: " << part;
            EXPECT_EQ(answer.errors.find("QVncServer"), std::string::npos) << answer.errors;
        }
    }
    std::filesystem::remove_all(pattern);
}

// A program that made its QApplication without asking is judged by the
// platform it runs on: one that shows nothing here gets no windows, and the
// Show... calls say why instead of waiting for a window nobody sees.
TEST(DisplayCheck, AProgramsOwnApplicationIsJudgedByItsPlatform) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    const testing::XServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    for (const std::string platform : {"minimal", "xcb", "offscreen"}) {
        SCOPED_TRACE(platform);
        const Answer answer = askInChild({{"QT_QPA_PLATFORM", platform},
                                          {"DISPLAY", server.display()},
                                          {"WAYLAND_DISPLAY", std::nullopt}},
                                         Program::ApplicationFirst);
        EXPECT_TRUE(answer.exited) << answer.errors;
        EXPECT_EQ(answer.shown, platform != "minimal") << answer.why;
        EXPECT_EQ(answer.why, answer.shown ? ""
                                           : "cannot open the window on the platform 'minimal' "
                                             "that the program's Qt application runs on: the "
                                             "component's windows are shown on X (xcb), Wayland "
                                             "or a framebuffer (linuxfb), or drawn for nobody "
                                             "(offscreen)");
    }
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
        for (const Program program : {Program::WithoutQt, Program::AsksFirst}) {
            const Answer answer = askInChild(session(c.display), program);
            EXPECT_TRUE(answer.exited) << answer.errors;
            EXPECT_FALSE(answer.shown);
            EXPECT_EQ(answer.why, c.why);
        }
    }
}

TEST_F(WaylandDisplayOfNoCompositor, ALiveXServerShowsTheWindows) {
    const testing::XServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    for (const Program program : {Program::WithoutQt, Program::AsksFirst}) {
        SCOPED_TRACE(program == Program::AsksFirst ? "the program's own QApplication"
                                                   : "one made for it");
        const Answer answer = askInChild(session(server.display()), program);
        EXPECT_TRUE(answer.exited) << answer.errors;
        EXPECT_TRUE(answer.shown) << answer.why;
        EXPECT_EQ(answer.platform, "xcb");
        // Straight to X, without a word about the Wayland display skipped.
        EXPECT_EQ(answer.errors.find("wayland"), std::string::npos) << answer.errors;
    }
}

// Windows drawn for nobody (Qt's offscreen platform) are the program's code
// to close, but nobody would ever answer their message boxes: each takes its
// default button at once, as without a desktop, and a failure it tells is
// one nobody saw. A box that opened all the same is closed by the event loop
// it runs, and said.
TEST(DisplayCheck, OnAPlatformNobodySeesAMessageBoxTakesItsDefaultButton) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    const ChildRun run = runInChild({{"QT_QPA_PLATFORM", "offscreen"}}, [] {
        if (!ShowWindowsOnDesktop()) return "no windows: " + WhyNoDesktop();
        std::string seen;
        QTimer::singleShot(0, [&seen] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                    seen += "a box waited: " + box->text().toStdString() + "\n";
                    box->done(0);
                }
        });
        const ui::MsgBoxResult answer = ui::FailureMsgBox(
            "The Temp DB refused the row.", ui::vbYesNo + ui::vbDefaultButton2, "TDS");
        return seen + "answer " + std::to_string(answer) + ", seen by a person " +
               std::to_string(ui::userInterface().personAnswersMessages()) + ", windows " +
               std::to_string(ui::userInterface().showsWindows());
    });
    EXPECT_TRUE(run.exited) << run.errors;
    EXPECT_EQ(run.said, "answer 7, seen by a person 0, windows 1");
}

}  // namespace
}  // namespace tds::ui::qt
