#include "platform/ui/qt/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace tds::ui::qt {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string displayProblem() {
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.rfind("xcb", 0) != 0) return "";
    const std::string display = environment("DISPLAY");
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    if (display.empty())
        return wayland && platform.empty()
                   ? ""
                   : "no graphical display to open the window on (DISPLAY is not set)";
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
    if (error == 0)
        kept = connection;
    else
        xcb_disconnect(connection);
    if (error == 0 || (wayland && platform.empty())) return "";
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

}  // namespace tds::ui::qt
