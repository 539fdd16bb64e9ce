#include "platform/ui/qt/display_check.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tds::ui::qt {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// How long a display may take to answer a new client before it is taken for
// one that does not: an X server answers its connection set-up, and a Wayland
// compositor a first round trip, in a few milliseconds (a forwarded display
// over a slow link in well under a second). A server that is stopped or hung,
// or something else listening at its address, takes the connection and never
// answers; the toolkit would wait on it for good.
constexpr std::chrono::seconds kAnswerLimit{5};

// Why a display that takes the connection and never answers is refused.
const std::string kSilent = "something takes the connection there but does not answer within " +
                            std::to_string(kAnswerLimit.count()) + " seconds";

// One attempt to connect to an X display, made on a thread of its own: the
// connection's set-up waits for the server's answer without a limit, so the
// caller waits for the attempt only so long, and leaves it behind when the
// server does not answer. An attempt left behind closes its connection itself
// if the server ever answers.
struct XAttempt {
    std::string display;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    xcb_connection_t* connection = nullptr;

    static void run(const std::shared_ptr<XAttempt>& attempt) {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(attempt->display.c_str(), &screen);
        const std::lock_guard lock(attempt->mutex);
        if (attempt->abandoned) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
        attempt->connection = connection;
        attempt->done = true;
        attempt->finished.notify_all();
    }
};

// The connection to `display` once its server has answered, or nullptr when
// it has not answered within the limit. An attempt on the same display that
// an earlier call left waiting has had its time: it is looked at again, not
// waited for, and no other is started, so a program that asks again and
// again (ShowWindowsOnDesktop after CanShowWindowsOnDesktop) is answered at
// once and leaves one attempt behind, not one for every question.
xcb_connection_t* connectWithinLimit(const std::string& display) {
    static std::shared_ptr<XAttempt> waiting;
    std::shared_ptr<XAttempt> attempt;
    std::chrono::milliseconds limit = kAnswerLimit;
    if (waiting && waiting->display == display) {
        const std::lock_guard lock(waiting->mutex);
        if (!waiting->done) {
            attempt = waiting;
            attempt->abandoned = false;
            limit = std::chrono::milliseconds(0);
        }
    }
    if (!attempt) {
        attempt = std::make_shared<XAttempt>();
        attempt->display = display;
        std::thread(XAttempt::run, attempt).detach();
    }
    waiting.reset();
    std::unique_lock lock(attempt->mutex);
    if (attempt->finished.wait_for(lock, limit, [&] { return attempt->done; }))
        return attempt->connection;
    attempt->abandoned = true;
    waiting = attempt;
    return nullptr;
}

// "" when an X server answers at DISPLAY, else why not. `silent` is set
// where the toolkit would wait on the display for good: something takes the
// connection there and does not answer.
std::string xProblem(bool& silent) {
    const std::string display = environment("DISPLAY");
    if (display.empty()) return "no graphical display to open the window on (DISPLAY is not set)";
    const std::string where =
        "cannot open the window on the display '" + display + "' that DISPLAY names: ";
    xcb_connection_t* connection = connectWithinLimit(display);
    // A server whose last client leaves resets itself, and turns away whoever
    // connects meanwhile: the toolkit's connection, made next, would end the
    // program. The connection that answered is kept open (one idle socket)
    // for as long as the program runs, and the one kept before is closed only
    // once the new one stands.
    static xcb_connection_t* kept = nullptr;
    if (kept) xcb_disconnect(kept);
    kept = nullptr;
    if (!connection) {
        silent = true;
        return where + kSilent + " (an X server that is stopped or hung, or another program)";
    }
    const int error = xcb_connection_has_error(connection);
    if (error == 0) {
        kept = connection;
        return "";
    }
    xcb_disconnect(connection);
    std::string why;
    switch (error) {
        case XCB_CONN_CLOSED_PARSE_ERR:
            why = "it is not written as a display, such as :0";
            break;
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            why = "its X server has no such screen";
            break;
        default:
            why = "no X server answers there, or it does not let this user in";
    }
    return where + why;
}

// The socket a Wayland client connects to: WAYLAND_DISPLAY as a path, or
// that name in XDG_RUNTIME_DIR ("wayland-0" when it names none).
std::string waylandSocket(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? "" : runtime + "/" + name;
}

// A connection to the Wayland socket `path`, or -1 where nothing listens.
int connectToCompositor(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the compositor at the other end of `fd` answers a first round trip
// (the display's sync request) within the limit: one that is stopped or hung
// takes the connection and never answers. Closes `fd`.
bool compositorAnswers(int fd) {
    // The display (object 1) asked to sync (request 0, 12 bytes: the size
    // stands in the upper half of the header's second word), its callback
    // the new object 2; the compositor answers with the callback's event.
    const std::uint32_t sync[3] = {1, 12u << 16, 2};
    bool answered = false;
    if (::send(fd, sync, sizeof sync, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof sync)) {
        pollfd ready{fd, POLLIN, 0};
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerLimit);
        char byte = 0;
        answered = ::poll(&ready, 1, static_cast<int>(limit.count())) > 0 &&
                   ::recv(fd, &byte, 1, MSG_DONTWAIT) == 1;
    }
    ::close(fd);
    return answered;
}

