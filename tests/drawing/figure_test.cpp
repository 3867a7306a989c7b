// The coil figure: its proportions, the exact pies of its discs, its colours, the motion
// elements and the motion schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/datetime.h"
#include "drawing/figure.h"
#include "pet/animation.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/recording_canvas.h"

namespace pumo {
namespace {

using testing::NewPet;

std::vector<int> Args(std::initializer_list<int> a) { return a; }

// Pies of a frame of the pet standing at (160, 200) with no spin: one step, then its drawing.
RecordingCanvas DrawAt(Pet& pet, int height, int screenX = 160, int screenY = 200) {
  RecordingCanvas canvas;
  pet.figure.screenX = screenX;
  pet.figure.screenY = screenY;
  StepFigure(pet);
  DrawFigure(pet, canvas, height);
  return canvas;
}

// The index of the pie with these arguments, or -1.
int FindPie(const std::vector<CanvasCall>& pies, const std::vector<int>& args) {
  for (std::size_t i = 0; i < pies.size(); ++i)
    if (pies[i].args == args) return static_cast<int>(i);
  return -1;
}

TEST(Figure, NewPetProportions) {
  NewPet pet;
  const FigureProportions f = FigureProportionsOf(*pet);
  EXPECT_EQ(f.P, 24);
  EXPECT_DOUBLE_EQ(f.turns, 3.5);
  EXPECT_DOUBLE_EQ(f.T, 84);
  EXPECT_DOUBLE_EQ(f.length, 0.2);
  EXPECT_EQ(f.N, 16);
  EXPECT_NEAR(f.tip, 0.9, 1e-9);  // the last disc at 0.9 of its size
  EXPECT_NEAR(f.R, 18.26, 5e-3);
  EXPECT_NEAR(f.R2, 13.42, 5e-3);
}

TEST(Figure, ProportionsAcrossStretchAndFullness) {
  struct Case {
    float stretch, shownFullness, health;
    int P;
    double turns, T;
    int N;
    double tip;
  } cases[] = {
      {1, 1, 1, 30, 1.75, 52.5, 52, 0.75},       // squashed: fewer, wider turns
      {-1, 1, 1, 18, 7, 126, 126, 0.5},          // stretched; a whole number: last disc at half
      {0, 0.5333334f, 1, 24, 3.5, 84, 84, 0.5},  // the whole coil from 0.5333 on
      {1, 0, 0, 10, 1.75, 17.5, 3, 0.75},        // never fewer than three discs
      {5, 0, 1, 30, 1.75, 52.5, 10, 0.75},       // the stretch is clamped before it counts
  };
  for (const Case& c : cases) {
    NewPet pet;
    pet->figure.stretch = c.stretch;
    pet->figure.shownFullness = c.shownFullness;
    pet->rec.health = c.health;
    const FigureProportions f = FigureProportionsOf(*pet);
    SCOPED_TRACE(c.stretch);
    EXPECT_EQ(f.P, c.P);
    EXPECT_DOUBLE_EQ(f.turns, c.turns);
    EXPECT_NEAR(f.T, c.T, 1e-9);
    EXPECT_EQ(f.N, c.N);
    EXPECT_NEAR(f.tip, c.tip, 1e-6);
  }
}

TEST(Figure, BottomDiscOfANewPetIsTheWorkedExample) {
  struct Case {
    int height;
    std::vector<int> upper;  // box, start point, end point
  } cases[] = {
      {240, {163, 190, 183, 209, 185, 187, 155, 200}},
      {480, {327, 380, 365, 418, 371, 374, 310, 400}},
  };
  for (const Case& c : cases) {
    NewPet pet;
    const auto pies = DrawAt(*pet, c.height).Named("Pie");
    ASSERT_EQ(pies.size(), 32u);  // 16 discs, two pies each
    const int i = FindPie(pies, c.upper);
    ASSERT_GE(i, 0) << c.height;
    // The lit upper sector, then the darker lower one between the same rays.
    EXPECT_EQ(pies[i].brushColour, 0x001A66u);
    EXPECT_EQ(pies[i].penColour, 0x001A66u);
    EXPECT_EQ(pies[i].penWidth, 1);
    EXPECT_FALSE(pies[i].brushClear);
    const auto& u = c.upper;
    EXPECT_EQ(pies[i + 1].args, Args({u[0], u[1], u[2], u[3], u[6], u[7], u[4], u[5]}));
    EXPECT_EQ(pies[i + 1].brushColour, 0x001963u);
    EXPECT_EQ(pies[i + 1].penColour, 0x001963u);
  }
}

TEST(Figure, DiscsShrinkUpTheCoilAndAreDrawnBackToFront) {
  NewPet pet;
  pet->figure.shownFullness = 1;
  pet->rec.fullness = 1;
  const auto pies = DrawAt(*pet, 240).Named("Pie");
  ASSERT_EQ(pies.size(), 168u);
  // The bottom disc is the widest, but discs behind it are drawn before it.
  const int bottom = FindPie(pies, {163, 190, 183, 209, 185, 187, 155, 200});
  ASSERT_GT(bottom, 0);
  int top = 1000;
  for (std::size_t i = 0; i < pies.size(); i += 2) {
    EXPECT_LE(pies[i].args[2] - pies[i].args[0], 20);
    top = std::min(top, pies[i].args[1]);
  }
  // The tip is a speck at the top, drawn last, and lighter than the bottom.
  const CanvasCall& tip = pies[166];
  EXPECT_LE(tip.args[2] - tip.args[0], 2);
  EXPECT_LE(tip.args[1], top + 2);
  EXPECT_LT(top, 170);
  EXPECT_GT(RedOf(tip.brushColour), RedOf(pies[bottom].brushColour) + 40);
}

TEST(Figure, ContrastColour) {
  EXPECT_EQ(ContrastColour(0x002080, 0.8f, 1), 0x001A66u);
  EXPECT_EQ(ContrastColour(0x001A66, 0.97f, 1), 0x001963u);
  EXPECT_EQ(ContrastColour(0x002080, 0.8f, 2), 0x00004Du);  // contrast spreads from 128
  EXPECT_EQ(ContrastColour(0xC8FF10, 2, 1), 0xFFFF20u);     // clamped to 255
  EXPECT_EQ(ContrastColour(0x123456, 0, 1), 0u);
  EXPECT_EQ(ContrastColour(0x123456, 0, 0), 0x808080u);
}

TEST(Figure, AngerAndTemperatureColourTheCoil) {
  NewPet angry;
  angry->rec.anger = 1;
  auto pies = DrawAt(*angry, 240).Named("Pie");
  const int i = FindPie(pies, {163, 190, 183, 209, 185, 187, 155, 200});
  ASSERT_GE(i, 0);
  EXPECT_EQ(pies[i].brushColour, 0x00004Du);  // only red survives

  NewPet cold;
  cold->rec.temperature = 30;
  for (const auto& pie : DrawAt(*cold, 240).Named("Pie")) {
    EXPECT_EQ(pie.brushColour, 0u);
    EXPECT_EQ(pie.penColour, 0u);
  }
}

TEST(Figure, DamagedProportionsNeverMakeAnAbsurdCoil) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float weight, health, stretch;
  } cases[] = {{nan, 1, 0},      {inf, 1, 0},     {1e30f, 1, 0},        {0.8f, inf, 0},
               {0.8f, 1e30f, 0}, {0.8f, nan, 0},  {0.8f, -5, 0},        {0.8f, 1, nan},
               {0.8f, 1, inf},   {0.8f, 1, -inf}, {0.8f, 1e30f, -1e30f}};
  for (const Case& c : cases) {
    NewPet pet;
    pet->rec.weight = c.weight;
    pet->rec.health = c.health;
    pet->figure.stretch = c.stretch;
    pet->figure.shownFullness = 1;
    const FigureProportions f = FigureProportionsOf(*pet);
    EXPECT_GE(f.N, 0);
    EXPECT_LE(f.N, kMaxFigureDiscs);
    // Several frames, as the spring carries the damage on.
    for (int frame = 0; frame < 3; ++frame)
      EXPECT_LE(DrawAt(*pet, 720).Named("Pie").size(), 2u * kMaxFigureDiscs);
  }
  // Within the ranges the cap is never reached.
  NewPet most;
  most->figure.stretch = -1;
  most->figure.shownFullness = 1;
  EXPECT_EQ(FigureProportionsOf(*most).N, 126);
}

