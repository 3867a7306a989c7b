// The signs around the figure: anger mark, tears, gloom lines, note, flies and smell wisps.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/marks.h"
#include "pet/animation.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/recording_canvas.h"

namespace pumo {
namespace {

using testing::NewPet;

// A pet at (160, 200) with no flies, no smell and a neutral mood, so that each test sees only
// the sign it looks at.
struct Quiet : NewPet {
  Quiet() {
    pet->figure.screenX = 160;
    pet->figure.screenY = 200;
    pet->rec.flyCount = 0;
    pet->rec.smell = 0;
    pet->rec.anger = 0;
    pet->rec.happiness = 0.5f;
  }
  // One step of the signs, then their drawing.
  RecordingCanvas Draw(int height = 240) {
    RecordingCanvas canvas;
    StepMarks(*pet);
    DrawMarks(*pet, canvas, height * 4 / 3, height);
    return canvas;
  }
};

std::vector<int> Args(std::initializer_list<int> a) { return a; }

TEST(Marks, MarkPlaceMovesEveryTwoSeconds) {
  Quiet q;
  q.tp.milliseconds = 4100;
  q.tp.randomValues = {7, 3};
  q.Draw();
  EXPECT_EQ(q->marks.angerMarkX, 167);
  EXPECT_EQ(q->marks.angerMarkY, 200 - 25 - 3);
  EXPECT_EQ(q->marks.angerMarkSlot, 2);
  // Within the same slot it stays, even when the pet moves.
  q->figure.screenX = 10;
  q.tp.milliseconds = 5999;
  q.Draw();
  EXPECT_EQ(q->marks.angerMarkX, 167);
}

TEST(Marks, AngerMarkAboveHalf) {
  Quiet q;
  q->rec.anger = 0.5f;
  q.tp.milliseconds = 2000;
  EXPECT_TRUE(q.Draw().Drawn().empty());

  q->rec.anger = 0.51f;
  q.tp.milliseconds = 2100;  // first half of the second: size 8
  auto canvas = q.Draw();
  const auto drawn = canvas.Drawn();
  ASSERT_EQ(drawn.size(), 12u);
  EXPECT_EQ(drawn[1].penWidth, 2);
  EXPECT_EQ(drawn[1].penColour, clBlack);
  const int mx = q->marks.angerMarkX, my = q->marks.angerMarkY;
  const int f = 8, w = 2;
  const int expected[4][6] = {
      {mx - w, my - f, mx - w, my - w, mx - f, my - w},
      {mx + w, my + f, mx + w, my + w, mx + f, my + w},
      {mx - w, my + f, mx - w, my + w, mx - f, my + w},
      {mx + w, my - f, mx + w, my - w, mx + f, my - w},
  };
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(drawn[3 * k].op, "MoveTo");
    EXPECT_EQ(drawn[3 * k].args, Args({expected[k][0], expected[k][1]}));
    EXPECT_EQ(drawn[3 * k + 1].args, Args({expected[k][2], expected[k][3]}));
    EXPECT_EQ(drawn[3 * k + 2].args, Args({expected[k][4], expected[k][5]}));
  }
  // Second half: size 10, still w = 2.
  q.tp.milliseconds = 2600;
  const auto big = q.Draw().Drawn();
  EXPECT_EQ(big[0].args, Args({mx - 2, my - 10}));
  EXPECT_EQ(big[1].penWidth, 2);
}

TEST(Marks, AngerMarkScalesPointsButNotThePen) {
  Quiet q;
  q->rec.anger = 1;
  q.tp.milliseconds = 2000;
  q.tp.randomValues = {10, 10};
  const auto drawn = q.Draw(480).Drawn();
  // f = 15, w = 3; mark at (170, 165), on a picture twice the size.
  EXPECT_EQ(drawn[0].args, Args({2 * (170 - 3), 2 * (165 - 15)}));
  EXPECT_EQ(drawn[1].penWidth, 3);
}

TEST(Marks, HappinessChoosesTheSign) {
  struct Case {
    float happiness;
    const char* sign;
  } cases[] = {{0, "tears"}, {0.19f, "tears"}, {0.2f, "gloom"}, {0.39f, "gloom"},
               {0.4f, ""},   {0.79f, ""},      {0.8f, "note"},  {1, "note"}};
  for (const Case& c : cases) {
    Quiet q;
    q->rec.happiness = c.happiness;
    q.tp.milliseconds = 3000;
    const auto canvas = q.Draw();
    std::string sign;
    if (!canvas.Named("Ellipse").empty()) sign += "tears";
    if (!canvas.Named("LineTo").empty()) sign += "gloom";
    if (!canvas.Named("TextOut").empty()) sign += "note";
    EXPECT_EQ(sign, c.sign) << c.happiness;
  }
}

TEST(Marks, TearsFallFromTheTopLeftThenAreThrownFromThePet) {
  Quiet q;
  q->rec.happiness = 0.1f;
  q.tp.milliseconds = 0;  // slot 0: the mark place stays, no random drawn for it
  auto first = q.Draw();
  const auto drops = first.Named("Ellipse");
  ASSERT_EQ(drops.size(), 10u);
  EXPECT_EQ(drops[0].brushColour, clAqua);
  EXPECT_EQ(drops[0].penColour, clAqua);
  EXPECT_EQ(drops[0].penWidth, 1);
  // From (0, 0): y = 1, size 0.1.
  EXPECT_EQ(drops[0].args, Args({0, 1, 0, 1}));

  // A drop that falls below the picture is thrown anew from the pet.
  q->marks.tears[0] = {50, 240, 3, 0, 2};
  q->marks.tears[7] = {50, 240, 3, 0, 2};
  for (int k = 1; k < 10; ++k)
    if (k != 7) q->marks.tears[k] = {0, 0, 0, 0, 0};
  q.tp.randomValues = {10, 20, 50, 5, 30, 40, 100, 15};
  const auto again = q.Draw().Named("Ellipse");
  const Tear& left = q->marks.tears[0];
  EXPECT_FLOAT_EQ(left.y, 190);
  EXPECT_FLOAT_EQ(left.vy, -9);
  EXPECT_FLOAT_EQ(left.vx, -4);  // drops 0..4 fly off to the left
  EXPECT_FLOAT_EQ(left.x, 155);
  EXPECT_FLOAT_EQ(left.size, 1);
  EXPECT_EQ(again[0].args, Args({154, 189, 156, 191}));
  const Tear& right = q->marks.tears[7];
  EXPECT_FLOAT_EQ(right.y, 170);
  EXPECT_FLOAT_EQ(right.vy, -10);
  EXPECT_FLOAT_EQ(right.vx, 6);  // 5..9 to the right
  EXPECT_FLOAT_EQ(right.x, 175);

  // On a picture twice the size the drops are at twice the coordinates.
  const auto big = q.Draw(480).Named("Ellipse");
  const Tear& moved = q->marks.tears[0];
  EXPECT_EQ(big[0].args[0], RoundNear((moved.x - moved.size) * 2.0));
  EXPECT_EQ(big[0].args[3], RoundNear((moved.y + moved.size) * 2.0));
}

TEST(Marks, GloomLinesHangInDisplayPixels) {
  for (int height : {240, 480}) {
    Quiet q;
    q->rec.happiness = 0.3f;
    q.tp.milliseconds = 0;
    q->marks.angerMarkX = 170;
    q->marks.angerMarkY = 160;
    const int width = height * 4 / 3;
    const auto canvas = q.Draw(height);
    const auto moves = canvas.Named("MoveTo");
    const auto lines = canvas.Named("LineTo");
    ASSERT_EQ(lines.size(), 26u);
    for (int j = 0; j < 26; ++j) {
      const int x = width / 36 + width / 24 * j;
      EXPECT_EQ(moves[j].args, Args({x, 0}));
      const int end =
          RoundNear(std::sin(2 * 3.141592653589793 * j * 160 / height + 170) * 10) + height / 2;
      EXPECT_EQ(lines[j].args, Args({x, end}));
      EXPECT_EQ(lines[j].penWidth, 2);
      EXPECT_EQ(lines[j].penColour, clBlack);
    }
  }
}

TEST(Marks, NoteClimbsBobsAndGrows) {
  Quiet q;
  q->rec.happiness = 0.8f;
  q.tp.milliseconds = 2450;  // slot 1, 450 ms into it
  q.tp.randomValues = {10, 5};
  const auto canvas = q.Draw(480);
  const auto texts = canvas.Named("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "♪");
  EXPECT_TRUE(texts[0].brushClear);
  EXPECT_EQ(texts[0].colour, clBlack);
  // (0.8 - 0.2) * 26 + 3 * 2 = 21.6
  EXPECT_EQ(texts[0].width, 22);
  const int swing = RoundNear(std::sin(2450 / 230.0) * 15);
  EXPECT_EQ(texts[0].args, Args({(170 + 4) * 2, (170 - 4 + swing) * 2}));
}

TEST(Marks, FliesSteerAroundTheirAim) {
  Quiet q;
  q->rec.flyCount = 1;
  q->marks.flies[0] = {0, 0, 0, 0, 100, -100};
  q.tp.milliseconds = 0;
  q.tp.randomValues = {1};  // no new aim
  const auto canvas = q.Draw(480);
  EXPECT_FLOAT_EQ(q->marks.flies[0].vx, 1);
  EXPECT_FLOAT_EQ(q->marks.flies[0].vy, -1);
  const auto drawn = canvas.Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  // (1, -1) at twice the size; RoundNear takes -2 to -1.
  EXPECT_EQ(drawn[0].args, Args({2, -1}));
  EXPECT_EQ(drawn[1].args, Args({3, -1}));  // a dot one pixel long
  EXPECT_EQ(drawn[1].penWidth, 2);

  // Now and then a new aim in a square around the pet, mostly above it.
  q.tp.randomValues = {0, 99, 0};
  q.Draw();
  EXPECT_FLOAT_EQ(q->marks.flies[0].targetX, 160 - 50 + 99);
  EXPECT_FLOAT_EQ(q->marks.flies[0].targetY, 200 - 75);
}

// Values found by a search where rounding the intermediate to single precision changes the
// last bit of the stored speed: 20 - 0.02f in single precision is 19.98 rounded, and the stored
// speed would come out as 1.01899993f instead of 1.01900005f.
TEST(Marks, FlySteeringWidensTheSpeedBeforeTheArithmetic) {
  Quiet q;
  q->rec.flyCount = 1;
  q->marks.flies[0] = {0, 0, 0.02f, -0.02f, 100, -100};  // pulled right and up
  q.tp.milliseconds = 0;
  q.tp.randomValues = {1};  // no new aim
  q.Draw();
  EXPECT_EQ(q->marks.flies[0].vx, 1.01900005f);
  EXPECT_EQ(q->marks.flies[0].vy, -1.01900005f);
  EXPECT_EQ(q->marks.flies[0].x, 1.01900005f);
}

// A drop whose left edge lies a hair past a rounding boundary: x - size is 100.5001019 exactly
// but 100.5000992 once rounded to single precision, which would move the edge to 100.
TEST(Marks, TearEdgesAreComputedFromTheWidenedPosition) {
  Quiet q;
  q->rec.happiness = 0.1f;
  q.tp.milliseconds = 0;
  q->marks.tears[0] = {101.120102f, 100, 0, -1, 0.52f};  // stays put; grows to 0.62
  const auto drops = q.Draw().Named("Ellipse");
  ASSERT_EQ(drops.size(), 10u);
  EXPECT_EQ(q->marks.tears[0].size, 0.62f);
  EXPECT_EQ(drops[0].args, Args({101, 99, 102, 101}));
}

TEST(Marks, FlyCountDecidesHowManyAreDrawn) {
  Quiet q;
  q.tp.milliseconds = 0;
  q.tp.randomConstant = 1;
  EXPECT_TRUE(q.Draw().Named("LineTo").empty());
  q->rec.flyCount = 3;
  EXPECT_EQ(q.Draw().Named("LineTo").size(), 3u);
  // Flies beyond the count keep their state and reappear there.
  const Fly kept = q->marks.flies[2];
  q->rec.flyCount = 2;
  q.Draw();
  EXPECT_EQ(q->marks.flies[2].x, kept.x);
  EXPECT_EQ(q->marks.flies[2].vy, kept.vy);
  // A damaged record cannot make more flies than the table holds, nor fewer than none.
  q->rec.flyCount = 100000;
  EXPECT_EQ(q.Draw().Named("LineTo").size(), 50u);
  q->rec.flyCount = -4;
  EXPECT_TRUE(q.Draw().Named("LineTo").empty());
}

TEST(Marks, SmellDecidesHowManyWisps) {
  struct Case {
    float smell;
    int wisps;
  } cases[] = {{0, 0},        {0.3571f, 0}, {0.3573f, 1}, {0.5f, 1},
               {4.0f / 7, 2}, {1, 5},       {1e30f, 5},   {std::nanf(""), 0}};
  for (const Case& c : cases) {
    Quiet q;
    q->rec.smell = c.smell;
    q.tp.milliseconds = 0;
    // Each wisp starts its line with one MoveTo.
    EXPECT_EQ(static_cast<int>(q.Draw().Named("MoveTo").size()), c.wisps) << c.smell;
  }
}

TEST(Marks, WispGrowsThenShrinksAndStartsAnew) {
  Quiet q;
  q->rec.smell = 0.5f;
  q.tp.milliseconds = 0;
  q->marks.smellWisps[0] = {0, 0, 0, 1, 0, 0};  // start past its length: seeded at once
  q.tp.randomValues = {10, 20, 50, 5};
  auto canvas = q.Draw();
  SmellWisp& w = q->marks.smellWisps[0];
  EXPECT_FLOAT_EQ(w.x, 160 - 25 + 10 + 0);
  EXPECT_FLOAT_EQ(w.y, 200 - 50 + 20 - 0.5f);
  EXPECT_FLOAT_EQ(w.phase, static_cast<float>(3.141592653589793 + 0.1));
  EXPECT_EQ(w.start, 0);
  EXPECT_EQ(w.end, 2);
  EXPECT_EQ(w.length, 35);
  // The first frame: a line through the points j = 0 and 1.
  const auto drawn = canvas.Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].args, Args({RoundNear(145 + 6 * std::cos(3.141592653589793)), 170}));
  EXPECT_EQ(drawn[1].args[1], 169);
  EXPECT_EQ(drawn[1].penWidth, 1);

  // It grows to its length, then shrinks from below, then is seeded anew.
  for (int i = 0; i < 33; ++i) q.Draw();
  EXPECT_EQ(w.end, 35);
  EXPECT_EQ(w.start, 0);
  q.Draw();
  EXPECT_EQ(w.start, 1);
  for (int i = 0; i < 35; ++i) q.Draw();
  EXPECT_EQ(w.start, 36);
  q.tp.randomValues = {0, 0, 0, 0};
  q.Draw();
  EXPECT_EQ(w.length, 30);
}

}  // namespace
}  // namespace pumo
