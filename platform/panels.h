#pragma once

// Shared between the platform's own sources; never included by the game.

class QWidget;

namespace platform::detail {

// Asks every taskbar and pager to leave the window out, each time it is shown. Only X11
// has the request; elsewhere nothing happens.
void KeepOffPanels(QWidget& window);

}  // namespace platform::detail
