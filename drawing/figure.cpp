#include "drawing/canvas.h"
#include "pet/pumo.h"

namespace pumo {

void TPumo::DrawFigure(Canvas&, int, int) {}

}  // namespace pumo
