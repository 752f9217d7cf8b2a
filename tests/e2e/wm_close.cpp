// Closes a window as a window manager's close button does: a WM_DELETE_WINDOW message
// sent to the window itself, for a window that takes part in that protocol. For the
// desktops whose window manager takes no close request from another client (weston's
// X window manager ignores _NET_CLOSE_WINDOW) and whose frame cannot be clicked from
// the test.
// Usage: wm_close WINDOW_ID (on $DISPLAY). Status 0 once the message is sent; 1 when
// the window does not exist or does not ask for WM_DELETE_WINDOW (a window manager
// would kill its client then, which is not the close under test); 2 on a bad argument
// or no X server.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "x_helpers.h"

namespace {

bool AsksForDelete(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols,
                   xcb_atom_t deleteWindow) {
    const std::string value = tools::ReadProperty(c, window, protocols, XCB_ATOM_ATOM);
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= value.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom;
        std::memcpy(&atom, value.data() + at, sizeof atom);
        if (atom == deleteWindow) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wm_close WINDOW_ID\n");
        return 2;
    }
    const std::optional<xcb_window_t> id = tools::WindowIdArgument(argv[1]);
    if (!id) {
        std::fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
        return 2;
    }
    const xcb_window_t window = *id;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "wm_close: no X server on $DISPLAY\n");
        xcb_disconnect(c);
        return 2;
    }
    int status = 0;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const xcb_atom_t protocols = tools::InternAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = tools::InternAtom(c, "WM_DELETE_WINDOW");
    if (!attributes) {
        std::fprintf(stderr, "wm_close: no window %s\n", argv[1]);
        status = 1;
    } else if (!AsksForDelete(c, window, protocols, deleteWindow)) {
        std::fprintf(stderr, "wm_close: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        status = 1;
    } else {
        // As the protocol has it: no event mask, so that it goes to the window's own
        // client only; the time is the server's "now", as a manager without an input
        // event's time sends it.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        tools::Sync(c);
    }
    std::free(attributes);
    xcb_disconnect(c);
    return status;
}
