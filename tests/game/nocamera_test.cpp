// Without a camera the tick lays a floor strip and a square around the mouse into the ground:
// the pet stands on the floor, and the mouse lifts, carries, strokes and startles it.
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace pumo::testing {
namespace {

// A game without frames whose pet has come down onto the floor strip (rows 160 .. 179).
// Its rand() never gives a multiple of 100, so the pet takes no spontaneous hop (one tick in a
// hundred) that would carry it off in the middle of a test.
struct OnTheFloor : GameFixture {
  OnTheFloor() {
    StartGame();
    tp.platform.rand = [this] {
      const int r = lcg_.Next();
      return r % 100 == 0 ? r + 1 : r;
    };
    for (int t = 0; t < 200 && !Standing(); ++t) g().Tick();
    EXPECT_TRUE(Standing());
  }
  Game& g() { return game(); }
  bool Standing() {
    return g().body.motionState != BodyMotion::Airborne && PetRow() >= 160 && PetRow() < 180;
  }
  int PetColumn() { return static_cast<int>(320 * g().body.x); }
  int PetRow() { return static_cast<int>(240 * g().body.y); }
  // Puts the centre of the mouse's square (20 x 20 pixels: rows y - 10 .. y + 9) at (x, y).
  void Hand(int x, int y) {
    g().hand.x = x;
    g().hand.y = y;
  }

 private:
  struct {
    unsigned state = 4711;
    int Next() {
      state = state * 214013u + 2531011u;
      return static_cast<int>((state >> 16) & 0x7FFF);
    }
  } lcg_;
};

TEST(NoCameraTest, ThePetComesDownOntoTheFloorStrip) {
  OnTheFloor scene;
  Game& g = scene.g();
  ASSERT_TRUE(g.view.noCamera);
  for (int t = 0; t < 100; ++t) {
    g.Tick();
    ASSERT_TRUE(scene.Standing());
  }
  EXPECT_EQ(g.touchCounts().escapes, 0);
}

TEST(NoCameraTest, TheMouseLiftsAndCarriesThePet) {
  OnTheFloor scene;
  Game& g = scene.g();
  const int x = scene.PetColumn();
  // The square slides under the pet's foot and rises half a pixel a tick.
  int y = scene.PetRow() + 5;
  for (int t = 0; t < 200; ++t) {
    if (t % 2 == 0) --y;
    scene.Hand(x, y);
    g.Tick();
  }
  EXPECT_NE(g.body.motionState, BodyMotion::Airborne);
  EXPECT_LT(scene.PetRow(), 100);
  EXPECT_GE(scene.PetRow(), y - 10);
  EXPECT_LT(scene.PetRow(), y + 10);
  EXPECT_GE(scene.PetColumn(), x - 10);
  EXPECT_LT(scene.PetColumn(), x + 10);
  EXPECT_EQ(g.touchCounts().escapes, 0);
}

TEST(NoCameraTest, AMouseFortyRowsAboveStartlesThePet) {
  OnTheFloor scene;
  Game& g = scene.g();
  const int px = scene.PetColumn(), py = scene.PetRow();
  const float anger = g.pet.rec.anger;
  scene.Hand(px, py - 35);  // rows py - 45 .. py - 26: over the head, not the body
  g.Tick();
  EXPECT_EQ(g.touchCounts().escapes, 1);
  EXPECT_GT(g.pet.rec.anger, anger);
  EXPECT_EQ(g.body.motionState, BodyMotion::Airborne);  // it jumps away
}

TEST(NoCameraTest, AMouseJustAboveStrokesThePet) {
  OnTheFloor scene;
  Game& g = scene.g();
  const int px = scene.PetColumn(), py = scene.PetRow();
  const double loneliness = 0.5;
  g.pet.rec.loneliness = static_cast<float>(loneliness);
  scene.Hand(px, py - 15);  // rows py - 25 .. py - 6: over the body, not the head
  for (int t = 0; t < 5; ++t) g.Tick();
  EXPECT_GE(g.touchCounts().touches, 3);  // the square's values change from tick to tick
  EXPECT_EQ(g.touchCounts().escapes, 0);
  EXPECT_LT(g.pet.rec.loneliness, loneliness * 0.9 * 0.9);
}

}  // namespace
}  // namespace pumo::testing
