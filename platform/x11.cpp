/*
 * Questions the X server about single windows, waiting for each reply, and sends the window
 * manager requests to change their states. Callers take the connection from Connection and hand it
 * to the functions that ask for one. Atoms are looked up by name at each use, and only the
 * Xwayland answer is kept between calls. A reply that does not come becomes false, an empty
 * optional or XCB_ATOM_NONE, so callers see no X errors from here.
 */
#include "platform/x11.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

namespace {

// xcb allocates each reply with malloc and leaves it to the caller, so the pointer frees it on
// every way out; a null reply is simply an empty pointer.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool HasWindowManager(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // The length is in bytes: one window id takes 4, and an absent property gives 0.
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

// The window's _NET_WM_STATE, or nothing if it has none or the server did not answer.
std::optional<std::vector<xcb_atom_t>> States(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE) return std::nullopt;
    // The 32 counts four-byte units, so at most 32 atoms are read. A window without the property
    // still gets a reply, of length 0, and so an empty list rather than nullopt.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 32),
                               nullptr),
        &std::free);
    if (!reply) return std::nullopt;
    const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // Bytes to atoms: a length of 12 gives 3 entries.
    return std::vector<xcb_atom_t>(held, held + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

xcb_connection_t* Connection() {
    // There is no application object before it is constructed, and the native interface is null on
    // every platform but X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Such a server names its outputs after itself; newer ones also have an extension of
// that name.
bool OnXwayland() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    static xcb_connection_t* asked = nullptr;
    static bool answer = false;
    // The answer is kept for the connection it was asked on, so later calls cost no round trip;
    // another connection asks afresh.
    if (c == asked) return answer;
    asked = c;
    const QScreen* screen = QGuiApplication::primaryScreen();
    static constexpr char kName[] = "XWAYLAND";
    // sizeof counts the closing zero, which the protocol does not want: 9 - 1 = 8 letters.
    Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr),
        &std::free);
    answer = (screen && screen->name().startsWith(QLatin1String("XWAYLAND"))) ||
             (reply && reply->present);
    return answer;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    const auto cookie = xcb_intern_atom(
        c, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool HoldsState(xcb_connection_t* c, xcb_window_t window, const char* name) {
    const xcb_atom_t wanted = Atom(c, name);
    const auto held = States(c, window);
    return wanted != XCB_ATOM_NONE && held &&
           std::find(held->begin(), held->end(), wanted) != held->end();
}

void TakeBackStates(xcb_connection_t* c, xcb_window_t window,
                    std::initializer_list<const char*> names) {
    // The geometry is fetched for its root window alone, which the messages below are sent to.
    const auto held = States(c, window);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!held || !geometry) return;
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    for (const char* name : names) {
        const xcb_atom_t taken = Atom(c, name);
        if (std::find(held->begin(), held->end(), taken) == held->end()) continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // The event goes to the root, so this field is what tells the manager which window is
        // meant.
        message.window = window;
        message.type = state;
        message.data.data32[0] = 0;  // remove
        message.data.data32[1] = taken;
        message.data.data32[3] = 1;  // asked by the application
        // A mapped window's state is the manager's to change, so it is asked by message instead of
        // writing the property. The two masks deliver the event to the client that manages the
        // root's children.
        xcb_send_event(c, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // No reply is awaited after the sends, so without a flush they could stay in xcb's buffer.
    xcb_flush(c);
}

void AddStatesBeforeMapping(xcb_connection_t* c, xcb_window_t window,
                            std::initializer_list<const char*> names) {
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE) return;
    std::vector<xcb_atom_t> added;
    for (const char* name : names) {
        const xcb_atom_t atom = Atom(c, name);
        if (atom != XCB_ATOM_NONE) added.push_back(atom);
    }
    if (added.empty()) return;
    // Appending keeps the states already written on the window; replacing would drop them.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(added.size()), added.data());
    xcb_flush(c);
}

std::optional<FrameMeasure> MeasureFrame(xcb_connection_t* c, xcb_window_t client) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr), &std::free);
    if (!geometry) return std::nullopt;
    const xcb_window_t root = geometry->root;
    // A window's own geometry is relative to its parent, which may be the manager's frame, so its
    // corner (0, 0) is translated to root coordinates.
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, root, 0, 0),
                                        nullptr),
        &std::free);
    if (!origin) return std::nullopt;
    FrameMeasure result;
    result.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    result.frame = result.client;

    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    if (wmState != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> state(
            xcb_get_property_reply(c, xcb_get_property(c, 0, client, wmState, wmState, 0, 1),
                                   nullptr),
            &std::free);
        result.managed = state && xcb_get_property_value_length(state.get()) > 0;
    }
    // With no manager running WM_STATE would never appear, so the window counts as taken on.
    if (!result.managed && !HasWindowManager(c, root)) result.managed = true;

    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    if (extents != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, client, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (reply && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // The extents come as left, right, top, bottom. A client of 400x300 at (100, 100) with
            // extents 4, 4, 24, 4 gets a frame of 408x328 at (96, 76).
            result.frame = result.client.adjusted(-static_cast<int>(e[0]), -static_cast<int>(e[2]),
                                                  static_cast<int>(e[1]), static_cast<int>(e[3]));
            return result;
        }
    }
    xcb_window_t top = client;
    // Climbs until the parent is the root, leaving the outermost window in top; the bound limits
    // the round trips to 16.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr),
                                           &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
    }
    if (top != client) {
        Reply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr), &std::free);
        if (outer) {
            const int border = outer->border_width;
            // X gives the size without the border but the position of the border's outer corner,
            // so only the size grows: width 400 with border 2 becomes 404. Without this reply the
            // frame stays equal to the client area.
            result.frame =
                QRect(outer->x, outer->y, outer->width + 2 * border, outer->height + 2 * border);
        }
    }
    return result;
}

}  // namespace platform::x11