TEST(Figure, AdvancesItsAnimationByOneFrame) {
  NewPet pet;
  pet->figure.waveSpeed = 0.5f;
  pet->figure.sizeScale = 1.3f;
  pet->rec.fullness = 1;
  pet->figure.stretch = 0.2f;
  pet->figure.stretchSpeed = 0.1f;
  pet->rec.happiness = 0;  // no spontaneous stretch, no motion
  DrawAt(*pet, 240);
  EXPECT_FLOAT_EQ(pet->figure.wavePhase, 0.5f);
  EXPECT_FLOAT_EQ(pet->figure.waveSpeed, static_cast<float>(0.5f * 0.9));
  EXPECT_FLOAT_EQ(pet->figure.sizeScale, static_cast<float>((1.3f + 2.0) / 3));
  EXPECT_FLOAT_EQ(pet->figure.shownFullness, 0.01f);
  // The spring: speed pulled toward the rest value, stretch moved, speed damped.
  const double speed = static_cast<float>(0.1f - 0.2f * 0.1);
  const float stretch = static_cast<float>(0.2f + speed);
  EXPECT_FLOAT_EQ(pet->figure.stretch, stretch);
  EXPECT_FLOAT_EQ(pet->figure.stretchSpeed, static_cast<float>(speed * 0.9));
  EXPECT_EQ(pet->figure.motion, 0);
}

