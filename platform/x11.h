#pragma once

// The X11 requests that the toolkit has no call for, in libxcb, the library its own X11
// plugin speaks: one place for the atoms, the window properties and the messages to the
// window manager that placing and marking the game's windows need.

#include <QRect>

#include <xcb/xcb.h>

#include <initializer_list>
#include <optional>

namespace platform::x11 {

// The toolkit's connection to the X server, or null where it speaks to none (Wayland,
// the tests' offscreen platform).
xcb_connection_t* Connection();

// An X server that a Wayland compositor runs for its X clients: Xwayland.
bool OnXwayland();

xcb_atom_t Atom(xcb_connection_t* c, const char* name);

// Whether the window manager says the window has the _NET_WM_STATE state named.
bool HoldsState(xcb_connection_t* c, xcb_window_t window, const char* name);
// Asks the window manager to take the named _NET_WM_STATE states off the window, those
// of them it holds.
void TakeBackStates(xcb_connection_t* c, xcb_window_t window,
                    std::initializer_list<const char*> names);
// Writes the named states into _NET_WM_STATE of a window not mapped yet, where the
// manager reads them as it maps it.
void AddStatesBeforeMapping(xcb_connection_t* c, xcb_window_t window,
                            std::initializer_list<const char*> names);

// What the X server says of a window, in device pixels: its client area, its frame, and
// whether a window manager has taken it on (the manager sets WM_STATE when it does).
struct FrameMeasure {
    QRect client;
    QRect frame;
    bool managed = false;
};
// The frame is the client area grown by _NET_FRAME_EXTENTS where the window manager
// publishes them; else the outermost window that holds the client below the root (i3
// publishes none), which is the frame the manager drew.
std::optional<FrameMeasure> MeasureFrame(xcb_connection_t* c, xcb_window_t client);

}  // namespace platform::x11
