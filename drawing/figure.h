#pragma once
// The coil figure of the pet: a stack of round discs winding up around a vertical axis.
#include "base/bitmap.h"

namespace pumo {

class Canvas;
class TPumo;

// Draws the pet's figure for one frame at its place (screenX, screenY, in working-image units
// scaled to a view `height` pixels high) and advances its animation by one frame: the spin, the
// stretch spring, the size, the twist, the hop's landing and the motion schedule, which may
// start a motion with draws from the pet's platform. `width` is unused; the figure scales with
// the height alone.
void DrawFigure(TPumo& pet, Canvas& canvas, int width, int height);

// One disc of the coil in the frame being drawn (working-image units).
struct FigureDisc {
  float offsetX;     // from screenX
  float offsetY;     // from screenY, negative = up
  float depth;       // added to the vertical position, positive = nearer the viewer
  float diameter;
  Colour colour;     // the upper, lit sector
  float splitAngle;  // direction of the boundary between the lit and the dark sector
};

// Far more discs than any pet in its ranges has (at most 126): a damaged record (weight,
// health or stretch not a number, infinite or huge) cannot make the figure allocate or draw
// an absurd number of discs.
constexpr int kMaxFigureDiscs = 256;

// The proportions of the figure as they stand, before a frame is drawn.
struct FigureProportions {
  double R = 0;       // disc diameter at the bottom
  double R2 = 0;      // coil radius
  double Rz = 0;      // depth radius
  double turns = 0;   // turns of the coil
  int P = 0;          // discs per turn
  double length = 0;  // part of the coil drawn, from how full the pet looks
  double T = 0;       // discs of the whole coil
  int N = 0;          // discs drawn
  double tip = 0;     // size of the last disc drawn, as a part of its full size
};
FigureProportions FigureProportionsOf(const TPumo& pet);

// Each channel c becomes round((1 - contrast) * 128 + c * gain * contrast), within 0..255.
Colour ContrastColour(Colour colour, float gain, float contrast);

}  // namespace pumo
