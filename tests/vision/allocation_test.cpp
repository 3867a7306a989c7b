// A steady tick of the analysis and the movement allocates no memory: every allocation of
// this test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/vision/scene.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace pumo::testing {
namespace {

TEST(AllocationTest, ASteadyTickAllocatesNothing) {
  Scene scene;
  Game& g = scene.g();
  g.controls.preview = true;
  const Bitmap room = Background(13);
  std::vector<Bitmap> frames;
  for (int t = 0; t < 40; ++t) frames.push_back(WithSquare(room, 20 + 6 * t, 100, 40));
  // The pet leaps in from below and moves about on the square's ground.
  for (int t = 0; t < 20; ++t) {
    g.workBitmap.pixels = frames[t].pixels;
    g.AnalyzeMotion();
    g.MovePet();
  }
  const long before = allocations;
  ASSERT_GT(before, 0);  // the counting works
  for (int t = 20; t < 40; ++t) {
    std::copy(frames[t].pixels.begin(), frames[t].pixels.end(), g.workBitmap.pixels.begin());
    g.AnalyzeMotion();
    g.MovePet();
  }
  EXPECT_EQ(allocations - before, 0);
}

}  // namespace
}  // namespace pumo::testing
