#pragma once
// Counts every allocation of the test program that includes this header, for tests that show a
// steady path allocates nothing. It replaces the global operator new and delete, so exactly one
// source file of a program may include it.
#include <atomic>
#include <cstdlib>
#include <new>

namespace pumo::testing {
inline std::atomic<long> allocations{0};
}  // namespace pumo::testing

void* operator new(std::size_t size) {
  ++pumo::testing::allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
