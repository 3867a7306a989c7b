// The minute life step, the catch-up arithmetic and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pet/datetime.h"
#include "pet/pumo.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

TEST(Helpers, RoundNearAddsJustUnderAHalfAndTruncates) {
  struct Case {
    double x;
    int want;
  };
  for (const Case& c : {Case{2.4999, 2}, Case{2.5, 2}, Case{2.5001, 3}, Case{-0.7, 0},
                        Case{-1.6, -1}, Case{12.8, 13}, Case{0, 0}})
    EXPECT_EQ(RoundNear(c.x), c.want) << c.x;
  EXPECT_EQ(TruncInt(std::nan("")), 0);
  EXPECT_EQ(TruncInt(1e300), 2147483647);
  EXPECT_EQ(TruncInt(-1e300), -2147483647 - 1);
}

TEST(Helpers, Colours) {
  EXPECT_EQ(ColourDistance(0x00002080, 0x00001080), 16);
  EXPECT_EQ(ColourDistance(0x000000, 0xFFFFFF), 765);
  // One unit per channel while the distance is below 60; more when it is larger.
  EXPECT_EQ(StepColourToward(0x00002080, 0x00001080), 0x00001F80u);
  EXPECT_EQ(StepColourToward(0x000000, 0xFFFFFF), 0x0D0D0Du);  // 765 / 60 + 1 = 13
  EXPECT_EQ(StepColourToward(0x000005, 0x0A0000), 0x010004u);  // channels stop at the target
  EXPECT_EQ(StepColourToward(0x000001, 0x000000), 0x000000u);
  EXPECT_EQ(BlendColour(0x00001080, 0x00000080, 0.2), 0x00000D80u);  // green 12.8 -> 13
  EXPECT_EQ(BlendColour(0x000000, 0xFFFFFF, 1.5), 0xFFFFFFu);      // limited to 255
}

class LifeTest : public ::testing::Test {
 protected:
  LifeTest() {
    tp.clock = kBirth;
    pet = std::make_unique<TPumo>(tp.platform, folder.path() + "pumo.dat");
    pet->saveOnDestroy = false;
  }
  static constexpr double kBirth = 40242.0;  // 2010-03-05 00:00
  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<TPumo> pet;
};

TEST_F(LifeTest, ClampPutsEveryStatIntoItsRangeIncludingNaN) {
  PumoRecord& r = pet->rec;
  r.fullness = 1.5f;
  r.moisture = -0.5f;
  r.health = std::nanf("");
  r.smell = 2;
  r.weight = 0.2f;
  r.sickness = -1;
  r.happiness = INFINITY;
  r.loneliness = -INFINITY;
  r.anger = 0.7f;
  r.temperature = 50;
  pet->ClampStats();
  EXPECT_EQ(r.fullness, 1);
  EXPECT_EQ(r.moisture, 0);
  EXPECT_EQ(r.health, 0);
  EXPECT_EQ(r.smell, 1);
  EXPECT_EQ(r.weight, 0.5f);
  EXPECT_EQ(r.sickness, 0);
  EXPECT_EQ(r.happiness, 1);
  EXPECT_EQ(r.loneliness, 0);
  EXPECT_EQ(r.anger, 0.7f);
  EXPECT_EQ(r.temperature, 50);  // not a clamped stat
}

TEST_F(LifeTest, NewPetAloneForOneDay) {
  // Random(5) always 2 (no mood noise), Random(2880) never changes the flies.
  tp.platform.random = [](int n) { return n == 5 ? 2 : n - 1; };
  for (int i = 0; i < 1440; ++i) {
    pet->LifeStep(kBirth + i * (1.0 / 1440));
    if (i == 14) {
      EXPECT_NE(pet->rec.bodyColour, pet->rec.targetColour);
    }
    if (i == 15) {
      EXPECT_EQ(pet->rec.bodyColour, pet->rec.targetColour);
    }
  }
  const PumoRecord& r = pet->rec;
  EXPECT_NEAR(r.loneliness, 1.0 / 7, 1e-4);
  EXPECT_NEAR(r.happiness, 0.4322, 1e-4);
  EXPECT_NEAR(r.weight, 0.7971, 1e-4);
  EXPECT_EQ(r.health, 1.0f);
  EXPECT_EQ(r.sickness, 0.0f);
  EXPECT_EQ(r.anger, 0.0f);
  EXPECT_EQ(r.fullness, 0.0f);
  EXPECT_EQ(r.flyCount, 3);
  EXPECT_EQ(RoundNear(r.weight * 200), 159);
}

TEST_F(LifeTest, FirstStepOfANewPet) {
  pet->LifeStep(kBirth);
  EXPECT_EQ(pet->rec.bodyColour, 0x00001F80u);  // green 32 -> 31
  EXPECT_EQ(pet->rec.health, 1.0f);
}

TEST_F(LifeTest, StatsAreStoredAsFloatsAfterEveryStatement) {
  // Fullness just below one step of digestion still counts as digesting, then clamps to 0.
  pet->rec.fullness = 0.0003f;
  const float weight = pet->rec.weight;
  pet->LifeStep(kBirth);
  EXPECT_EQ(pet->rec.fullness, 0.0f);
  EXPECT_GT(pet->rec.weight, weight - 3 * 0.02 / 518400);
  const float after = pet->rec.weight;
  pet->LifeStep(kBirth + 1.0 / 1440);
  EXPECT_LT(pet->rec.weight, after);  // hungry now
}