TEST(Figure, SpontaneousStretchAtRest) {
  NewPet pet;
  pet->rec.happiness = 1;
  pet.tp.randomValues = {4, 4999};  // Random(500) = 4 < 5: stretch; no motion
  DrawAt(*pet, 240);
  EXPECT_FLOAT_EQ(pet->figure.stretchSpeed, -0.02f);
  NewPet calm;
  calm->rec.happiness = 1;
  calm.tp.randomValues = {5, 4999};
  DrawAt(*calm, 240);
  EXPECT_FLOAT_EQ(calm->figure.stretchSpeed, 0);
}

// A pet with one motion running at progress p, its parameters all v.
void StartMotion(Pet& pet, int bits, float p, float v) {
  pet.figure.motion = bits;
  pet.figure.motionProgress = p;
  pet.figure.motionStep = 0.01f;
  std::fill(std::begin(pet.figure.motionParams), std::end(pet.figure.motionParams), v);
  pet.rec.happiness = 0;
}

TEST(Figure, MotionElements) {
  {  // sway: sideways by up to 10 units, a little spin
    NewPet pet;
    StartMotion(*pet, 1, 0.5f, 1);
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.screenX, 170);
    EXPECT_FLOAT_EQ(pet->figure.wavePhase, 0.1f);
  }
  {  // turn: fastest in mid-pass
    NewPet pet;
    StartMotion(*pet, 2, 0.5f, 1);
    DrawAt(*pet, 240);
    EXPECT_FLOAT_EQ(pet->figure.wavePhase, 1);
  }
  {  // a kick to the spring at the start of a pass
    NewPet pet;
    StartMotion(*pet, 2, 0, 0);
    DrawAt(*pet, 240);
    EXPECT_FLOAT_EQ(pet->figure.stretch, -0.1f);
  }
  {  // grow: toward 4 while p < 0.5, lower and darker
    NewPet pet;
    StartMotion(*pet, 8, 0.25f, 1);
    const auto pies = DrawAt(*pet, 240).Named("Pie");
    EXPECT_FLOAT_EQ(pet->figure.sizeScale, 1.15f);  // and not eased back while growing
    EXPECT_EQ(pet->figure.screenY, 202);
    int darkest = 255;
    for (const auto& pie : pies) darkest = std::min(darkest, RedOf(pie.brushColour));
    EXPECT_EQ(darkest, 86);  // 128 * 0.8 / 1.15 = 89, and 0.97 of that in the lower sector
  }
  {  // shrink back once past half
    NewPet pet;
    StartMotion(*pet, 8, 0.75f, 1);
    pet->figure.sizeScale = 2;
    DrawAt(*pet, 240);
    EXPECT_FLOAT_EQ(pet->figure.sizeScale, 1.8f);
  }
  {  // the shrink step widens the scale first: 1 - 0.2502f in single precision would store
     // 0.400159985f (values found by a search)
    NewPet pet;
    StartMotion(*pet, 8, 0.75f, 1);
    pet->figure.sizeScale = 0.2502f;
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.sizeScale, 0.400160015f);
  }
  {  // twist
    NewPet pet;
    StartMotion(*pet, 16, 0.5f, 1);
    DrawAt(*pet, 240);
    EXPECT_FLOAT_EQ(pet->figure.twistAmplitude, 1);
    EXPECT_FLOAT_EQ(pet->figure.twistFrequency, 0.5f);
    EXPECT_FLOAT_EQ(pet->figure.twistPhase, static_cast<float>(0.5 / 3));
  }
}

