// The analysis and the movement, tick after tick, on synthetic camera frames: the pet rides on
// motion, falls when it stops and comes back when it starts again.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vision/scene.h"

namespace pumo::testing {
namespace {

// A square swinging left and right across the rows 100 .. 139 of the frame.
Bitmap Swinging(const Bitmap& room, int t) {
  const int phase = t % 40;
  const int x = 80 + 4 * (phase < 20 ? phase : 40 - phase);
  return WithSquare(room, x, 100, 40);
}

// The room as a camera sees it: the same picture with a little sensor noise in every frame.
Bitmap Noisy(const Bitmap& room, unsigned seed) {
  Bitmap b = room;
  unsigned s = seed * 2654435761u + 1;
  for (auto& p : b.pixels) {
    s = s * 1103515245u + 12345u;
    const int d = static_cast<int>((s >> 16) % 5) - 2;
    const Colour c = ColourOfPixel(p);
    auto ch = [d](int v) { return v + d < 0 ? 0 : v + d > 255 ? 255 : v + d; };
    p = PixelOf(MakeColour(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c))));
  }
  return b;
}

// Whether the pet stands on the ground a square swinging through rows 100 .. 139 makes.
bool StandsOnTheSquare(Scene& g) {
  const int row = static_cast<int>(240 * g.body.y);
  return g.body.motionState != BodyMotion::Airborne && row >= 90 && row < 140;
}

bool WaitsBelow(Scene& g) { return g.body.motionState == BodyMotion::Airborne && g.body.y >= 1.3; }

TEST(ScenarioTest, ThePetRidesOnMotionFallsWhenItStopsAndComesBack) {
  Scene scene;
  Scene& g = scene;
  const Bitmap room = Background(11);
  std::vector<Bitmap> still;
  for (unsigned k = 0; k < 16; ++k) still.push_back(Noisy(room, k));
  // The analysis and the movement of a tick, on the frame as the working image.
  auto tick = [&](const Bitmap& frame) {
    g.Analyze(frame);
    g.Move();
  };

  // The program starts with the pet below the picture; nothing moves, so it waits there.
  for (int k = 0; k < 60; ++k) tick(still[k % 16]);
  EXPECT_TRUE(WaitsBelow(g));

  // A hand swings through the picture: the pet leaps onto it and rides on it.
  int riding = 0;
  for (int k = 0; k < 120; ++k) {
    tick(Swinging(still[k % 16], k));
    riding += StandsOnTheSquare(g);
  }
  EXPECT_GT(riding, 30);

  // The hand is gone. The ground stays while the noise level, raised by the motion, still
  // counts the camera's own noise as stillness; as it settles the ground dissolves and the
  // pet falls out of the picture and waits below.
  int below = 0;
  for (int k = 0; k < 4000 && below < 50; ++k) {
    tick(still[k % 16]);
    below = WaitsBelow(g) ? below + 1 : 0;
  }
  EXPECT_EQ(below, 50);

  // The hand comes back and the pet leaps up onto it again.
  riding = 0;
  for (int k = 0; k < 120; ++k) {
    tick(Swinging(still[k % 16], k));
    riding += StandsOnTheSquare(g);
  }
  EXPECT_GT(riding, 30);
}

}  // namespace
}  // namespace pumo::testing
