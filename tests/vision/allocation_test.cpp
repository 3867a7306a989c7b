// A steady tick of the analysis, its views and the movement allocates no memory: every
// allocation of this test program is counted.
#include <gtest/gtest.h>

#include "tests/support/count_allocations.h"
#include "tests/vision/scene.h"
#include "vision/views.h"

namespace pumo::testing {
namespace {

TEST(AllocationTest, ASteadyTickAllocatesNothing) {
  Scene scene;
  Bitmap diffView(Scene::kWidth, Scene::kHeight), envView(Scene::kWidth, Scene::kHeight);
  Bitmap work(Scene::kWidth, Scene::kHeight);
  // The steps of a tick with the debug panel's preview on.
  auto tick = [&] {
    const MotionResult& found = scene.Analyze(work);
    RenderDiffView(scene.analyser.diffMap(), Scene::kWidth, Scene::kHeight, found.meanDiff,
                   diffView);
    RenderEnvView(scene.analyser.envMap(), Scene::kWidth, Scene::kHeight, envView);
    scene.Move();
  };
  const Bitmap room = Background(13);
  std::vector<Bitmap> frames;
  for (int t = 0; t < 40; ++t) frames.push_back(WithSquare(room, 20 + 6 * t, 100, 40));
  // The pet leaps in from below and moves about on the square's ground.
  for (int t = 0; t < 20; ++t) {
    work.pixels = frames[t].pixels;
    tick();
  }
  const long before = allocations;
  ASSERT_GT(before, 0);  // the counting works
  for (int t = 20; t < 40; ++t) {
    std::copy(frames[t].pixels.begin(), frames[t].pixels.end(), work.pixels.begin());
    tick();
  }
  EXPECT_EQ(allocations - before, 0);
}

}  // namespace
}  // namespace pumo::testing
