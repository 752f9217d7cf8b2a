#pragma once

namespace support {

// The offscreen platform has no stacking order and no keyboard grab, and warns each time
// a window is raised or a context menu grabs the keyboard; that is no news to a test.
// Everything else goes on to the handler that was there before. Installs once.
void QuietOffscreen();

}  // namespace support
