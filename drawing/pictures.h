#pragma once
// The game's own pictures, drawn in code: the eight foods, the hand that stands in for a
// missing camera, and the application icon. Drawn with antialiasing at any size, so a
// toolbar glyph is drawn at its own size rather than scaled down.
#include <QIcon>
#include <QImage>

#include "base/bitmap.h"

namespace pumo {

constexpr int kFoodCount = 8;
constexpr int kFoodSize = 48;  // the image list's pictures
constexpr int kHandSize = 32;

// Food i (0..7, the food index: rice, noodles, meat, fish, vegetable, fruit, sweet, milk) at
// size x size pixels, with its mask as the alpha channel (ARGB32, not premultiplied).
QImage FoodImage(int index, int size = kFoodSize);
// The 32x32 hand seen from above with bent fingers, skin-coloured with a black outline, on
// white; white is its transparent colour (RGB32; no other pixel is pure white).
QImage HandImage();
// The coil pet at the usual icon sizes.
QIcon ApplicationIcon();
// The pet's coil alone at size x size, on a transparent background.
QImage IconImage(int size);

// A picture for the core: alpha kept (as its mask) when keepAlpha, else dropped.
Bitmap BitmapFromImage(const QImage& image, bool keepAlpha);

}  // namespace pumo
