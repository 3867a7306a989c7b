#include "drawing/canvas.h"
#include "pet/pumo.h"

namespace pumo {

void TPumo::DrawMarks(Canvas&, int, int) {}

}  // namespace pumo
