#pragma once
// The look the game's fixed-size dialogs were laid out for, in one place so that they never
// drift apart: a title and close box only, on top of the main window, and an 11-pixel Tahoma
// or the nearest face of similar width a Linux desktop has.
#include <QDialog>
#include <QFont>

namespace pumo {

// The game's dialog font at a pixel size: Tahoma or the nearest face of similar width.
QFont DesignedFont(int pixelSize = 11);

// Sets the window flags and the font; each dialog then squeezes what is still too wide.
void UseDesignedLook(QDialog& dialog);

// One step down the ladder of a text too wide for its room: one percent narrower, down to 85 %
// (a substitute face squeezed further starts to look like another face), then one pixel
// smaller, down to 6 pixels. False, with the font unchanged, when it is as small as is still
// readable.
bool NarrowOrShrink(QFont& font);

}  // namespace pumo
