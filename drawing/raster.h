#pragma once
// Aliased rasterisation of the canvas primitives straight into a Bitmap, with the pixel rules
// the pet's drawing code expects from its canvas:
//  - a box (left, top, right, bottom) covers the columns left .. right - 1 and the rows
//    top .. bottom - 1; a pixel (x, y) is the unit square whose centre is (x + 0.5, y + 0.5);
//  - an ellipse is the set of pixels whose centres lie inside (or on) the ellipse inscribed in
//    the box; its outline is the one-pixel rim of that set;
//  - a pie is the part of that set whose pixels lie in the sector swept counter-clockwise on
//    screen from the ray toward the start point to the ray toward the end point, both rays
//    going out from the box's centre ((left + right) / 2, (top + bottom) / 2); a pixel is
//    placed at its own coordinates (x, y) for this, as the radii of a pie are drawn, so the
//    pixels on a ray belong to the pie; its outline is the one-pixel rim of the pie (arc and
//    both radii);
//  - a one-pixel line is the Bresenham line without its end pixel; a wide line lights the
//    pixels whose centres lie within half the pen width of the segment (round ends).
// Everything is clipped to the picture; coordinates may be anywhere in the int range.
#include <cstdint>

#include "base/bitmap.h"

namespace pumo::raster {

// How an ellipse or pie is painted: fill with the brush (unless clear), rim with the pen.
struct ShapePaint {
  Colour pen = clBlack;
  Colour brush = clWhite;
  bool brushClear = false;
};

void Ellipse(Bitmap& dst, int left, int top, int right, int bottom, const ShapePaint& paint);
void Pie(Bitmap& dst, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2,
         const ShapePaint& paint);
// A line from (x0, y0) to (x1, y1) with a pen of the given width (0 and 1 are one pixel).
void Line(Bitmap& dst, int x0, int y0, int x1, int y1, Colour colour, int width);
// Puts picture with its top-left at (x, y). A picture with alpha is blended by its alpha (0 =
// left out); otherwise, when transparent, every pixel of the colour of its bottom-left pixel is
// left out; otherwise it is copied.
void Draw(Bitmap& dst, int x, int y, const Bitmap& picture, bool transparent);

}  // namespace pumo::raster
