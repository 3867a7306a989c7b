// The pet's coil figure on a canvas: each disc of the frame last stepped as a lit upper sector
// and a slightly darker lower one.
#include "drawing/figure.h"

#include <cmath>

#include "base/canvas.h"
#include "base/numeric.h"
#include "pet/animation.h"
#include "pet/pet.h"

namespace pumo {

void DrawFigure(const Pet& pet, Canvas& canvas, int height) {
  const FigureState& fig = pet.figure;
  const double s = height * (1.0 / 240);
  auto px = [s](double v) { return RoundNear(v * s); };
  for (int i = 0; i < fig.discCount; ++i) {
    const FigureDisc& d = fig.discs[static_cast<std::size_t>(i)];
    const double cx = fig.screenX + static_cast<double>(d.offsetX);
    const double cy = fig.screenY + static_cast<double>(d.offsetY) + d.depth;
    const double B = d.diameter, alpha = d.splitAngle;
    const int left = px(cx - B / 2 - 1), top = px(cy - B / 2 - 1);
    const int right = px(cx + B / 2), bottom = px(cy + B / 2);
    const int ax = px(cx - B * std::cos(alpha) - 1), ay = px(cy + B * std::sin(alpha));
    const int wx = px(cx - B), wy = px(cy);
    canvas.SetPen(d.colour, 1);
    canvas.SetBrush(d.colour);
    canvas.Pie(left, top, right, bottom, ax, ay, wx, wy);
    const Colour dark = ContrastColour(d.colour, 0.97f, 1);
    canvas.SetPen(dark, 1);
    canvas.SetBrush(dark);
    canvas.Pie(left, top, right, bottom, wx, wy, ax, ay);
  }
}

}  // namespace pumo
