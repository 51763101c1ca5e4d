#pragma once

namespace zrv {

// Whether the environment names an X or Wayland display, where a window reaches a
// person.
bool displayNamed();

// Whether Qt can make windows: a display is named, or a Qt platform is chosen outright
// (offscreen too).
bool windowPlatformNamed();

// Has windows made offscreen where Qt would find no platform for them.
void useOffscreenWithoutDisplay();

} // namespace zrv
