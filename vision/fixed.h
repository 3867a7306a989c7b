#pragma once
// Integer helpers of the per-pixel passes. The 32-bit operations wrap like the machine's
// registers instead of overflowing into undefined behaviour; values in the normal range are
// unaffected.
#include <cmath>
#include <cstdint>

// Loops worth compiling twice: for the baseline instruction set and for AVX2, chosen once at
// load time by the processor the game runs on. Not under the sanitizers: their instrumented
// resolvers would run before the sanitizer's run time is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define PUMO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PUMO_VECTOR_CLONES
#endif

namespace pumo {

inline int Mul32(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline int Add32(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline int Sub32(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// trunc(sqrt(v)) for v in 0 .. 2^31 - 1. The single-precision root is within one of the
// integer root (the square root halves the rounding of v), and comparing squares corrects it;
// unlike a double-precision root this runs eight values to a vector instruction. No root
// exceeds 46340, so no square below leaves the int range.
inline int IntegerSquareRoot(int v) {
  int r = static_cast<int>(std::sqrt(static_cast<float>(v)));
  r = r < 46340 ? r : 46340;
  r -= r * r > v ? 1 : 0;
  r += 2 * r + 1 <= v - r * r ? 1 : 0;
  return r;
}

}  // namespace pumo
