#include "platform/ui/qt/display_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
// it, and the test reads how it ended and what it said. A child still at
// work after a minute waits for something that never comes: it is killed,
// and the run says it hung.
using Environment = std::map<std::string, std::optional<std::string>>;
struct ChildRun {
    bool exited = false;  // ended on its own (not killed by an abort)
    bool hung = false;    // still at work after a minute, and killed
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.said, &run.errors};
    for (int open = 2; open > 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        if (::poll(pipes, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || !pipes[i].revents) continue;
            char buffer[4096];
            const ssize_t n = ::read(pipes[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(pipes[i].fd);
                pipes[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& pipe : pipes)
        if (pipe.fd >= 0) ::close(pipe.fd);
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
    CoreApplication,   // a QCoreApplication of its own, then both questions
    GuiApplication,    // a QGuiApplication of its own, then both questions
};

// What a payroll program meets: what CanShowWindowsOnDesktop answered, and
// ShowWindowsOnDesktop, each asked in the order the program asks them.
struct Answer {
    bool exited = false;
    bool hung = false;
    bool can = false;
    bool shown = false;
    std::string why, platform, errors;
};

Answer askInChild(const Environment& environment, Program program = Program::WithoutQt) {
    const ChildRun run = runInChild(environment, [program] {
        static int argc = 1;
        static char name[] = "payroll";
        static char* argv[] = {name, nullptr};
        bool can = false, shown = false;
        switch (program) {
            case Program::WithoutQt:
            case Program::AsksFirst:
                can = CanShowWindowsOnDesktop();
                if (can && program == Program::AsksFirst) makeOwnApplication();
                shown = ShowWindowsOnDesktop();
                break;
            case Program::ApplicationFirst:
                makeOwnApplication();
                shown = ShowWindowsOnDesktop();
                can = CanShowWindowsOnDesktop();
                break;
            case Program::CoreApplication:
            case Program::GuiApplication:
                if (program == Program::CoreApplication)
                    new QCoreApplication(argc, argv);
                else
                    new QGuiApplication(argc, argv);
                can = CanShowWindowsOnDesktop();
                shown = ShowWindowsOnDesktop();
                break;
        }
        return std::string(can ? "1" : "0") + (shown ? "1" : "0") + "\n" + WhyNoDesktop() + "\n" +
               (shown ? QGuiApplication::platformName().toStdString() : "");
    });
    Answer answer;
    answer.exited = run.exited;
    answer.hung = run.hung;
    answer.errors = run.errors;
    const size_t first = run.said.find('\n'), second = run.said.find('\n', first + 1);
    if (first != 2 || second == std::string::npos) return answer;
    answer.can = run.said[0] == '1';
    answer.shown = run.said[1] == '1';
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
        {";", "", "", {"QT_QPA_PLATFORM is set to \";\", which names no platform"}},
        {";;", "", "", {"QT_QPA_PLATFORM is set to \";;\", which names no platform"}},
        {": ;:", "", "", {"the platform ' ' that QT_QPA_PLATFORM names: the toolkit has no"}},
        {":;", "", "", {"QT_QPA_PLATFORM is set to \":;\", which names no platform"}},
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
            EXPECT_EQ(answer.can, answer.shown) << answer.why;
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
        EXPECT_EQ(answer.can, answer.shown) << answer.why;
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
            EXPECT_EQ(answer.can, answer.shown) << answer.why;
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
        EXPECT_EQ(answer.can, answer.shown) << answer.why;
        EXPECT_TRUE(answer.shown) << answer.why;
        EXPECT_EQ(answer.platform, "xcb");
        // Straight to X, without a word about the Wayland display skipped.
        EXPECT_EQ(answer.errors.find("wayland"), std::string::npos) << answer.errors;
    }
}

// A port of this machine's loopback that takes connections and never says a
// word, as a display's TCP port (6000 and its number) would: DISPLAY names
// it as 127.0.0.1:<number>.
class SilentListener {
  public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int number = 20; number < 100 && display_.empty(); ++number) {
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
            if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd_, 16) == 0)
                display_ = "127.0.0.1:" + std::to_string(number);
        }
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    // "" when no port was free.
    const std::string& display() const { return display_; }

  private:
    int fd_ = -1;
    std::string display_;
};

const std::string kSilent =
    "something takes the connection there but does not answer within 5 seconds";

// Something at the display's address takes the connection and never answers
// (an X server stopped with kill -STOP, another program at the display's TCP
// port): Qt would wait on it for good, and so would every Show... call. The
// check gives up within seconds and says why, whichever way the program
// asks, and Qt is never started on it, not even where the list goes on to a
// platform after X.
TEST(DisplayCheck, AnXDisplayThatTakesTheConnectionAndNeverAnswersIsRefusedInSeconds) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    testing::XServer stopped;
    if (!stopped.problem().empty()) GTEST_SKIP() << stopped.problem();
    stopped.stopAnswering();
    const SilentListener listener;
    ASSERT_FALSE(listener.display().empty()) << "no display port of 127.0.0.1 was free";
    const struct {
        std::string display;
        std::optional<std::string> list;
        std::string also;
    } cases[] = {
        {stopped.display(), std::nullopt, ""},
        {listener.display(), std::nullopt, ""},
        {listener.display(), "xcb;offscreen",
         "; the toolkit would wait for its answer for good, and tries no platform after it"},
    };
    for (const auto& c : cases) {
        for (const Program program : {Program::WithoutQt, Program::AsksFirst}) {
            SCOPED_TRACE("DISPLAY " + c.display + " QT_QPA_PLATFORM " + c.list.value_or("unset") +
                         (program == Program::WithoutQt ? ", no Qt of its own" : ", asks first"));
            const Answer answer = askInChild({{"DISPLAY", c.display},
                                              {"QT_QPA_PLATFORM", c.list},
                                              {"WAYLAND_DISPLAY", std::nullopt},
                                              {"XDG_SESSION_TYPE", std::nullopt}},
                                             program);
            EXPECT_FALSE(answer.hung);
            EXPECT_TRUE(answer.exited) << answer.errors;
            EXPECT_FALSE(answer.can);
            EXPECT_FALSE(answer.shown);
            EXPECT_EQ(answer.why, "cannot open the window on the display '" + c.display +
                                      "' that DISPLAY names: " + kSilent +
                                      " (an X server that is stopped or hung, or another "
                                      "program)" +
                                      c.also);
        }
    }
}