// The vertical extent of the drawn coil: {highest top, lowest bottom} of the pies.
std::pair<int, int> Extent(const std::vector<CanvasCall>& pies) {
  int top = 1 << 30, bottom = -(1 << 30);
  for (const auto& pie : pies) {
    top = std::min(top, pie.args[1]);
    bottom = std::max(bottom, pie.args[3]);
  }
  return {top, bottom};
}

TEST(Figure, FlipAndStretchUpMoveTheWholeCoil) {
  NewPet plain;
  plain->figure.shownFullness = 1;
  const auto still = DrawAt(*plain, 240).Named("Pie");
  const auto [top0, bottom0] = Extent(still);

  // Stretch up at mid-pass with the seventh parameter 1: five times as tall.
  NewPet tall;
  tall->figure.shownFullness = 1;
  StartMotion(*tall, 64, 0.5f, 1);
  const auto [top1, bottom1] = Extent(DrawAt(*tall, 240).Named("Pie"));
  EXPECT_EQ(bottom1, bottom0);
  EXPECT_NEAR(200 - top1, 5 * (200 - top0), 12);

  // Flip at mid-pass: upside down, the widest disc on top.
  NewPet flipped;
  flipped->figure.shownFullness = 1;
  StartMotion(*flipped, 32, 0.5f, 1);
  const auto pies = DrawAt(*flipped, 240).Named("Pie");
  int widest = 0;
  for (std::size_t i = 0; i < pies.size(); ++i)
    if (pies[i].args[2] - pies[i].args[0] > pies[widest].args[2] - pies[widest].args[0])
      widest = static_cast<int>(i);
  EXPECT_LE(pies[widest].args[1], Extent(pies).first + 2);
  // Flat at the first and last fifth's turning points.
  NewPet flat;
  flat->figure.shownFullness = 1;
  StartMotion(*flat, 32, 0.2f - 1e-7f, 1);
  const auto [top2, bottom2] = Extent(DrawAt(*flat, 240).Named("Pie"));
  EXPECT_LT(bottom2 - top2, 30);
}

TEST(Figure, HopTakesOffUnseenAndSquashesOnLanding) {
  NewPet pet;
  StartMotion(*pet, 4, 0, 0.4f);
  DrawAt(*pet, 240);
  EXPECT_GT(pet->figure.stretch, 0);  // the squash of the start
  EXPECT_EQ(pet->figure.landingTimer, 0);

  // Springing back below 0.5c + rest: take off.
  NewPet jumper;
  StartMotion(*jumper, 4, 0.3f, 0.4f);
  jumper->figure.stretch = 0.1f;
  jumper->figure.stretchSpeed = -0.1f;
  DrawAt(*jumper, 240);
  // Take-off (speed -5, timer -0.01) and the first frame of flight.
  EXPECT_FLOAT_EQ(jumper->figure.landingTimer, -5.01f);
  EXPECT_FLOAT_EQ(jumper->figure.landingSpeed, -3);
  int frames = 1;
  while (jumper->figure.landingTimer < 0 && frames < 100) {
    jumper->figure.motion = 0;  // the flight goes on whatever the motion does
    jumper->rec.happiness = 0;
    DrawAt(*jumper, 240);
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(jumper->figure.landingSpeed, 0);
}

TEST(Figure, IdlePetWithoutHappinessNeverStartsAMotion) {
  NewPet pet;
  pet->rec.happiness = 0;
  for (int i = 0; i < 300; ++i) DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.motion, 0);
  EXPECT_EQ(pet->figure.learnMask, 0);
}

TEST(Figure, DebugModeStartsAnyMotionAtOnce) {
  NewPet pet;
  pet->debugMode = 1;
  pet->rec.happiness = 0;
  // Random(500) for the resting spring, then the motion, its speed and seven parameters.
  pet.tp.randomValues = {499, 127, 10, 0, 10, 20, 30, 40, 50, 100};
  DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.motion, 127);  // all seven elements, unreduced
  EXPECT_EQ(pet->figure.learnMask, 127);
  EXPECT_EQ(pet->figure.learnFrames, 200);
  EXPECT_FLOAT_EQ(pet->figure.motionStep, static_cast<float>(1.0 / 30));
  EXPECT_FLOAT_EQ(pet->figure.motionProgress, 0);
  const float params[7] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1};
  for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(pet->figure.motionParams[k], params[k]) << k;
}

