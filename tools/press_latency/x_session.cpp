/*
 * Implements the X side of the measurement over one xcb connection, which the constructor opens
 * and checks and the other methods share. To time a change, a caller creates a damage object with
 * WatchDamage, calls Clear to re-arm it, sends input, and passes the sequence number Clear
 * returned to WaitDamage or DamageSince. Those two take events off the same queue and leave it to
 * IsDamageSince to tell new reports from stale ones. Read then fetches the pixels, so that the
 * caller can see what the frame shows.
 */
#include "x_session.h"

#include <xcb/xtest.h>

#include <poll.h>
#include <cstdlib>
#include <cstring>

namespace press_latency {

Display::Display() {
    m_c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // rather than tested as null.
    if (xcb_connection_has_error(m_c)) {
        const char* name = std::getenv("DISPLAY");
        Fail(ExitCode::NoServer,
             std::string("cannot connect to the X server (DISPLAY=") + (name ? name : "") + ")");
    }
    const std::optional<std::uint8_t> damageEvent = tools::SetUpDamage(m_c);
    if (!damageEvent) Fail(ExitCode::NoServer, "the X server has no Damage");
    m_damageEvent = *damageEvent;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_c, &xcb_test_id);
    if (!xtest || !xtest->present) Fail(ExitCode::NoServer, "the X server has no XTEST");

    const xcb_setup_t* setup = xcb_get_setup(m_c);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    // Read-backs are taken as 32 bits a pixel with red, green and blue in the low 24.
    bool thirtyTwo = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == 24 && it.data->bits_per_pixel == 32) thirtyTwo = true;
    }
    // Read copies the reply's bytes straight into 32-bit words, so another pixel size or byte
    // order would garble its colours.
    if (!thirtyTwo || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        Fail(ExitCode::NoServer, "the X server does not keep 24-bit pixels in 32 bits, LSB first");
    m_atomNetName = tools::InternAtom(m_c, "_NET_WM_NAME");
    m_atomUtf8 = tools::InternAtom(m_c, "UTF8_STRING");
    m_minKeycode = setup->min_keycode;
    m_maxKeycode = setup->max_keycode;
}

void Display::CheckConnection() const {
    if (xcb_connection_has_error(m_c)) Fail(ExitCode::NoServer, "lost the X server");
}

// Looks only at direct children of the root, in the order the server lists them. A failed query
// gives an empty list, the same as no match.
std::vector<xcb_window_t> Display::Windows(const std::string& title) {
    std::vector<xcb_window_t> found;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        if (!tools::Viewable(m_c, children[i])) continue;
        if (tools::WindowTitle(m_c, children[i], m_atomNetName, m_atomUtf8) == title)
            found.push_back(children[i]);
    }
    // The children array lies inside the reply, so the reply is freed only after the loop.
    free(tree);
    return found;
}

// The geometry reply places a window relative to its parent, so the origin comes from translating
// the window's own (0, 0) to the root instead. Either reply can fail, for example when the window
// has gone.
std::optional<Display::Geometry> Display::GeometryOf(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    if (!geometry) return std::nullopt;
    Geometry result;
    result.width = geometry->width;
    result.height = geometry->height;
    free(geometry);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
    if (!place) return std::nullopt;
    result.origin = Point{place->dst_x, place->dst_y};
    free(place);
    return result;
}

// The server refuses a rectangle that reaches outside the window, so a window that has shrunk
// since its size was taken gives nullopt.
std::optional<Image> Display::Read(xcb_window_t window, std::int32_t width, std::int32_t height) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_c,
        xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    if (!reply) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Guards the copy below: 100 by 50 pixels need 20000 bytes, and a shorter reply must not be
    // read past its end.
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) < count * 4) {
        free(reply);
        return std::nullopt;
    }
    image.pixels.resize(count);
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply), count * 4);
    // The top byte is padding with no defined value; clearing it lets pixels be compared as plain
    // 0xRRGGBB.
    for (std::uint32_t& p : image.pixels) p &= 0xffffff;
    free(reply);
    return image;
}