// The same of a Wayland socket: a compositor that takes the connection and
// never answers its first round trip. The check waits for the answer with
// the toolkit's Wayland support at hand (the package qt6-wayland, which
// scripts/setup.sh test installs), gives up within seconds and says why.
TEST_F(WaylandDisplayOfNoCompositor, ACompositorThatNeverAnswersIsRefusedInSeconds) {
    ASSERT_TRUE(
        std::filesystem::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                                "/platforms/libqwayland-generic.so"))
        << "the toolkit's Wayland support is not installed (scripts/setup.sh test installs "
           "qt6-wayland): without it the check passes the display over and never waits";
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtime + "/silent";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(socket, 16), 0);
    Environment environment = session(std::nullopt);
    environment["WAYLAND_DISPLAY"] = "silent";
    const Answer answer = askInChild(environment);
    ::close(socket);
    EXPECT_FALSE(answer.hung);
    EXPECT_TRUE(answer.exited) << answer.errors;
    EXPECT_EQ(answer.can, answer.shown);
    EXPECT_FALSE(answer.shown);
    // The toolkit would wait on it for good instead of going on to X.
    EXPECT_EQ(answer.why,
              "cannot open the window on the Wayland display 'silent' that WAYLAND_DISPLAY "
              "names: " +
                  kSilent +
                  " (a compositor that is stopped or hung, or another program); the toolkit "
                  "would wait for its answer for good, and tries no platform after it");
}

// A program whose Qt application has no widgets (a QCoreApplication, a
// QGuiApplication) cannot hold the windows: the question and the call that
// installs them answer alike, false, with the same reason.
TEST(DisplayCheck, InAnApplicationWithoutWidgetsTheQuestionAndTheCallAgree) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    for (const Program program : {Program::CoreApplication, Program::GuiApplication}) {
        SCOPED_TRACE(program == Program::CoreApplication ? "QCoreApplication" : "QGuiApplication");
        const Answer answer = askInChild({{"QT_QPA_PLATFORM", "offscreen"}}, program);
        EXPECT_TRUE(answer.exited) << answer.errors;
        EXPECT_FALSE(answer.can);
        EXPECT_FALSE(answer.shown);
        EXPECT_EQ(answer.why,
                  "the program runs a Qt application without widgets (QCoreApplication or "
                  "QGuiApplication): the component's windows need a QApplication");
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

// Nor would anybody answer a dialog there: each input box, file dialog,
// printer set-up and print dialog (the preview's Export... and Print..., the
// paper return's "=", the return's "Save as Excel File") is answered as
// Cancel at once, and the message hook (a host's handler) hears which. One
// that opened all the same is closed by the event loop it runs, and said.
TEST(DisplayCheck, OnAPlatformNobodySeesNoDialogWaits) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a Qt application runs in this test process";
    const ChildRun run = runInChild({{"QT_QPA_PLATFORM", "offscreen"}}, [] {
        if (!ShowWindowsOnDesktop()) return "no windows: " + WhyNoDesktop();
        std::string said;
        ui::setMessageHook(
            [&said](const ui::MessageBoxText& box) -> std::optional<ui::MsgBoxResult> {
                said += "heard: " + box.prompt + "\n";
                return std::nullopt;
            });
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&said] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
                    said += "a dialog waited: " + dialog->objectName().toStdString() + "\n";
                    dialog->reject();
                }
        });
        closer.start(100);
        ui::UserInterface& driver = ui::userInterface();
        const bool cancelled =
            ui::InputBox("To print Color Challan enter 1", "Challan Type", "0").empty() &&
            !driver.openFile({"", "*.txt", "", ""}) &&
            !driver.saveFile({"Export", "Portable Document Format (*.pdf)|*.pdf", "", ""}) &&
            !driver.choosePrinter() && !driver.printText("lines", "Pay report") &&
            !driver.choosePrint({"Form16", 3, 1, ""});
        ui::setMessageHook(nullptr);
        return said + (cancelled ? "every one cancelled" : "one was answered");
    });
    EXPECT_FALSE(run.hung);
    EXPECT_TRUE(run.exited) << run.errors;
    const std::string cancel = " was answered Cancel: nobody sees the windows here to answer it.\n";
    EXPECT_EQ(run.said,
              "heard: The input box \"Challan Type\" asking \"To print Color Challan enter 1\"" +
                  cancel + "heard: The dialog choosing a file to open" + cancel +
                  "heard: The dialog \"Export\" choosing the file to save" + cancel +
                  "heard: The printer set-up" + cancel +
                  "heard: The print dialog \"Pay report\" choosing where to print" + cancel +
                  "heard: The print dialog \"Form16\" choosing where to print" + cancel +
                  "every one cancelled");
}

}  // namespace
}  // namespace tds::ui::qt