// The names of the toolkit's platform plugins installed where it looks for
// them, in small letters, as each plugin's own description gives them (read
// from the files, which are not loaded).
QStringList platformPlugins() {
    QStringList folders;
    for (const char* variable : {"QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"})
        for (const QString& folder :
             QString::fromLocal8Bit(std::getenv(variable) ? std::getenv(variable) : "")
                 .split(':', Qt::SkipEmptyParts))
            folders << folder << folder + "/platforms";
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    QStringList names;
    for (const QString& folder : folders)
        for (const QString& file : QDir(folder).entryList({"*.so"}, QDir::Files)) {
            const QJsonObject description =
                QPluginLoader(folder + "/" + file).metaData().value("MetaData").toObject();
            for (const QJsonValue key : description.value("Keys").toArray())
                if (!names.contains(key.toString().toLower())) names << key.toString().toLower();
        }
    return names;
}

bool pluginInstalled(const std::string& platform) {
    return platformPlugins().contains(QString::fromStdString(platform).toLower());
}

// "" when the toolkit can open a window on the Wayland display `name`, else
// why not. `silent` is set where the toolkit would wait on the display for
// good: its compositor takes the connection and does not answer.
std::string waylandProblem(const std::string& name, bool& silent) {
    const std::string shown = name.empty() ? "wayland-0" : name;
    const std::string where = "cannot open the window on the Wayland display '" + shown + "' " +
                              (name.empty() ? "(the default one: WAYLAND_DISPLAY is not set)"
                                            : "that WAYLAND_DISPLAY names") +
                              ": ";
    const std::string socket = waylandSocket(shown);
    const int fd = connectToCompositor(socket);
    if (fd < 0)
        return where + "no compositor answers there" +
               (socket.empty() ? " (XDG_RUNTIME_DIR, the folder of its socket, is not set)" : "");
    if (!pluginInstalled("wayland")) {
        ::close(fd);
        return where + "the toolkit's Wayland support (the package qt6-wayland) is not installed";
    }
    if (!compositorAnswers(fd)) {
        silent = true;
        return where + kSilent + " (a compositor that is stopped or hung, or another program)";
    }
    return "";
}

// The words of a platform the component's windows are not shown on.
constexpr const char* kNotShownOn =
    "the component's windows are shown on X (xcb), Wayland or a framebuffer (linuxfb), or "
    "drawn for nobody (offscreen)";

// "" when the platform linuxfb has a screen to draw on, else why not: the
// framebuffer device its arguments name (fb=<device>), or else /dev/fb0 or
// /dev/graphics/fb0, must be one, answering for its screen. Without a screen
// the toolkit starts all the same and ends the program at its first window.
std::string framebufferProblem(const std::vector<std::string>& arguments) {
    const std::string named = "the platform linuxfb that QT_QPA_PLATFORM names: ";
    // Set to a number other than 0, it has the platform draw on a DRM
    // device instead, which ends the program as eglfs does where there is none.
    const char* drm = std::getenv("QT_QPA_FB_DRM");
    if (drm && std::atoi(drm) != 0)
        return "cannot open the window on " + named +
               "QT_QPA_FB_DRM has it draw on a DRM device, not a framebuffer; " + kNotShownOn;
    std::string device;
    for (const std::string& argument : arguments)
        if (argument.rfind("fb=", 0) == 0) device = argument.substr(3);
    if (device.empty()) {
        for (const char* standard : {"/dev/fb0", "/dev/graphics/fb0"}) {
            struct stat info {};
            if (::stat(standard, &info) == 0) {
                device = standard;
                break;
            }
        }
        if (device.empty())
            return "cannot open the window on " + named +
                   "this machine has no framebuffer (neither /dev/fb0 nor /dev/graphics/fb0)";
    }
    const std::string where =
        "cannot open the window on the framebuffer '" + device + "' of " + named;
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return where + std::strerror(errno);
    fb_fix_screeninfo fixed{};
    fb_var_screeninfo screen{};
    const bool answers = ::ioctl(fd, FBIOGET_FSCREENINFO, &fixed) == 0 &&
                         ::ioctl(fd, FBIOGET_VSCREENINFO, &screen) == 0;
    const int error = errno;
    ::close(fd);
    if (!answers) return where + "it is not a framebuffer (" + std::strerror(error) + ")";
    return "";
}

