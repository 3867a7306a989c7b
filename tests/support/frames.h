#pragma once
// Small synthetic camera frames for the analysis, the movement and the tick.
#include "base/bitmap.h"

namespace pumo::testing {

// A still background with texture (a fixed pattern), as a camera would see a room.
inline Bitmap Background(unsigned seed = 1) {
  Bitmap b(320, 240);
  unsigned s = seed;
  for (auto& p : b.pixels) {
    s = s * 1103515245u + 12345u;
    const int v = 40 + static_cast<int>((s >> 16) % 161);
    p = PixelOf(MakeColour(v, (v * 3) / 4, v / 2));
  }
  return b;
}

// The same picture with every channel moved by delta (clamped), as a change of light.
inline Bitmap Brighter(const Bitmap& picture, int delta) {
  Bitmap b = picture;
  for (auto& p : b.pixels) {
    const Colour c = ColourOfPixel(p);
    auto ch = [delta](int v) { return v + delta < 0 ? 0 : v + delta > 255 ? 255 : v + delta; };
    p = PixelOf(MakeColour(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c))));
  }
  return b;
}

// The picture with a bright square of the given size whose top-left is (x, y).
inline Bitmap WithSquare(const Bitmap& picture, int x, int y, int size) {
  Bitmap b = picture;
  b.FillRect(x, y, x + size, y + size, MakeColour(230, 190, 160));
  return b;
}

}  // namespace pumo::testing
