#pragma once
// The game's platform on the desktop, assembled in one place: what the core gets to read the
// clock, draw, capture, listen, keep its diary and hand documents to the desktop. The program
// entry hands it to the main window; the window's tests start from a scripted platform instead.
#include "base/platform.h"

namespace pumo {

// DefaultPlatform's clock and generators with the desktop's devices: Qt's canvases, the
// GStreamer capture chain, PortAudio's microphone, the SQLite diary beside the pet and the
// desktop's document opener (xdg-open).
Platform DesktopPlatform();

}  // namespace pumo
