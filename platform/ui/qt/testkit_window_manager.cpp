// The test kit: what the program's windows ask of the window manager and what
// it does with them, read from the X server's properties.
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name;
    if (reply)
        name.assign(xcb_get_atom_name_name(reply),
                    static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

// The 32-bit values of a window's property, none when it has none.
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t window, const char* name) {
    std::vector<uint32_t> values;
    const xcb_atom_t atom = atomNamed(c, name);
    if (atom == XCB_ATOM_NONE) return values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

TitleBarView titleBar(const Form& form) {
    TitleBarView v;
    FormWindow* w = FormWindow::windowOf(form);
    xcb_connection_t* c = xConnection();
    if (!w || !c) return v;
    const auto window = static_cast<xcb_window_t>(w->winId());
    // _MOTIF_WM_HINTS: flags, functions, decorations. Without the functions
    // flag, or with MWM_FUNC_ALL, the manager offers every action.
    const std::vector<uint32_t> motif = property32(c, window, "_MOTIF_WM_HINTS");
    const bool restricted = motif.size() >= 3 && (motif[0] & 1) && !(motif[1] & 1);
    const uint32_t functions = restricted ? motif[1] : ~0u;
    v.closeAsked = functions & 32;
    v.minimiseAsked = functions & 8;
    v.maximiseAsked = functions & 16;
    for (uint32_t atom : property32(c, window, "_NET_WM_ALLOWED_ACTIONS"))
        v.managerOffers.insert(atomName(c, atom));
    return v;
}

namespace {

// A client message about `window`: to the window itself, or (`toRoot`) to
// the root window, where a window manager takes requests.
void sendMessage(xcb_connection_t* c, xcb_window_t window, const char* type,
                 std::initializer_list<uint32_t> data, bool toRoot) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomNamed(c, type);
    int i = 0;
    for (uint32_t d : data) message.data.data32[i++] = d;
    if (toRoot)
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    else
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Which windows have been minimised since the kit asked for it.
class SeesMinimised : public QObject {
  public:
    using QObject::QObject;
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange)
            if (auto* w = qobject_cast<QWindow*>(parent());
                w && w->windowStates() & Qt::WindowMinimized)
                seen = true;
        return false;
    }
};

SeesMinimised* minimisedWatch(QWindow* window) {
    return window->findChild<SeesMinimised*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void requestCloseByManager(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    xcb_connection_t* c = xConnection();
    if (!w || !c) return;
    const auto window = static_cast<xcb_window_t>(w->winId());
    // A manager's own close (_NET_CLOSE_WINDOW, as a pager asks it) where
    // one runs; without one, the message it would send the window.
    if (windowManagerRuns())
        sendMessage(c, window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2}, true);
    else
        sendMessage(c, window, "WM_PROTOCOLS", {atomNamed(c, "WM_DELETE_WINDOW"), XCB_CURRENT_TIME},
                    false);
}

void requestMinimiseByManager(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    xcb_connection_t* c = xConnection();
    if (!w || !c || !w->windowHandle()) return;
    QWindow* window = w->windowHandle();
    if (!minimisedWatch(window)) window->installEventFilter(new SeesMinimised(window));
    minimisedWatch(window)->seen = false;
    const uint32_t iconic = 3;  // ICCCM's IconicState
    sendMessage(c, static_cast<xcb_window_t>(w->winId()), "WM_CHANGE_STATE", {iconic}, true);
}

bool wasMinimised(const Form& form) {
    FormWindow* w = FormWindow::windowOf(form);
    if (!w || !w->windowHandle()) return false;
    SeesMinimised* watch = minimisedWatch(w->windowHandle());
    return watch && watch->seen;
}

std::vector<std::string> windowStacking() {
    std::vector<std::string> names;
    xcb_connection_t* c = xConnection();
    if (!c) return names;
    std::vector<uint32_t> order = property32(c, rootOf(c), "_NET_CLIENT_LIST_STACKING");
    if (order.empty()) {
        // No manager: the root's children, bottom first, are the stacking.
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order.assign(children, children + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
    }
    for (uint32_t window : order)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->internalWinId() == window)
                names.push_back(w->objectName().toStdString());
    return names;
}

}  // namespace tds::ui::qt::testkit
