#pragma once
// The pet's values are 32-bit floats: every formula runs in double precision and its result is
// rounded to float when it is stored, so a value read back is exactly what the file holds.
#include "base/numeric.h"

namespace pumo {

inline void Set(float& field, double value) { field = static_cast<float>(value); }
inline void Add(float& field, double amount) {
  field = static_cast<float>(static_cast<double>(field) + amount);
}

}  // namespace pumo
