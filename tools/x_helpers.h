// What the measuring tools share about the X server: the Damage extension's setup and
// the small round trips both make. Each tool words its own messages.

#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tools {

// The code of the Damage extension's notify event, once the version is agreed; none
// when the server has no Damage extension.
inline std::optional<std::uint8_t> SetUpDamage(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) return std::nullopt;
    // The protocol wants the version agreed before any other Damage request.
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    return static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
}

inline xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// The first kilobytes of a window's property, empty unless it has the type asked for.
inline std::string ReadProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
    std::string value;
    if (reply && reply->type == type) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        value.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    free(reply);
    return value;
}

// A window's title: its _NET_WM_NAME in UTF-8, or else its WM_NAME.
inline std::string WindowTitle(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netName,
                               xcb_atom_t utf8) {
    std::string name = ReadProperty(c, window, netName, utf8);
    if (name.empty()) name = ReadProperty(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return name;
}

inline bool Viewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

// A round trip: everything sent before it has been handled by the server.
inline void Sync(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A window id as a command line gives it (decimal, or hex with 0x), or none when the
// text is not one.
inline std::optional<xcb_window_t> WindowIdArgument(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || id == 0 || id > UINT32_MAX)
        return std::nullopt;
    return static_cast<xcb_window_t>(id);
}

}  // namespace tools
