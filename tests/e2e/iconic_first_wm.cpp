// A window manager reduced to what the game's placing depends on, with one habit of
// mutter 48: every new window is iconic (WM_STATE Iconic) for a moment after it is
// framed, and only then normal, as mutter keeps a window until its first picture is
// drawn. It frames each window with a title bar of kTitle px that it publishes in
// _NET_FRAME_EXTENTS, puts the frame's top left where the client asks (north-west
// gravity), and passes every other request through. Usage: iconic_first_wm ICONIC_MS
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "x_helpers.h"

namespace {

constexpr std::uint16_t kTitle = 30;

using Clock = std::chrono::steady_clock;

xcb_connection_t* g_x = nullptr;
xcb_window_t g_root = 0;

xcb_atom_t Atom(const char* name) {
    return tools::InternAtom(g_x, name);
}

struct Client {
    xcb_window_t frame = 0;
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 1, height = 1;
    bool normalPending = false;
    Clock::time_point normalAt;
};
std::map<xcb_window_t, Client> g_clients;
std::map<xcb_window_t, xcb_window_t> g_frameOf;  // frame -> client

void SetState(xcb_window_t window, std::uint32_t state) {
    const xcb_atom_t wmState = Atom("WM_STATE");
    const std::uint32_t value[2] = {state, XCB_WINDOW_NONE};
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
}

// What ICCCM asks of a window manager that moved a framed client: a synthetic
// ConfigureNotify with the client's place on the root.
void TellPlace(xcb_window_t window, const Client& c) {
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = window;
    e.window = window;
    e.x = c.x;
    e.y = static_cast<std::int16_t>(c.y + kTitle);
    e.width = c.width;
    e.height = c.height;
    xcb_send_event(g_x, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

void Manage(xcb_window_t window, int iconicMs) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(g_x, xcb_get_geometry(g_x, window), nullptr), &std::free);
    if (!geometry) return;
    Client c;
    c.x = geometry->x;
    c.y = geometry->y;
    c.width = geometry->width;
    c.height = geometry->height;
    c.frame = xcb_generate_id(g_x);
    const std::uint32_t frameValues[2] = {
        0x808080, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(g_x, XCB_COPY_FROM_PARENT, c.frame, g_root, c.x, c.y, c.width,
                      static_cast<std::uint16_t>(c.height + kTitle), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, frameValues);
    const std::uint32_t noBorder = 0;
    xcb_configure_window(g_x, window, XCB_CONFIG_WINDOW_BORDER_WIDTH, &noBorder);
    xcb_reparent_window(g_x, window, c.frame, 0, kTitle);
    const std::uint32_t extents[4] = {0, 0, kTitle, 0};
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, window, Atom("_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, extents);
    SetState(window, 3);  // iconic
    xcb_map_window(g_x, window);
    xcb_map_window(g_x, c.frame);
    xcb_set_input_focus(g_x, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    c.normalPending = true;
    c.normalAt = Clock::now() + std::chrono::milliseconds(iconicMs);
    TellPlace(window, c);
    g_frameOf[c.frame] = window;
    g_clients[window] = c;
}

void Forget(xcb_window_t window, bool destroyed) {
    auto it = g_clients.find(window);
    if (it == g_clients.end()) return;
    if (!destroyed) {
        xcb_reparent_window(g_x, window, g_root, it->second.x,
                            static_cast<std::int16_t>(it->second.y + kTitle));
        xcb_delete_property(g_x, window, Atom("WM_STATE"));
        xcb_delete_property(g_x, window, Atom("_NET_FRAME_EXTENTS"));
    }
    xcb_destroy_window(g_x, it->second.frame);
    g_frameOf.erase(it->second.frame);
    g_clients.erase(it);
}

void Configure(const xcb_configure_request_event_t& e) {
    auto it = g_clients.find(e.window);
    if (it == g_clients.end()) {
        // Not framed: the request as it was asked.
        std::uint32_t values[7];
        int n = 0;
        if (e.value_mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<std::uint32_t>(e.x);
        if (e.value_mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<std::uint32_t>(e.y);
        if (e.value_mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e.width;
        if (e.value_mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e.height;
        if (e.value_mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = e.border_width;
        if (e.value_mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = e.sibling;
        if (e.value_mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = e.stack_mode;
        xcb_configure_window(g_x, e.window, e.value_mask, values);
        return;
    }
    Client& c = it->second;
    if (e.value_mask & XCB_CONFIG_WINDOW_X) c.x = e.x;
    if (e.value_mask & XCB_CONFIG_WINDOW_Y) c.y = e.y;
    if (e.value_mask & XCB_CONFIG_WINDOW_WIDTH) c.width = e.width;
    if (e.value_mask & XCB_CONFIG_WINDOW_HEIGHT) c.height = e.height;
    const std::uint32_t frame[4] = {static_cast<std::uint32_t>(c.x),
                                    static_cast<std::uint32_t>(c.y), c.width,
                                    static_cast<std::uint32_t>(c.height + kTitle)};
    xcb_configure_window(g_x, c.frame,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         frame);
    const std::uint32_t size[2] = {c.width, c.height};
    xcb_configure_window(g_x, e.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    TellPlace(e.window, c);
}

// Claims the screen as a window manager that follows the extended hints does, so that
// clients look for its frame extents.
bool Claim() {
    const std::uint32_t mask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(
                g_x, xcb_change_window_attributes_checked(g_x, g_root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        error) {
        return false;
    }
    const xcb_window_t check = xcb_generate_id(g_x);
    xcb_create_window(g_x, XCB_COPY_FROM_PARENT, check, g_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = Atom("_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t on : {g_root, check}) {
        xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1,
                            &check);
    }
    const std::string name = "iconic-first";
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, check, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()),
                        name.data());
    const xcb_atom_t supported[] = {Atom("_NET_SUPPORTED"), Atom("_NET_SUPPORTING_WM_CHECK"),
                                    Atom("_NET_FRAME_EXTENTS"), Atom("_NET_WM_NAME")};
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, g_root, supported[0], XCB_ATOM_ATOM, 32,
                        sizeof supported / sizeof supported[0], supported);
    xcb_flush(g_x);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int iconicMs = argc > 1 ? std::atoi(argv[1]) : 150;
    // An X server resets when its last client leaves, and refuses the next one while it
    // does: the one that proved it up may just have left.
    for (int attempt = 0;; ++attempt) {
        g_x = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(g_x)) break;
        xcb_disconnect(g_x);
        if (attempt == 100) {
            std::fprintf(stderr, "iconic_first_wm: no X server\n");
            return 1;
        }
        poll(nullptr, 0, 100);
    }
    g_root = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data->root;
    if (!Claim()) {
        std::fprintf(stderr, "iconic_first_wm: another window manager runs\n");
        return 1;
    }
    pollfd fd{xcb_get_file_descriptor(g_x), POLLIN, 0};
    for (;;) {
        // Wakes for the next window due to turn normal, if any.
        int wait = -1;
        const auto now = Clock::now();
        for (auto& [window, c] : g_clients) {
            if (!c.normalPending) continue;
            if (c.normalAt <= now) {
                c.normalPending = false;
                SetState(window, 1);  // normal
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.normalAt - now).count();
            if (wait < 0 || left < wait) wait = static_cast<int>(left) + 1;
        }
        xcb_flush(g_x);
        poll(&fd, 1, wait);
        while (xcb_generic_event_t* raw = xcb_poll_for_event(g_x)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            switch (raw->response_type & 0x7f) {
                case XCB_MAP_REQUEST: {
                    const auto* e = reinterpret_cast<xcb_map_request_event_t*>(raw);
                    if (g_clients.count(e->window)) {
                        xcb_map_window(g_x, e->window);
                    } else {
                        Manage(e->window, iconicMs);
                    }
                    break;
                }
                case XCB_CONFIGURE_REQUEST:
                    Configure(*reinterpret_cast<xcb_configure_request_event_t*>(raw));
                    break;
                case XCB_UNMAP_NOTIFY: {
                    // The client's own withdrawal, seen through its frame; or its
                    // synthetic one, sent to the root.
                    const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(raw);
                    if (g_clients.count(e->window)) Forget(e->window, false);
                    break;
                }
                case XCB_DESTROY_NOTIFY: {
                    const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(raw);
                    Forget(e->window, true);
                    break;
                }
                default:
                    break;
            }
        }
        if (xcb_connection_has_error(g_x)) return 0;
    }
}
