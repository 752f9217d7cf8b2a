/*
 * Wraps one xcb connection through which the storm injects pointer and keyboard input with XTEST,
 * queries windows and talks to the window manager. The constructor readies the atoms, a local copy
 * of the keyboard map and keycodes for wide characters, and the typing methods then look keycodes
 * up without asking the server. Input and messages are only buffered until Flush, Poll or a query
 * that waits for its reply sends them. Queries tolerate a window that has gone: they give a
 * fallback, an empty result or false, since windows can vanish between two requests.
 */
#include "x_session.h"

#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "report.h"
#include "x_helpers.h"

namespace xstorm {

// Latin-1 characters are their own keysyms; the rest take the Unicode keysym range. So 0xE9 stays
// 0xE9, while 0x20AC becomes 0x010020AC.
std::uint32_t KeysymOfChar(std::uint32_t codepoint) {
    return codepoint < 0x100 ? codepoint : (0x01000000u | codepoint);
}

XSession::XSession(const std::string& display, const std::vector<std::uint32_t>& wideChars) {
    m_c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // instead of testing for null.
    if (xcb_connection_has_error(m_c)) Die("cannot open display " + display);
    // The extension data and the setup below belong to the connection and must not be freed,
    // unlike the replies further down.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_c, &xcb_test_id);
    if (!xtest || !xtest->present) Die("the X server has no XTEST");
    const xcb_setup_t* setup = xcb_get_setup(m_c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    m_root = screen->root;
    m_visual = screen->root_visual;
    m_screenW = screen->width_in_pixels;
    m_screenH = screen->height_in_pixels;
    m_minKeycode = setup->min_keycode;
    m_maxKeycode = setup->max_keycode;
    if (xcb_get_pointer_mapping_reply_t* map =
            xcb_get_pointer_mapping_reply(m_c, xcb_get_pointer_mapping(m_c), nullptr)) {
        // At least three buttons are assumed, even if the server reports fewer.
        m_buttons = std::max<std::int32_t>(3, map->map_len);
        free(map);
    }

    auto atom = [&](const char* name) { return tools::InternAtom(m_c, name); };
    m_atoms.pid = atom("_NET_WM_PID");
    m_atoms.clientList = atom("_NET_CLIENT_LIST");
    m_atoms.active = atom("_NET_ACTIVE_WINDOW");
    m_atoms.closeWindow = atom("_NET_CLOSE_WINDOW");
    m_atoms.protocols = atom("WM_PROTOCOLS");
    m_atoms.deleteWindow = atom("WM_DELETE_WINDOW");
    m_atoms.ping = atom("_NET_WM_PING");
    m_atoms.extents = atom("_NET_FRAME_EXTENTS");
    m_atoms.name = atom("_NET_WM_NAME");
    m_atoms.utf8 = atom("UTF8_STRING");
    m_atoms.state = atom("_NET_WM_STATE");
    m_atoms.shaded = atom("_NET_WM_STATE_SHADED");
    m_atoms.check = atom("_NET_SUPPORTING_WM_CHECK");
    m_atoms.wmState = atom("WM_STATE");
    m_atoms.requestExtents = atom("_NET_REQUEST_FRAME_EXTENTS");
    // The window manager's selection of the storm's one screen.
    m_atoms.wmSelection = atom("WM_S0");
    m_atoms.timestamp = atom("TIMESTAMP");
    m_atoms.probeAnswer = atom("XSTORM_PROBE");

    // The map has to be loaded first: MapSpareKeys finds free keycodes by looking for empty rows
    // in m_keysyms.
    LoadKeyboardMap();
    MapSpareKeys(wideChars);
    // Only the answers to our pings come to the root window this way.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    tools::Sync(m_c);
}

XSession::~XSession() {
    xcb_disconnect(m_c);
}

int XSession::Fd() const {
    return xcb_get_file_descriptor(m_c);
}

void XSession::Flush() {
    xcb_flush(m_c);
}

// Flushes before sleeping, or it could wait for the answer to a request still in the buffer. It
// reads no events itself, and events xcb queued while waiting for a reply do not wake it, so the
// caller has to drain the queue as well, as Storm::Wait does through Service.
void XSession::Poll(int ms) {
    xcb_flush(m_c);
    pollfd p{Fd(), POLLIN, 0};
    poll(&p, 1, ms);
}

// Ends at once with _Exit, which runs no atexit handlers, so unlike Die it does not pass through
// Storm::EndAll. The children started by Session are set to die with the storm.
void XSession::CheckConnection() const {
    if (xcb_connection_has_error(m_c)) {
        std::fprintf(stderr, "xstorm: FAIL: the connection to the X server was lost\n");
        std::_Exit(1);
    }
}

// Keycodes with no symbol carry the characters the keyboard map lacks, as xdotool does
// it, but mapped once here, before any other client runs: every change of the map makes
// openbox reload its keyboard, which at typing speed keeps it busy for good.
void XSession::MapSpareKeys(const std::vector<std::uint32_t>& wideChars) {
    std::vector<std::uint8_t> spare;
    // Goes from the highest keycode down, so that back() is the lowest free one. With 97, 120 and
    // 248 free, 97 becomes m_spare, the first wide character gets 120 and the second 248.
    for (int kc = m_maxKeycode; kc >= m_minKeycode; --kc) {
        bool empty = true;
        // The map is a flat table with m_perKeycode entries for a keycode. With a lowest keycode
        // of 8 and 7 columns, keycode 10 starts at entry 14. A keycode is spare when its whole row
        // is zero.
        for (int i = 0; i < m_perKeycode; ++i)
            if (m_keysyms[static_cast<std::size_t>((kc - m_minKeycode) * m_perKeycode + i)] != 0)
                empty = false;
        if (empty) spare.push_back(static_cast<std::uint8_t>(kc));
    }
    if (spare.empty()) Die("no spare keycode for typing wide characters");
    // Set aside before the wide characters take theirs, so TypeChar still has a keycode to remap
    // for characters without one of their own.
    m_spare = spare.back();
    spare.pop_back();
    for (std::uint32_t cp : wideChars) {
        // Running out is no failure: the remaining characters go through m_spare when typed.
        if (spare.empty()) break;
        SetKeysym(spare.back(), KeysymOfChar(cp));
        m_wideKeys[cp] = spare.back();
        spare.pop_back();
    }
}

void XSession::LoadKeyboardMap() {
    // Both ends of the range count, hence the 1: keycodes 8 to 255 make 248, which still fits the
    // request's 8-bit count.
    const auto count = static_cast<std::uint8_t>(m_maxKeycode - m_minKeycode + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, m_minKeycode, count), nullptr);
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    m_perKeycode = map->keysyms_per_keycode;
    m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
    free(map);
}

// Changes the server's map and the local copy together, so that Keycode finds the new symbol
// without loading the map again.
void XSession::SetKeysym(std::uint8_t keycode, std::uint32_t sym) {
    // The keycode's one symbol; the other columns of the map stay empty.
    std::vector<xcb_keysym_t> row(static_cast<std::size_t>(std::max(1, m_perKeycode)), 0);
    row[0] = sym;
    xcb_change_keyboard_mapping(m_c, 1, keycode, static_cast<std::uint8_t>(row.size()), row.data());
    const auto at = static_cast<std::size_t>((keycode - m_minKeycode) * m_perKeycode);
    // The copy is updated only if the whole row lies inside it.
    if (at + row.size() <= m_keysyms.size())
        std::copy(row.begin(), row.end(), m_keysyms.begin() + at);
}

// As Xlib finds one: the first column of every keycode first, then the second.
std::uint8_t XSession::Keycode(std::uint32_t sym) const {
    const int count = m_maxKeycode - m_minKeycode + 1;
    for (int column = 0; column < m_perKeycode; ++column)
        for (int k = 0; k < count; ++k)
            if (m_keysyms[static_cast<std::size_t>(k * m_perKeycode + column)] == sym)
                return static_cast<std::uint8_t>(m_minKeycode + k);
    return 0;
}

// Reads the first 32-bit value of a property of whatever type. `fallback` stands for a missing
// window, a missing property and one of another format alike, so pass a value the property cannot
// hold if the difference matters: Storm::Fail uses -1 for WM_STATE, where 0 is a valid state.
long XSession::PropertyCard(xcb_window_t w, xcb_atom_t property, long fallback) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    long value = fallback;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value =
            static_cast<long>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
    free(reply);
    return value;
}

