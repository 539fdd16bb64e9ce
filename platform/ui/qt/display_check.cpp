#include "platform/ui/qt/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tds::ui::qt {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "" when an X server answers at DISPLAY, else why not.
std::string xProblem() {
    const std::string display = environment("DISPLAY");
    if (display.empty()) return "no graphical display to open the window on (DISPLAY is not set)";
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const int error = xcb_connection_has_error(connection);
    // A server whose last client leaves resets itself, and turns away whoever
    // connects meanwhile: the toolkit's connection, made next, would end the
    // program. The connection that answered is kept open (one idle socket)
    // for as long as the program runs.
    static xcb_connection_t* kept = nullptr;
    if (kept) xcb_disconnect(kept);
    kept = nullptr;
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
    return "cannot open the window on the display '" + display + "' that DISPLAY names: " + why;
}

// The socket a Wayland client connects to: WAYLAND_DISPLAY as a path, or
// that name in XDG_RUNTIME_DIR ("wayland-0" when it names none).
std::string waylandSocket(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? "" : runtime + "/" + name;
}

bool compositorAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

// Whether the toolkit's Wayland platform plugin is installed where it looks.
bool waylandPluginInstalled() {
    QStringList folders;
    for (const char* variable : {"QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"})
        for (const QString& folder :
             QString::fromLocal8Bit(std::getenv(variable) ? std::getenv(variable) : "")
                 .split(':', Qt::SkipEmptyParts))
            folders << folder << folder + "/platforms";
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({"libqwayland*"}, QDir::Files).isEmpty()) return true;
    return false;
}

// "" when the toolkit can open a window on the Wayland display `name`, else why not.
std::string waylandProblem(const std::string& name) {
    const std::string shown = name.empty() ? "wayland-0" : name;
    const std::string where = "cannot open the window on the Wayland display '" + shown +
                              "' that WAYLAND_DISPLAY names: ";
    if (!compositorAnswers(waylandSocket(shown))) return where + "no compositor answers there";
    if (!waylandPluginInstalled())
        return where + "the toolkit's Wayland support (the package qt6-wayland) is not installed";
    return "";
}

// The platforms the toolkit tries, in its order: those QT_QPA_PLATFORM
// names ("wayland;xcb"), or without it Wayland first in a Wayland session
// and X after it.
std::vector<std::string> platformsTried(const std::string& chosen) {
    std::vector<std::string> tried;
    if (!chosen.empty()) {
        for (size_t at = 0; at <= chosen.size();) {
            size_t end = chosen.find(';', at);
            if (end == std::string::npos) end = chosen.size();
            const std::string entry = chosen.substr(at, end - at);
            if (!entry.empty()) tried.push_back(entry.substr(0, entry.find(':')));
            at = end + 1;
        }
        return tried;
    }
    if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
        tried.push_back("wayland");
    tried.push_back("xcb");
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
    const std::vector<std::string> tried = platformsTried(chosen);
    for (const std::string& platform : tried) {
        std::string problem;
        if (platform == "xcb") {
            problem = xProblem();
            // The Wayland display before it does not answer: the toolkit
            // goes straight to X, without a warning about the one it skipped.
            if (problem.empty() && chosen.empty() && tried.front() != "xcb")
                ::setenv("QT_QPA_PLATFORM", "xcb", 0);
        } else if (platform.rfind("wayland", 0) == 0) {
            problem = waylandProblem(environment("WAYLAND_DISPLAY"));
        } else {
            return "";  // another platform (offscreen, vnc ...), which the toolkit reports
        }
        if (problem.empty()) return "";
        problems = problems.empty() ? problem : alsoNot(problems, problem);
    }
    return problems;
}

}  // namespace tds::ui::qt
