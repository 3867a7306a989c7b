#pragma once
// The About box's animated logo: "Advanced" typed letter by letter, then "P", "G", "S" flying
// in, thickening and flashing, then "+AR" fading in beside them. One frame every 50 ms.
#include "base/canvas.h"

namespace pumo {

constexpr int kAboutLogoWidth = 65, kAboutLogoHeight = 41;
// The face the logo letters are drawn in.
extern const char* const kAboutLogoFamily;

// What the "+AR" label beside the logo shows in a frame.
struct AboutPlusAR {
  bool visible = false;
  Colour colour = clBlack;
};

// Draws frame n (0, 1, 2, ...) on a 65x41 canvas whose background is the dialog's face colour.
AboutPlusAR DrawAboutLogo(Canvas& canvas, int n, Colour face);

}  // namespace pumo