// An entry of QT_QPA_PLATFORM as the toolkit reads it: its name, in small
// letters and taken as written otherwise (blanks included), and the arguments
// written after it, each after a colon.
struct PlatformEntry {
    std::string name;
    std::vector<std::string> arguments;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find(separator, at);
        if (end == std::string::npos) end = text.size();
        if (end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The platforms the toolkit tries, in its order: those QT_QPA_PLATFORM names
// ("wayland;xcb"; empty entries and empty parts of an entry are passed over),
// or without it Wayland first in a Wayland session and X after it.
std::vector<PlatformEntry> platformsTried(const std::string& chosen) {
    std::vector<PlatformEntry> tried;
    if (!chosen.empty()) {
        for (const std::string& entry : split(chosen, ';')) {
            std::vector<std::string> parts = split(entry, ':');
            if (parts.empty()) continue;
            PlatformEntry platform{parts.front(), {parts.begin() + 1, parts.end()}};
            for (char& c : platform.name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            tried.push_back(std::move(platform));
        }
        return tried;
    }
    if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
        tried.push_back({"wayland", {}});
    tried.push_back({"xcb", {}});
    return tried;
}

// Why not the first platform tried, and then why not the next one.
std::string alsoNot(const std::string& first, const std::string& next) {
    const std::string cannot = "cannot open the window on ";
    if (next.rfind(cannot, 0) == 0) return first + "; nor on " + next.substr(cannot.size());
    return first + ", and DISPLAY is not set";
}

}  // namespace

std::string displayProblem() {
    const std::string chosen = environment("QT_QPA_PLATFORM");
    std::string problems;
    const auto tried = platformsTried(chosen);
    // A list of nothing but separators (";", ";;", ":") names no platform:
    // the toolkit tries none and ends the program.
    if (tried.empty())
        return "cannot open the window: QT_QPA_PLATFORM is set to \"" + chosen +
               "\", which names no platform (the toolkit would end the program on it)";
    for (size_t i = 0; i < tried.size(); ++i) {
        const auto& [platform, arguments] = tried[i];
        // X and Wayland the toolkit passes over when it cannot connect, as it
        // does a platform it has no plugin for. The first other platform it
        // has is the one it starts on, whatever follows it in the list: where
        // that platform cannot show the windows, the program has none.
        std::string problem;
        bool decides = false, silent = false;
        if (platform == "xcb") {
            problem = xProblem(silent);
            // The Wayland display before it does not answer: the toolkit
            // goes straight to X, without a warning about the one it skipped.
            if (problem.empty() && chosen.empty() && tried.front().name != "xcb")
                ::setenv("QT_QPA_PLATFORM", "xcb", 0);
        } else if (platform.rfind("wayland", 0) == 0) {
            problem = waylandProblem(environment("WAYLAND_DISPLAY"), silent);
        } else if (!pluginInstalled(platform)) {
            problem = "cannot open the window on the platform '" + platform +
                      "' that QT_QPA_PLATFORM names: the toolkit has no platform of that name "
                      "(it has " +
                      platformPlugins().join(", ").toStdString() + ")";
        } else if (platform == "offscreen") {
            return "";  // windows drawn for nobody, as tests and scripted runs want
        } else {
            decides = true;
            // linuxfb without a screen ends the program at its first window;
            // eglfs, minimalegl ... end it on a device they cannot start on,
            // or show the windows where nobody at this desktop sees them (a
            // VNC server on a port of this machine, no screen at all).
            problem = platform == "linuxfb"
                          ? framebufferProblem(arguments)
                          : "cannot open the window on the platform '" + platform +
                                "' that QT_QPA_PLATFORM names: " + kNotShownOn;
            if (!problem.empty() && i + 1 < tried.size())
                problem +=
                    "; the toolkit starts on the first platform of the list that it has, and "
                    "tries none after it";
        }
        // A display that takes the connection and never answers is not
        // passed over: the toolkit would wait on it for good.
        if (silent) {
            decides = true;
            if (i + 1 < tried.size())
                problem +=
                    "; the toolkit would wait for its answer for good, and tries no "
                    "platform after it";
        }
        if (problem.empty()) return "";
        problems = problems.empty() ? problem : alsoNot(problems, problem);
        if (decides) break;
    }
    return problems;
}

std::string runningPlatformProblem() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return "";
    const std::string platform = QGuiApplication::platformName().toStdString();
    if (platform == "xcb" || platform.rfind("wayland", 0) == 0 || platform == "offscreen")
        return "";
    const std::string where = "cannot open the window on the platform '" + platform +
                              "' that the program's Qt application runs on: ";
    if (platform == "linuxfb")
        return QGuiApplication::screens().isEmpty() ? where + "it has no screen" : "";
    return where + kNotShownOn;
}

}  // namespace tds::ui::qt