// `most` counts 32-bit values, not bytes, and anything beyond it is cut off. An empty list can
// mean that the window is gone, or that the property is absent, empty or of another type.
std::vector<std::uint32_t> XSession::PropertyList(xcb_window_t w, xcb_atom_t property,
                                                  xcb_atom_t type, std::uint32_t most) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, property, type, 0, most), nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// Looks at the first 32 states of the window; one further back would count as not set.
bool XSession::HasState(xcb_window_t w, xcb_atom_t state) {
    const auto states = PropertyList(w, m_atoms.state, XCB_ATOM_ATOM, 32);
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool XSession::HasProtocol(xcb_window_t w, xcb_atom_t protocol) {
    const auto protocols = PropertyList(w, m_atoms.protocols, XCB_ATOM_ATOM, 32);
    return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
}

std::string XSession::Title(xcb_window_t w) {
    return tools::WindowTitle(m_c, w, m_atoms.name, m_atoms.utf8);
}

// Session::RestartWm needs this on the root window: a check property left by the old window
// manager would make StartWm take the new one for ready.
void XSession::DeleteProperty(xcb_window_t w, xcb_atom_t property) {
    xcb_delete_property(m_c, w, property);
}

// The root's direct children, bottommost first. A client window that the window manager has put
// inside a frame is not among them; its frame is.
std::vector<xcb_window_t> XSession::TopLevels() {
    std::vector<xcb_window_t> ids;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (!tree) return ids;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    ids.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return ids;
}

// Sends both requests before waiting for either reply, which costs one round trip instead of two.
// If the window goes before both are answered, the result is empty, not half filled.
std::optional<Attributes> XSession::AttributesOf(xcb_window_t w) {
    const auto attributesCookie = xcb_get_window_attributes(m_c, w);
    const auto geometryCookie = xcb_get_geometry(m_c, w);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_c, attributesCookie, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_c, geometryCookie, nullptr);
    std::optional<Attributes> result;
    if (attributes && geometry) {
        result = Attributes{attributes->override_redirect != 0, attributes->map_state,
                            geometry->width, geometry->height};
    }
    free(attributes);
    free(geometry);
    return result;
}

