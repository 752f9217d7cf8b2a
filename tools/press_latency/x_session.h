// press_latency's X connection: finding windows, reading them back, watching their
// damage and sending input through XTEST.

#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basics.h"
#include "detector.h"
#include "x_helpers.h"

namespace press_latency {

class Display {
public:
    Display();
    ~Display() { xcb_disconnect(m_c); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    void CheckConnection() const;

    // The viewable top-level windows titled exactly `title`.
    std::vector<xcb_window_t> Windows(const std::string& title);

    struct Geometry {
        Point origin;  // the client area's top-left corner, in root coordinates
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    std::optional<Geometry> GeometryOf(xcb_window_t window);

    std::optional<Image> Read(xcb_window_t window, std::int32_t width, std::int32_t height);

    xcb_damage_damage_t WatchDamage(xcb_window_t window);
    void StopDamage(xcb_damage_damage_t damage) { xcb_damage_destroy(m_c, damage); }

    // Clears the damage, so that the next drawing is reported; returns the request's
    // sequence number, which reports sent after it carry.
    std::uint32_t Clear(xcb_damage_damage_t damage);

    // Handles the events already received: true when one of them reports damage on
    // `damage` sent after the request numbered `since`.
    bool DamageSince(xcb_damage_damage_t damage, std::uint32_t since);

    // Waits until a report of damage on `damage` sent after the request numbered `since`
    // arrives, or until `deadlineNs`. Returns its arrival time.
    std::optional<std::int64_t> WaitDamage(xcb_damage_damage_t damage, std::uint32_t since,
                                           std::int64_t deadlineNs);

    void MovePointer(Point root);
    // Sends a button or key event and flushes it to the server at once.
    void Button(bool press);
    void Key(std::uint8_t keycode, bool press);
    void Focus(xcb_window_t window);
    void Sync() { tools::Sync(m_c); }

    std::uint8_t Keycode(std::uint32_t keysym);

private:
    bool IsDamageSince(const xcb_generic_event_t* event, xcb_damage_damage_t damage,
                       std::uint32_t since) const;

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_atomNetName = XCB_ATOM_NONE;
    xcb_atom_t m_atomUtf8 = XCB_ATOM_NONE;
    xcb_keycode_t m_minKeycode = 0;
    xcb_keycode_t m_maxKeycode = 0;
};

}  // namespace press_latency
