#pragma once
// The game's own pictures, drawn in code: the eight foods, the hand that stands in for a
// missing camera, and the application icon. Drawn with antialiasing at any size, so a
// toolbar glyph is drawn at its own size rather than scaled down.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPointF>
#include <vector>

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
// The pet's coil alone at size x size, on a transparent background: IconShapes(size) painted
// with antialiasing.
QImage IconImage(int size);

// The icon is drawn in a square of kIconUnits x kIconUnits units, y pointing down.
constexpr double kIconUnits = 48;
// One shape of the icon: an ellipse (centre, radii along x and y) filled with a radial
// gradient that goes from `inner` at gradientCentre to `outer` at gradientRadius from it and
// stays `outer` beyond, outlined with a round-joined pen of `outlineWidth` units in `outline`
// unless the width is 0. Colours are not premultiplied.
struct IconEllipse {
  QPointF centre;
  double rx, ry;
  QPointF gradientCentre;
  double gradientRadius;
  QColor inner, outer;
  double outlineWidth;
  QColor outline;
};
// The icon's shapes back to front: the shadow, then the coil's discs. The outlines suit a
// picture of size x size pixels (they are thicker in units when the picture is small). The
// window's icon is painted from these, and the installed pictures and the scalable icon are
// written from them, so they always show the same pet.
std::vector<IconEllipse> IconShapes(int size);

// A picture for the core: alpha kept (as its mask) when keepAlpha, else dropped.
Bitmap BitmapFromImage(const QImage& image, bool keepAlpha);

}  // namespace pumo