// For a destroyed window the server answers with an error and the reply is null. The result holds
// only for the moment of the answer.
bool XSession::Exists(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
    free(attributes);
    return attributes != nullptr;
}

// Translates the window's own 0,0 to root coordinates, which holds at whatever depth it is nested.
// Without a reply `x` and `y` keep their values, so the caller must set them beforehand.
void XSession::RootOrigin(xcb_window_t w, std::int32_t& x, std::int32_t& y) {
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
    if (place) {
        x = place->dst_x;
        y = place->dst_y;
    }
    free(place);
}

// The window is left unmapped. Selecting property changes is what brings the event that
// Session::IsProbeAnswer waits for when the window manager sets the frame extents. The caller owns
// the window and ends it with Destroy.
xcb_window_t XSession::CreateProbe() {
    const xcb_window_t probe = xcb_generate_id(m_c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, XCB_CW_EVENT_MASK, &mask);
    return probe;
}

// Does not wait: the answer comes later as a SelectionNotify event to `requestor`, whose property
// is none if the conversion was refused.
void XSession::ConvertSelection(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target,
                                xcb_atom_t property) {
    xcb_convert_selection(m_c, requestor, selection, target, property, XCB_CURRENT_TIME);
}

void XSession::Destroy(xcb_window_t w) {
    xcb_destroy_window(m_c, w);
}

