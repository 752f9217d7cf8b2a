// Types one key into a window, but only while that window has the input focus, and
// decides both at one instant: the server is grabbed while the focus is read and the
// key sent, so no window can take the focus in between. The toolkit hands every key to
// the window it believes focused, whatever window the key was sent to, so a key sent
// to the match window a moment after its result box took the focus would press the
// box, which the test must first find and measure.
// Usage: focused_key WINDOW_ID KEY (on $DISPLAY), KEY being Return or one letter or
// digit. Status 0 once the key is pressed and released; 3 when the focus is on another
// window (nothing is sent); 1 when the keyboard has no such key; 2 on a bad argument or
// no X server.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "x_helpers.h"

namespace {

constexpr xcb_keysym_t kReturn = 0xff0d;

std::optional<xcb_keysym_t> KeysymOf(const char* name) {
    if (std::strcmp(name, "Return") == 0) return kReturn;
    const char c = name[0];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // Latin letters and digits are their own keysyms.
    if (plain && name[1] == '\0') return static_cast<xcb_keysym_t>(c);
    return std::nullopt;
}

// The key that types the keysym unshifted: the first keysym of its group.
std::optional<xcb_keycode_t> KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    if (!map) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    std::optional<xcb_keycode_t> found;
    for (int key = 0; key < count && !found && per > 0; ++key) {
        if (syms[key * per] == keysym) found = static_cast<xcb_keycode_t>(first + key);
    }
    std::free(map);
    return found;
}

void Send(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, xcb_keycode_t code,
          bool press) {
    xcb_key_press_event_t key{};
    key.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    key.detail = code;
    key.time = XCB_CURRENT_TIME;
    key.root = root;
    key.event = window;
    key.child = XCB_NONE;
    key.same_screen = 1;
    xcb_send_event(c, 1, window, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&key));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: focused_key WINDOW_ID KEY\n");
        return 2;
    }
    const std::optional<xcb_window_t> id = tools::WindowIdArgument(argv[1]);
    if (!id) {
        std::fprintf(stderr, "focused_key: not a window id: %s\n", argv[1]);
        return 2;
    }
    const std::optional<xcb_keysym_t> keysym = KeysymOf(argv[2]);
    if (!keysym) {
        std::fprintf(stderr, "focused_key: not a key this tool types: %s\n", argv[2]);
        return 2;
    }
    const xcb_window_t window = *id;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "focused_key: no X server on $DISPLAY\n");
        xcb_disconnect(c);
        return 2;
    }
    const std::optional<xcb_keycode_t> code = KeycodeOf(c, *keysym);
    int status = 0;
    if (!code) {
        std::fprintf(stderr, "focused_key: the keyboard has no key %s\n", argv[2]);
        status = 1;
    } else {
        xcb_grab_server(c);
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        if (focus && focus->focus == window) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            Send(c, window, root, *code, true);
            Send(c, window, root, *code, false);
        } else {
            status = 3;
        }
        std::free(focus);
        xcb_ungrab_server(c);
        // Nothing is told until the server has taken the requests.
        tools::Sync(c);
    }
    xcb_disconnect(c);
    return status;
}