// At this level the server reports only when the damage goes from empty to non-empty, so after one
// report nothing more comes until Clear empties it.
xcb_damage_damage_t Display::WatchDamage(xcb_window_t window) {
    const xcb_damage_damage_t damage = xcb_generate_id(m_c);
    xcb_damage_create(m_c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    return damage;
}

// Only queues the request; the flush at the start of WaitDamage sends it if nothing has before.
std::uint32_t Display::Clear(xcb_damage_damage_t damage) {
    return xcb_damage_subtract(m_c, damage, XCB_NONE, XCB_NONE).sequence;
}

// Never blocks, and empties the whole queue even after a match, so reports for other damage
// objects are dropped too.
bool Display::DamageSince(xcb_damage_damage_t damage, std::uint32_t since) {
    bool seen = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        if (IsDamageSince(event, damage, since)) seen = true;
        free(event);
    }
    return seen;
}

// The detail of 0 makes the coordinates absolute on the root rather than relative to the pointer.
void Display::MovePointer(Point root) {
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        static_cast<std::int16_t>(root.x), static_cast<std::int16_t>(root.y), 0);
    xcb_flush(m_c);
}

void Display::Button(bool press) {
    xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

void Display::Key(std::uint8_t keycode, bool press) {
    xcb_test_fake_input(m_c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

void Display::Focus(xcb_window_t window) {
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
}

// Returns the lowest keycode that has the keysym in any column. The column is not reported, so a
// keysym found only in a shifted one needs its modifier held by the caller.
std::uint8_t Display::Keycode(std::uint32_t keysym) {
    const auto count = static_cast<std::uint8_t>(m_maxKeycode - m_minKeycode + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, m_minKeycode, count), nullptr);
    if (!map) Fail(ExitCode::NoServer, "no keyboard mapping");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    std::optional<std::uint8_t> code;
    for (int k = 0; k < count && !code; ++k) {
        for (int s = 0; s < per; ++s) {
            // The table is one row of `per` keysyms for each keycode: with a minimum keycode of 8
            // and 7 per row, keycode 38 is k = 30 and starts at index 210.
            if (syms[k * per + s] == keysym) {
                code = static_cast<std::uint8_t>(m_minKeycode + k);
                break;
            }
        }
    }
    free(map);
    if (!code) Fail(ExitCode::NoServer, "no key sends the keysym asked for");
    return *code;
}
std::optional<std::int64_t> Display::WaitDamage(xcb_damage_damage_t damage, std::uint32_t since,
                                                std::int64_t deadlineNs) {
    xcb_flush(m_c);
    for (;;) {
        // The queue is emptied before sleeping because xcb may already have read events from the
        // socket while waiting for a reply, and poll would not wake for those. It also means a
        // report already received counts even when the deadline has passed.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const bool match = IsDamageSince(event, damage, since);
            free(event);
            if (match) return NowNs();
        }
        CheckConnection();
        const std::int64_t left = deadlineNs - NowNs();
        if (left <= 0) return std::nullopt;
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        // Rounds up to whole milliseconds; rounding down would turn the last fraction into a
        // timeout of 0 and spin until the deadline.
        poll(&fd, 1, static_cast<int>((left + kMs - 1) / kMs));
        if (g_stopRequested) Fail(ExitCode::EndedEarly, "stopped by a signal");
    }
}

bool Display::IsDamageSince(const xcb_generic_event_t* event, xcb_damage_damage_t damage,
                            std::uint32_t since) const {
    // The top bit marks events sent by another client, so it is masked off before comparing types.
    if ((event->response_type & 0x7f) != m_damageEvent) return false;
    const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    // Events carry the low 16 bits of the last request handled when they were sent.
    const auto after = static_cast<std::uint16_t>(e->sequence - static_cast<std::uint16_t>(since));
    // The 16-bit difference survives wrap-around: with since at 65530, an event numbered 4 gives
    // 10 and counts, while one numbered 65520 gives 65526 and is stale. This holds while the two
    // are less than 32768 requests apart.
    return e->damage == damage && after < 0x8000;
}

}  // namespace press_latency