// `to` receives the event while `about` is the window it names; they differ for requests to the
// window manager, which go to the root. The fifth data value stays zero.
void XSession::SendMessage(xcb_window_t to, xcb_window_t about, xcb_atom_t type, std::uint32_t d0,
                           std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, bool toRoot) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = about;
    e.type = type;
    e.data.data32[0] = d0;
    e.data.data32[1] = d1;
    e.data.data32[2] = d2;
    e.data.data32[3] = d3;
    // The substructure masks deliver an event sent to the root to the clients watching its
    // children, the window manager among them. With an empty mask it goes to the client that
    // created `to`.
    const std::uint32_t mask =
        toRoot ? (XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT)
               : XCB_EVENT_MASK_NO_EVENT;
    // The event goes as the protocol's fixed 32 bytes.
    char wire[32] = {};
    static_assert(sizeof e == sizeof wire);
    std::memcpy(wire, &e, sizeof wire);
    xcb_send_event(m_c, 0, to, mask, wire);
}

// Takes absolute root coordinates and clamps them to the screen, so on a 1024 pixel wide one x =
// 2000 becomes 1023. Clamping first also keeps the cast to 16 bits from wrapping.
void XSession::Move(std::int32_t x, std::int32_t y) {
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        static_cast<std::int16_t>(std::clamp(x, 0, m_screenW - 1)),
                        static_cast<std::int16_t>(std::clamp(y, 0, m_screenH - 1)), 0);
}

// m_held follows the presses and releases sent here; ReleaseHeld relies on it to know what is
// still down.
void XSession::Button(std::int32_t b, bool down) {
    xcb_test_fake_input(m_c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<std::uint8_t>(b), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (down)
        m_held.insert(b);
    else
        m_held.erase(b);
}

// Sends the press and its release as a pair and leaves m_held alone.
void XSession::RawClick(std::int32_t b) {
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(b), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(b), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void XSession::ReleaseHeld() {
    // Loops over a copy, because Button erases from m_held and would invalidate the iterator in
    // use.
    for (std::int32_t b : std::set<std::int32_t>(m_held)) Button(b, false);
}

// Keys are not recorded as buttons are, so ReleaseHeld does not let them go: the caller has to
// send the release for its press.
void XSession::Key(std::uint8_t keycode, bool down) {
    xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void XSession::Tap(std::uint32_t sym, bool shift, bool alt, bool ctrl) {
    // Keycode does not tell which column held the symbol, so the caller must pass `shift` for one
    // that sits in the shifted column.
    const std::uint8_t k = Keycode(sym);
    // Leaves before a modifier is pressed, so a symbol the keyboard lacks sends nothing.
    if (!k) return;
    const std::uint8_t shiftK = Keycode(keysym::kShiftL);
    const std::uint8_t altK = Keycode(keysym::kAltL);
    const std::uint8_t ctrlK = Keycode(keysym::kControlL);
    // The modifiers go down before the key and come up after it, in reverse order, so the key's
    // press and release both happen while they are held.
    if (ctrl) Key(ctrlK, true);
    if (alt) Key(altK, true);
    if (shift) Key(shiftK, true);
    Key(k, true);
    Key(k, false);
    if (shift) Key(shiftK, false);
    if (alt) Key(altK, false);
    if (ctrl) Key(ctrlK, false);
}

// A character the keyboard map lacks: its own keycode, or else the last spare keycode
// gets its keysym first.
void XSession::TypeChar(std::uint32_t cp) {
    if (const auto it = m_wideKeys.find(cp); it != m_wideKeys.end()) {
        Key(it->second, true);
        Key(it->second, false);
        return;
    }
    const std::uint32_t sym = KeysymOfChar(cp);
    // Remaps only when the character differs from the last one typed this way, so a repeated
    // character changes the keyboard map once. The change goes out before the key press on the
    // same connection, and the server handles them in that order.
    if (m_spareSym != sym) {
        SetKeysym(m_spare, sym);
        m_spareSym = sym;
    }
    Key(m_spare, true);
    Key(m_spare, false);
}

}  // namespace xstorm