TEST(Figure, HeavierPetsCombineMoreElements) {
  struct Case {
    float weight;
    int motion;
  } cases[] = {{0.8f, 1}, {1.2f, 3}, {1.5f, 7}, {2.5f, 63}, {2.7f, 127}, {9, 127}};
  for (const Case& c : cases) {
    NewPet pet;
    pet->rec.weight = c.weight;
    pet->rec.happiness = 1;
    // Random(500) no stretch, Random(5000) = 0 < 10: start; Random(128) = 127.
    pet.tp.randomValues = {499, 0, 127};
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.motion, c.motion) << c.weight;
  }
}

TEST(Figure, RequestedMotionStartsWhenIdle) {
  NewPet pet;
  pet->rec.happiness = 0;
  pet->figure.requestedMotion = 16;
  DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.motion, 16);
  EXPECT_EQ(pet->figure.requestedMotion, 0);
  EXPECT_EQ(pet->figure.learnMask, 16);

  // A request waits while a motion runs.
  pet->figure.requestedMotion = 2;
  DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.motion, 16);
  EXPECT_EQ(pet->figure.requestedMotion, 2);
}

TEST(Figure, MotionPassEndsOrRepeats) {
  {  // 7 in 10 end
    NewPet pet;
    StartMotion(*pet, 2, 0.995f, 0.5f);
    pet.tp.randomValues = {499, 6};
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.motion, 0);
  }
  {  // the rest repeat, half of them with new parameters
    NewPet pet;
    StartMotion(*pet, 2, 0.995f, 0.5f);
    pet.tp.randomValues = {499, 7, 4, 1, 2, 3, 4, 5, 6, 7};
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.motion, 2);
    EXPECT_FLOAT_EQ(pet->figure.motionProgress, 0);
    EXPECT_FLOAT_EQ(pet->figure.motionParams[0], 0.01f);
    EXPECT_FLOAT_EQ(pet->figure.motionParams[6], 0.07f);
  }
  {
    NewPet pet;
    StartMotion(*pet, 2, 0.995f, 0.5f);
    pet.tp.randomValues = {499, 9, 5};
    DrawAt(*pet, 240);
    EXPECT_EQ(pet->figure.motion, 2);
    EXPECT_FLOAT_EQ(pet->figure.motionParams[0], 0.5f);
  }
  {  // not yet past 1: goes on
    NewPet pet;
    StartMotion(*pet, 2, 0.98f, 0.5f);
    DrawAt(*pet, 240);
    EXPECT_FLOAT_EQ(pet->figure.motionProgress, static_cast<float>(0.98f + 0.01f));
  }
}

TEST(Figure, LearnWindowClosesAfter200Frames) {
  NewPet pet;
  pet->rec.happiness = 0;
  pet->figure.requestedMotion = 1;
  DrawAt(*pet, 240);
  ASSERT_EQ(pet->figure.learnMask, 1);
  for (int i = 0; i < 199; ++i) DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.learnFrames, 1);
  EXPECT_EQ(pet->figure.learnMask, 1);
  DrawAt(*pet, 240);
  EXPECT_EQ(pet->figure.learnMask, 0);
}

TEST(Figure, DanceHour) {
  NewPet wild;
  wild->rec.lastStep = EncodeDateTime(2010, 5, 3, 1, 30);
  wild->rec.happiness = 0.8f;
  wild->rec.anger = 0.9f;
  wild->rec.danceStage = 2;
  wild->rec.danceLevel = 36;
  // Random(500), Random(5000) too high; the wild dance starts the motion anyway.
  wild.tp.randomValues = {499, 4999, 5};
  DrawAt(*wild, 240);
  EXPECT_EQ(wild->figure.learnFrames, 200);

  // Outside the hour nothing starts.
  NewPet late;
  late->rec.lastStep = EncodeDateTime(2010, 5, 3, 2, 0);
  late->rec.happiness = 0.8f;
  late->rec.anger = 0.9f;
  late->rec.danceStage = 2;
  late->rec.danceLevel = 36;
  late.tp.randomValues = {499, 4999, 0};
  DrawAt(*late, 240);
  EXPECT_EQ(late->figure.learnFrames, 0);

  // The plain dance: in the hour, one in fifty idle frames.
  NewPet dancer;
  dancer->rec.lastStep = EncodeDateTime(2010, 5, 3, 1, 0);
  dancer->rec.happiness = 0.8f;
  dancer->rec.danceStage = 2;
  dancer.tp.randomValues = {499, 4999, 0, 5};
  DrawAt(*dancer, 240);
  EXPECT_EQ(dancer->figure.learnFrames, 200);
}

}  // namespace
}  // namespace pumo
