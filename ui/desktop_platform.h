#pragma once
// The game's platform on the desktop, assembled in one place: what the core gets to read the
// clock, draw, capture, listen, keep its diary and hand documents to the desktop. The program
// entry hands it to the main window; the window's tests start from a scripted platform instead.
#include <string>

#include "base/platform.h"

namespace pumo {

// DefaultPlatform's clock and generators with the desktop's devices: Qt's canvases, the
// GStreamer capture chain, PortAudio's microphone, the SQLite diary beside the pet and the
// desktop's document opener (xdg-open), and the core's texts looked up by TranslateWithQt.
Platform DesktopPlatform();

// A text the core marked (base/translate.h) in the player's language: looked up through the
// translators installed in the application (InstallLanguage), the source itself where none has
// it. The window's tests put it into their scripted platforms to see the core in English.
std::string TranslateWithQt(const char* context, const char* source);

}  // namespace pumo
