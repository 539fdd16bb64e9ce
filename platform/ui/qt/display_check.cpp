#include "platform/ui/qt/display_check.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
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

// "" when the toolkit can open a window on the Wayland display `name`, else why not.
std::string waylandProblem(const std::string& name) {
    const std::string shown = name.empty() ? "wayland-0" : name;
    const std::string where = "cannot open the window on the Wayland display '" + shown + "' " +
                              (name.empty() ? "(the default one: WAYLAND_DISPLAY is not set)"
                                            : "that WAYLAND_DISPLAY names") +
                              ": ";
    const std::string socket = waylandSocket(shown);
    if (!compositorAnswers(socket))
        return where + "no compositor answers there" +
               (socket.empty() ? " (XDG_RUNTIME_DIR, the folder of its socket, is not set)" : "");
    if (!pluginInstalled("wayland"))
        return where + "the toolkit's Wayland support (the package qt6-wayland) is not installed";
    return "";
}

// "" when the framebuffer the platform linuxfb draws on (`arguments`, the
// part of its entry after "linuxfb:", may name it as fb=<device>) can be
// opened, else why not: without it the platform starts with no screen, and
// nobody would see the window the program then waits on.
std::string framebufferProblem(const std::string& arguments) {
    std::string device = "/dev/fb0";
    for (size_t at = 0; at <= arguments.size();) {
        size_t end = arguments.find(':', at);
        if (end == std::string::npos) end = arguments.size();
        if (arguments.compare(at, 3, "fb=") == 0) device = arguments.substr(at + 3, end - at - 3);
        at = end + 1;
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    return "cannot open the window on the framebuffer '" + device +
           "' of the platform linuxfb that QT_QPA_PLATFORM names: " + std::strerror(errno);
}

// The platforms the toolkit tries, in its order, each with the arguments
// written after its name: those QT_QPA_PLATFORM names ("wayland;xcb"), or
// without it Wayland first in a Wayland session and X after it. The toolkit
// takes each name as written, blanks included, in small letters.
std::vector<std::pair<std::string, std::string>> platformsTried(const std::string& chosen) {
    std::vector<std::pair<std::string, std::string>> tried;
    if (!chosen.empty()) {
        for (size_t at = 0; at <= chosen.size();) {
            size_t end = chosen.find(';', at);
            if (end == std::string::npos) end = chosen.size();
            const std::string entry = chosen.substr(at, end - at);
            if (!entry.empty()) {
                const size_t colon = entry.find(':');
                std::string name = entry.substr(0, colon);
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                tried.emplace_back(name, colon == std::string::npos ? "" : entry.substr(colon + 1));
            }
            at = end + 1;
        }
        return tried;
    }
    if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
        tried.emplace_back("wayland", "");
    tried.emplace_back("xcb", "");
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
    for (const auto& [platform, arguments] : tried) {
        std::string problem;
        if (platform == "xcb") {
            problem = xProblem();
            // The Wayland display before it does not answer: the toolkit
            // goes straight to X, without a warning about the one it skipped.
            if (problem.empty() && chosen.empty() && tried.front().first != "xcb")
                ::setenv("QT_QPA_PLATFORM", "xcb", 0);
        } else if (platform.rfind("wayland", 0) == 0) {
            problem = waylandProblem(environment("WAYLAND_DISPLAY"));
        } else if (!pluginInstalled(platform)) {
            // The toolkit would end the program, having found no plugin.
            problem = "cannot open the window on the platform '" + platform +
                      "' that QT_QPA_PLATFORM names: the toolkit has no platform of that name "
                      "(it has " +
                      platformPlugins().join(", ").toStdString() + ")";
        } else if (platform == "offscreen") {
            return "";  // windows drawn for nobody, as tests and scripted runs want
        } else if (platform == "linuxfb") {
            problem = framebufferProblem(arguments);
        } else {
            // eglfs, minimal, minimalegl, vkkhrdisplay, vnc ...: a device they cannot
            // start on ends the program, or they serve a screen nobody here sees.
            problem = "cannot open the window on the platform '" + platform +
                      "' that QT_QPA_PLATFORM names: the component's windows are shown on X "
                      "(xcb), Wayland or a framebuffer (linuxfb), or drawn for nobody "
                      "(offscreen)";
        }
        if (problem.empty()) return "";
        problems = problems.empty() ? problem : alsoNot(problems, problem);
    }
    return problems;
}

}  // namespace tds::ui::qt
