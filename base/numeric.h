#pragma once
// The numeric conventions every subsystem shares: how a double becomes an int, and π. They
// live below the pet, the analysis and the drawing alike, so all three round the same way.
// The conversions are inline: the life step and the per-pixel loops call them millions of
// times, and an add and a truncation round the same wherever they are compiled.
#include <limits>

namespace pumo {

constexpr double kPi = 3.14159265358979323846;

// Truncation toward zero that never overflows: NaN gives 0, values beyond the int range give
// its ends. Every conversion of a value read from the save file goes through it.
inline int TruncInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

// Add 0.4999 and truncate toward zero.
inline int RoundNear(double x) { return TruncInt(x + 0.4999); }

}  // namespace pumo
