#pragma once

// Keeps each of the game's top-level windows where the game wants its frame and at its
// fixed size, whatever the window manager does with the requests: some take a
// position for the client area instead of the frame, some publish no frame extents,
// some let a window be stretched, maximised or made full screen. The work is done in
// parts by job: frame_placer (placing and correcting the frame), fixed_size,
// wayland_decoration (Qt's own Wayland title-bar buttons), xwayland_remake (weston's
// Xwayland manager), over the X11 requests of x11.h and the arithmetic of placement.h.

class QWidget;
class QMessageBox;

namespace platform::detail {

// Before a form's window is shown: its frame centred at the first showing, and where
// the player left it at every later one, inside the screen's available area. After the
// showing, the frame is checked once the window manager has framed it and moved back
// where it belongs if the manager put it elsewhere.
void PlaceBeforeShow(QWidget& window, bool first);
void PlaceAfterShow(QWidget& window);
// A window shown already: moved back inside the available area if it strayed.
void KeepInside(QWidget& window);
// Before a form's window is hidden: where its frame is now, for the next showing.
void RememberPlace(QWidget& window);
// Before a form's window is hidden: a window the player rolled up into its title bar is
// unrolled, so that no window manager leaves the title bar on screen.
void Unroll(QWidget& window);

// On X11 a tool window with no owner is made to belong to the toolkit's hidden leader
// window, which some window managers place and focus as they would a window that is not
// there: this one is shown to them as a top-level window of its own.
void ShowAsTopLevel(QWidget& window);

// Gives the window its fixed size back whenever a window manager changes it.
void KeepFixedSize(QWidget& window);

// A message box that reports on the game window the player is looking at: it belongs
// to that window (it stays above it and gets the focus with it) and opens beside it,
// covering nothing of it, inside the available area.
void PlaceBox(QMessageBox& box);

}  // namespace platform::detail
