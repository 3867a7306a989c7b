#pragma once
// The numeric conventions every subsystem shares: how a double becomes an int, and π. They
// live below the pet, the analysis and the drawing alike, so all three round the same way.

namespace pumo {

constexpr double kPi = 3.14159265358979323846;

// Add 0.4999 and truncate toward zero.
int RoundNear(double x);
// Truncation toward zero that never overflows: NaN gives 0, values beyond the int range give
// its ends. Every conversion of a value read from the save file goes through it.
int TruncInt(double x);

}  // namespace pumo
