// The pet's movement on envMap: standing, creeping, falling, jumps, rough touches, strokes
// and the leap back into the picture, on hand-made maps with scripted random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/vision/scene.h"

namespace pumo::testing {
namespace {

constexpr int kW = 320, kH = 240;

// rand() values that leave a resting pet alone: no creep onto equal ground (dx = dy = 0
// target the foot's own cell), and no spontaneous jump (r mod 100 = 1).
void ScriptQuietRest(TestPlatform& test, int ticks) {
  for (int t = 0; t < ticks; ++t) {
    test.randValues.push_back(2);  // dx = 0
    test.randValues.push_back(4);  // dy = 0
    test.randValues.push_back(1);  // no spontaneous jump
  }
}

TEST(MovementTest, StandsOn128AndFallsBelowIt) {
  for (int value : {127, 128, 129}) {
    SCOPED_TRACE(value);
    Scene scene;
    scene.FillEnv(100, 150, 140, 160, value);
    scene.PlacePet(120, 155);
    ScriptQuietRest(scene.test, 1);
    scene.test.randValues.push_back(5);  // the drift draw if it falls: no drift
    scene.Move();
    EXPECT_EQ(scene.body.motionState, value >= 128 ? BodyMotion::Resting : BodyMotion::Airborne);
  }
}

TEST(MovementTest, LandsOnlyOnMoreThan128) {
  for (int value : {128, 129}) {
    SCOPED_TRACE(value);
    Scene scene;
    Scene& g = scene;
    scene.FillEnv(0, 200, kW, 240, value);
    scene.PlacePet(120, 100);
    g.body.motionState = BodyMotion::Airborne;
    g.body.velocityY = 3;
    for (int t = 0; t < 40 && g.body.motionState == BodyMotion::Airborne; ++t) g.Move();
    if (value == 129) {
      EXPECT_EQ(g.body.motionState, BodyMotion::Resting);
      // It stops one row above the first solid row, at the pixel where it met it.
      EXPECT_EQ(scene.PetRow(), 199);
      EXPECT_EQ(g.body.velocityY, 0);
    } else {
      EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
      EXPECT_GT(g.body.y, 1.0);
    }
  }
}

TEST(MovementTest, AFallMovesOnePixelAtATimeAndSetsTheLandingSpring) {
  Scene scene;
  Scene& g = scene;
  scene.FillEnv(0, 107, kW, 108, 200);  // a one-pixel ledge
  scene.PlacePet(50, 100);
  g.body.motionState = BodyMotion::Airborne;
  g.body.velocityY = 12;  // twelve pixels this tick: the ledge lies within them
  g.body.velocityX = 6.0 / kW;
  g.Move();
  EXPECT_EQ(g.body.motionState, BodyMotion::Resting);
  EXPECT_EQ(scene.PetRow(), 106);
  // Six of the twelve steps were made before it landed, each with a twelfth of the move.
  EXPECT_NEAR(g.body.x * kW, 50.5 + 3.0, 1e-9);
  EXPECT_FLOAT_EQ(g.pet.figure.stretchSpeed, 12 * 0.03125f);
}

TEST(MovementTest, AFallingPetNearTheSideEdgesFallsThrough) {
  for (int column : {0, 3, 4, 315, 316, 319}) {
    SCOPED_TRACE(column);
    Scene scene;
    Scene& g = scene;
    scene.FillEnv(0, 150, kW, 240, 255);
    scene.PlacePet(column, 100);
    g.body.motionState = BodyMotion::Airborne;
    g.body.velocityY = 1;
    for (int t = 0; t < 40 && g.body.motionState == BodyMotion::Airborne && g.body.y < 1.0; ++t)
      g.Move();
    const bool inside = column >= 4 && column < kW - 4;
    EXPECT_EQ(g.body.motionState, inside ? BodyMotion::Resting : BodyMotion::Airborne);
  }
}

TEST(MovementTest, AnEmptyMapLetsThePetFallWithDriftAndWaitBelow) {
  Scene scene;
  Scene& g = scene;
  scene.PlacePet(160, 100);
  scene.test.randValues = {10};  // drift ((10 mod 11) - 5) * 0.2 = one pixel a tick to the right
  g.Move();
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
  EXPECT_DOUBLE_EQ(g.body.velocityX, 1.0 / kW);
  // Gravity: one pixel per tick per tick, until it is held at 1.3 below the picture.
  double lastY = g.body.y;
  int speed = g.body.velocityY;
  for (int t = 0; t < 30 && g.body.y != 1.3; ++t) {
    g.Move();
    if (g.body.y == 1.3) break;
    EXPECT_EQ(g.body.velocityY, speed + 1);
    speed = g.body.velocityY;
    EXPECT_GE(g.body.y, lastY);
    lastY = g.body.y;
  }
  EXPECT_EQ(g.body.y, 1.3);
  // It waits there: back to 1.3 every other tick while nothing is solid.
  for (int t = 0; t < 10; ++t) {
    g.Move();
    EXPECT_GE(g.body.y, 1.3);
    EXPECT_LE(g.body.y, 1.3 + 1.0 / kH + 1e-12);
  }
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
}

TEST(MovementTest, CreepsOnlyTowardHigherGround) {
  struct Case {
    int dxDraw, dyDraw, target;
    bool moves;
  };
  // dx = draw mod 5 - 2, dy = draw mod 5 - 4.
  for (const Case& c : {Case{4, 1, 201, true}, Case{4, 1, 200, false}, Case{0, 4, 250, true}}) {
    Scene scene;
    Scene& g = scene;
    scene.FillEnv(100, 140, 140, 160, 200);  // nothing 20 or 40 rows up
    const int dx = c.dxDraw % 5 - 2, dy = c.dyDraw % 5 - 4;
    scene.Env(120 + dx, 150 + dy) = c.target;
    scene.PlacePet(120, 150);
    const double x0 = g.body.x, y0 = g.body.y;
    scene.test.randValues = {c.dxDraw, c.dyDraw, 1};
    g.Move();
    EXPECT_EQ(g.body.motionState, c.moves ? BodyMotion::Creeping : BodyMotion::Resting);
    EXPECT_DOUBLE_EQ(g.body.x, c.moves ? x0 + static_cast<double>(dx) / kW : x0);
    EXPECT_DOUBLE_EQ(g.body.y, c.moves ? y0 + static_cast<double>(dy) / kH : y0);
  }
}

// A pet resting at (120, 150) on a plateau, with the region above it set to a value.
struct HandAbove : Scene {
  explicit HandAbove(int headValue, int bodyValue = 0) {
    FillEnv(0, 145, kW, 160, 200);
    Env(120, 110) = headValue;  // 40 rows above the foot
    Env(120, 130) = bodyValue;  // 20 rows above the foot
    PlacePet(120, 150);
  }
};

TEST(MovementTest, MotionOf39FortyRowsAboveIsARoughTouch) {
  for (int head : {38, 39}) {
    SCOPED_TRACE(head);
    HandAbove scene(head);
    Scene& g = scene;
    const float anger = g.pet.rec.anger;
    ScriptQuietRest(scene.test, 1);
    // Samples: the first lies below the pet (a hop of -3 - (2 mod 6) = -5), the second above.
    scene.test.randValues.insert(scene.test.randValues.end(), {50, 200, 2, 300, 100});
    g.Move();
    if (head == 39) {
      EXPECT_EQ(g.escapes, 1);
      EXPECT_NEAR(g.pet.rec.anger, anger + 0.05, 1e-6);
      // The sample above ends the search: up to row 100 at column 300.
      EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
      const int vy = static_cast<int>(-std::sqrt(2.0 * (150 - 100) + 9));
      EXPECT_EQ(g.body.velocityY, vy + 1);  // gravity of this tick already applied
      EXPECT_DOUBLE_EQ(g.body.velocityX, (300.0 / kW - 120.5 / kW) / (3 - vy));
      EXPECT_EQ(g.mover.lastHeadValue(), 0);
    } else {
      EXPECT_EQ(g.escapes, 0);
      EXPECT_EQ(g.body.motionState, BodyMotion::Resting);
      EXPECT_EQ(g.pet.rec.anger, anger);
    }
  }
}

TEST(MovementTest, ARoughTouchWithNothingAboveHopsToTheLastSampleBelow) {
  HandAbove scene(255);
  Scene& g = scene;
  ScriptQuietRest(scene.test, 1);
  std::vector<int> samples;
  for (int k = 0; k < 30; ++k) {
    samples.push_back(10 + k);   // tx
    samples.push_back(200 + k);  // ty: always below the pet's row
    samples.push_back(k);        // the hop's draw
  }
  scene.test.randValues.insert(scene.test.randValues.end(), samples.begin(), samples.end());
  g.Move();
  EXPECT_EQ(g.escapes, 1);
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
  // The 30th sample won: column 39, row 229, hop -3 - (29 mod 6) = -8.
  const int vy = -8;
  const int ticks = static_cast<int>(std::sqrt(64.0 + 2 * (229 - 150)) - vy);
  EXPECT_DOUBLE_EQ(g.body.velocityX, (39.0 / kW - 120.5 / kW) / ticks);
  EXPECT_EQ(g.body.velocityY, vy + 1);
}

TEST(MovementTest, AChangeOf3TwentyRowsAboveIsAStroke) {
  struct Case {
    int before, after, strength;  // strength 0: no stroke
  };
  for (const Case& c :
       {Case{10, 13, 2}, Case{10, 12, 0}, Case{13, 10, 2}, Case{0, 20, 11}, Case{30, 8, 12}}) {
    SCOPED_TRACE(c.after);
    HandAbove scene(0, c.before);
    Scene& g = scene;
    ScriptQuietRest(scene.test, 1);
    g.Move();  // the first rest tick records the value 20 rows up
    ASSERT_EQ(g.mover.lastHeadValue(), c.before);
    g.touches = 0;
    const double happiness = g.pet.rec.happiness;
    scene.Env(120, 130) = c.after;
    ScriptQuietRest(scene.test, 1);
    scene.test.randValues.push_back(1);  // the stroke's wave direction
    g.Move();
    EXPECT_EQ(g.touches, c.strength > 0 ? 1 : 0);
    EXPECT_NEAR(g.pet.rec.happiness, happiness + c.strength * 0.0001, 1e-7);
    EXPECT_EQ(g.mover.lastHeadValue(), c.after);
  }
}

TEST(MovementTest, NoTouchOrStrokeWhileAirborne) {
  HandAbove scene(255, 255);
  Scene& g = scene;
  g.body.motionState = BodyMotion::Airborne;
  g.body.velocityY = -5;
  g.Move();
  EXPECT_EQ(g.escapes, 0);
  EXPECT_EQ(g.touches, 0);
  EXPECT_EQ(g.mover.lastHeadValue(), 0);
}

TEST(MovementTest, FoodInHandMakesAHungryPetJumpToAnyMotion) {
  // 0.9f is stored as 0.89999998, below 0.9: still hungry.
  for (float fullness : {0.5f, 0.9f, 0.95f}) {
    SCOPED_TRACE(fullness);
    Scene scene;
    Scene& g = scene;
    scene.FillEnv(0, 150, kW, 160, 200);
    scene.Env(300, 20) = 1;  // a faint motion far above
    scene.PlacePet(120, 155);
    g.hand.heldFood = 3;
    g.pet.rec.fullness = fullness;
    // Creep draws, the spontaneous draw (not one in a hundred), then the samples.
    scene.test.randValues = {2, 4, 7, 300, 20};
    g.Move();
    if (fullness < 0.9) {
      EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
      EXPECT_LT(g.body.velocityY, 0);
      EXPECT_GT(g.body.velocityX, 0);
    } else {
      EXPECT_EQ(g.body.motionState,
                BodyMotion::Resting);  // only one tick in a hundred for a full pet
    }
  }
}

TEST(MovementTest, AFigureMotionHoldsBackTheSpontaneousJump) {
  Scene scene;
  Scene& g = scene;
  scene.FillEnv(0, 150, kW, 160, 200);
  scene.Env(300, 20) = 255;
  scene.PlacePet(120, 155);
  g.pet.figure.motion = 4;
  scene.test.randValues = {2, 4, 0, 300, 20};  // r mod 100 = 0
  g.Move();
  EXPECT_EQ(g.body.motionState, BodyMotion::Resting);
  g.pet.figure.motion = 0;
  scene.test.randValues = {2, 4, 0, 300, 20};
  g.Move();
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
}

// Puts the pet just below the re-entry line with no speed, runs a tick with r as the pick
// (unless r < 0), and returns the column the leap aims at.
double Reenter(Scene& scene, int r) {
  Scene& g = scene;
  g.body.x = 0.5;
  g.body.y = 1.31;
  g.body.motionState = BodyMotion::Airborne;
  g.body.velocityX = 0;
  g.body.velocityY = 0;
  if (r >= 0) scene.test.randValues = {r};
  g.Move();
  return (g.body.velocityX * (3 - g.body.velocityY) + g.body.x) * kW;
}

TEST(MovementTest, ReentryLeapsToTheHighestStrongPlace) {
  Scene scene;
  Scene& g = scene;
  scene.FillEnv(0, 160, kW, 180, 255);     // floor: (240 - 160) * 255 = 20400
  scene.Env(40, 10) = 153;                 // would score 35190, but 153 is too weak to count
  scene.FillEnv(190, 120, 211, 121, 200);  // (240 - 120) * 200 = 24000, a row of ties
  EXPECT_NEAR(Reenter(scene, 0), 190, 1e-9);
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);
  const int vy = static_cast<int>(-std::sqrt(2.0 * (312 - 120) + 9) - 1);
  EXPECT_EQ(g.body.velocityY, vy);
  EXPECT_FLOAT_EQ(g.pet.figure.stretchSpeed, static_cast<float>(vy * 0.02));
  // The leap carries it over the place and down onto it.
  for (int t = 0; t < 60 && g.body.motionState == BodyMotion::Airborne; ++t) g.Move();
  EXPECT_EQ(g.body.motionState, BodyMotion::Resting);
  EXPECT_EQ(scene.PetRow(), 119);
  EXPECT_GE(scene.PetColumn(), 190);
  EXPECT_LE(scene.PetColumn(), 210);
}

TEST(MovementTest, ReentryTiesAreTakenInIndexOrder) {
  Scene scene;
  scene.Env(300, 50) = 200;
  scene.Env(10, 51) = 200;  // one row lower: 189 * 200 is not a tie with 190 * 200
  scene.Env(20, 50) = 200;
  scene.Env(250, 50) = 200;
  scene.Env(5, 145) = 400;  // a stronger cell lower down: 95 * 400 ties with 190 * 200
  const int expected[] = {20, 250, 300, 5, 20};
  for (int r = 0; r < 5; ++r) EXPECT_NEAR(Reenter(scene, r), expected[r], 1e-9) << r;
}

TEST(MovementTest, ReentryTiesAreEquallyLikely) {
  Scene scene;
  for (int x = 0; x < kW; x += 40) scene.Env(x, 70) = 180;  // eight tied cells
  std::map<int, int> picks;
  for (int t = 0; t < 4000; ++t) ++picks[static_cast<int>(std::lround(Reenter(scene, -1)))];
  ASSERT_EQ(picks.size(), 8u);
  for (const auto& [x, n] : picks) {
    EXPECT_EQ(x % 40, 0);
    EXPECT_NEAR(n, 500, 90) << x;
  }
}

TEST(MovementTest, WithNothingStrongThePetWaitsBelow) {
  Scene scene;
  scene.FillEnv(0, 0, kW, kH, 153);
  Reenter(scene, -1);
  EXPECT_EQ(scene.body.y, 1.3);
  EXPECT_EQ(scene.body.velocityY, 0);
}

TEST(MovementTest, TheColumnIsHeldInsideThePicture) {
  Scene scene;
  Scene& g = scene;
  g.body.x = -0.2;
  g.body.y = 0.5;
  scene.test.randValues = {5};
  g.Move();
  EXPECT_GE(g.body.x, 0);
  g.body.x = 1.5;
  g.body.motionState = BodyMotion::Resting;
  scene.test.randValues = {5};
  g.Move();
  EXPECT_LE(g.body.x, 1.0);
  EXPECT_GE(g.body.x, 319.0 / kW);
}

}  // namespace
}  // namespace pumo::testing