TEST_F(LifeTest, TimedEffectsCountDownAndStop) {
  pet->rec.moistureRate = 0.01f;
  pet->rec.moistureSteps = 2;
  pet->rec.smellRate = 0.01f;
  pet->rec.smellSteps = 1;
  pet->rec.moisture = 0.5f;
  pet->rec.smell = 0.5f;
  pet->rec.anger = 0.5f;
  pet->LifeStep(kBirth);
  EXPECT_FLOAT_EQ(pet->rec.moisture, 0.51f);
  // A rising smell is scaled by 1 + anger + moisture (the moisture of this same step).
  EXPECT_NEAR(pet->rec.smell, 0.5 + 0.01 * (1 + 0.5 + 0.51), 1e-6);
  pet->LifeStep(kBirth + 1.0 / 1440);
  pet->LifeStep(kBirth + 2.0 / 1440);
  EXPECT_FLOAT_EQ(pet->rec.moisture, 0.52f);
  EXPECT_EQ(pet->rec.moistureSteps, 0);
  EXPECT_EQ(pet->rec.moistureRate, 0.01f);  // kept, but no longer acting
}

TEST_F(LifeTest, FliesDriftTowardTheirTargetWithinTheirLimits) {
  // New pet: the target is RoundNear(0.8 * 5 * 1.5) = 6; a draw below |3 - 6| adds a fly.
  tp.platform.random = [](int) { return 2; };
  pet->LifeStep(kBirth);
  EXPECT_EQ(pet->rec.flyCount, 4);
  pet->rec.flyCount = 50;
  pet->rec.weight = 20;
  pet->LifeStep(kBirth);
  EXPECT_EQ(pet->rec.flyCount, 50);
  pet->rec.flyCount = 9;
  pet->rec.weight = 0.5f;
  pet->rec.smell = 0;  // target 3
  pet->LifeStep(kBirth);
  EXPECT_EQ(pet->rec.flyCount, 8);
}

TEST_F(LifeTest, CatchUpRunsOneStepForEachMinuteBegunAtTheOldTimeStamp) {
  const double start = EncodeDateTime(2010, 3, 6, 10, 0, 30);
  pet->rec.lastStep = start;
  // The same pet stepped by hand at the expected times must end identical.
  TestPlatform tp2;
  tp2.clock = kBirth;
  TPumo twin(tp2.platform, folder.path() + "twin.dat");
  twin.saveOnDestroy = false;
  twin.rec = pet->rec;

  tp.clock = EncodeDateTime(2010, 3, 6, 10, 3, 10);
  EXPECT_EQ(pet->CatchUp(), 3);
  EXPECT_EQ(pet->rec.lastStep, tp.clock);
  for (int i = 0; i < 3; ++i) twin.LifeStep(start + i * (1.0 / 1440));
  twin.rec.lastStep = tp.clock;
  EXPECT_EQ(std::memcmp(&pet->rec, &twin.rec, sizeof(PumoRecord)), 0);

  // A second tick within the same minute runs nothing and keeps the time stamp.
  const double stamp = pet->rec.lastStep;
  tp.clock += 20.0 / 86400;
  EXPECT_EQ(pet->CatchUp(), 0);
  EXPECT_EQ(pet->rec.lastStep, stamp);
}

TEST_F(LifeTest, ClockSetBackRunsNothingAndLivesTheHourAgain) {
  pet->rec.lastStep = EncodeDateTime(2010, 3, 6, 11, 0, 0);
  tp.clock = EncodeDateTime(2010, 3, 6, 10, 0, 0);
  EXPECT_EQ(pet->CatchUp(), 0);
  EXPECT_EQ(pet->rec.lastStep, tp.clock);
  tp.clock = EncodeDateTime(2010, 3, 6, 10, 5, 0);
  EXPECT_EQ(pet->CatchUp(), 5);
}

TEST_F(LifeTest, AbsurdTimeStampsNeverOverflowOrRunForever) {
  tp.clock = EncodeDateTime(2026, 12, 16, 12, 0, 0);
  pet->rec.lastStep = 1e300;  // far future: treated like a clock set back
  EXPECT_EQ(pet->CatchUp(), 0);
  EXPECT_EQ(pet->rec.lastStep, tp.clock);

  pet->rec.lastStep = -1e300;  // far past: at most twenty years are lived
  const long long steps = pet->CatchUp();
  EXPECT_EQ(steps, 20LL * 36525 * 1440 / 100);
  EXPECT_EQ(pet->rec.lastStep, tp.clock);
  EXPECT_GE(pet->rec.weight, 0.5f);
}

TEST(DateTime, EncodesDaysSince1899AndDecodesBack) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(2010, 3, 5), 40242.0);
  const double t = EncodeDateTime(2010, 5, 3, 14, 5, 9);
  const DateTimeParts p = DecodeDateTime(t);
  EXPECT_EQ(p.year, 2010);
  EXPECT_EQ(p.month, 5);
  EXPECT_EQ(p.day, 3);
  EXPECT_EQ(p.hour, 14);
  EXPECT_EQ(p.minute, 5);
  EXPECT_EQ(p.second, 9);
  EXPECT_EQ(TimeOfDayMs(EncodeDateTime(2010, 5, 3, 1, 0, 0)), 3600000);
}

}  // namespace
}  // namespace pumo
