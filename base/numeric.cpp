// Out of line on purpose: every caller gets the one definition, so no inlined copy can round a
// value differently.
#include "base/numeric.h"

#include <limits>

namespace pumo {

int RoundNear(double x) { return TruncInt(x + 0.4999); }

int TruncInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

}  // namespace pumo
