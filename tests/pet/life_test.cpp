// The minute life step, the catch-up arithmetic and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/datetime.h"
#include "pet/pet.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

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
  EXPECT_EQ(BlendColour(0x000000, 0xFFFFFF, 1.5), 0xFFFFFFu);        // limited to 255
}

class LifeTest : public ::testing::Test {
 protected:
  LifeTest() {
    tp.clock = kBirth;
    pet = std::make_unique<Pet>(tp.platform, NewPetRecord(tp.platform));
  }
  static constexpr double kBirth = 40242.0;  // 2010-03-05 00:00
  TestPlatform tp;
  std::unique_ptr<Pet> pet;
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

// The expected values below are worked out statement by statement, each result rounded to a
// float as the pet stores it.
float Stored(double v) { return static_cast<float>(v); }

// Weight after digestion and the flies of a step on an empty stomach.
float WeightAfterFlies(float weight, int flies) {
  float w = Stored(weight - 1.0 / 518400);
  return Stored(w - flies * 0.02 * (1.0 / 518400));
}

// No mood noise, and no fly comes or goes.
void Steady(TestPlatform& tp) {
  tp.platform.random = [](int n) { return n == 5 ? 2 : n - 1; };
}

// A new pet of its own for each case of a table, born when the fixture's pet is, living
// steadily.
struct SteadyPet {
  static constexpr double kBirth = 40242.0;
  SteadyPet() {
    tp.clock = kBirth;
    pet = std::make_unique<Pet>(tp.platform, NewPetRecord(tp.platform));
    Steady(tp);
  }
  TestPlatform tp;
  std::unique_ptr<Pet> pet;
};

TEST_F(LifeTest, TooFewFliesMakeLonelyTooManyMakeAngry) {
  struct Case {
    const char* name;
    float weight;  // at the start of the step
    int flies;
    bool tooFew, tooMany;
  };
  // 0.750002146 comes to exactly 0.75 after digestion and flies: eight flies per unit of
  // weight sit on the boundary. Loneliness and anger start small, so that the last bits show
  // which weight the fly terms divide by (the one after digestion and flies).
  const Case cases[] = {
      {"no flies", 0.8f, 0, true, false},
      {"one fly", 0.8f, 1, true, false},
      {"new pet's three", 0.8f, 3, false, false},
      {"eight per unit is not too many", 0.750002146f, 6, false, false},
      {"ten on a light pet", 0.8f, 10, false, true},
      {"fifty", 0.8f, 50, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteadyPet fresh;
    Pet& p = *fresh.pet;
    p.rec.weight = c.weight;
    p.rec.flyCount = c.flies;
    p.rec.loneliness = 0;
    p.rec.anger = 0.01f;
    p.LifeStep(kBirth);

    const float w = WeightAfterFlies(c.weight, c.flies);
    float lonely = Stored(1.0 / 10080);
    if (c.tooFew) lonely = Stored(lonely + (1 - c.flies / (2.0 * w)) * (1.0 / 10080));
    const float angry = c.tooMany ? Stored(0.01f + (c.flies / (8.0 * w) - 1) * (1.0 / 1440))
                                  : Stored(0.01f - 1.0 / 4320);
    EXPECT_EQ(p.rec.weight, w);
    EXPECT_EQ(p.rec.loneliness, lonely);
    EXPECT_EQ(p.rec.anger, angry);
    EXPECT_EQ(p.rec.flyCount, c.flies);
  }
}

TEST_F(LifeTest, ASickPetLosesWeight) {
  struct Case {
    const char* name;
    float sickness;
    bool loses;
  };
  // With health and happiness at 0.4 and no anger the sickness terms are far below the last
  // bit of these values, so the sickness the threshold sees is the one set here. 0.8f lies
  // just above 0.8: the widened float is compared with the double constant.
  const Case cases[] = {
      {"well", 0.5f, false}, {"just below", 0.79f, false}, {"at 0.8f", 0.8f, true},
      {"sick", 0.9f, true},  {"sickest", 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteadyPet fresh;
    Pet& p = *fresh.pet;
    p.rec.health = 0.4f;
    p.rec.happiness = 0.4f;
    p.rec.sickness = c.sickness;
    p.LifeStep(kBirth);
    ASSERT_EQ(p.rec.sickness, c.sickness);
    float w = WeightAfterFlies(0.8f, 3);
    if (c.loses) w = Stored(w - 1.0 / 86400);
    EXPECT_EQ(p.rec.weight, w);
  }
}

TEST_F(LifeTest, DecliningHealthDriftsDownInsteadOfUp) {
  for (int declining : {0, 1}) {
    SCOPED_TRACE(declining);
    SteadyPet fresh;
    Pet& p = *fresh.pet;
    p.rec.health = 0.5f;
    p.rec.healthDeclining = declining;
    p.LifeStep(kBirth);
    // Moisture 0.5 gives the full gain; the body colour 0x001F80 after its first step lies
    // 31 from red 128.
    float h = Stored(0.5f + (1 - 4 * std::fabs(0.5 - 0.5)) * (1.0 / 43200));
    h = Stored(h - 31 * (1.0 / 768) * (1.0 / 259200));
    h = declining ? Stored(h - 1.0 / 86400) : Stored(h + 1.0 / 43200);
    EXPECT_EQ(p.rec.health, h);
  }
}

TEST_F(LifeTest, OnlyARisingSmellIsScaledByAngerAndMoisture) {
  struct Case {
    const char* name;
    float rate;
    double factor;  // 1 + anger + moisture when rising, else 1
  };
  const Case cases[] = {
      {"rising", 0.01f, 1 + 0.5 + 0.25},
      {"falling", -0.01f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteadyPet fresh;
    Pet& p = *fresh.pet;
    p.rec.smell = 0.5f;
    p.rec.anger = 0.5f;
    p.rec.moisture = 0.25f;
    p.rec.smellRate = c.rate;
    p.rec.smellSteps = 2;
    p.LifeStep(kBirth);
    EXPECT_EQ(p.rec.smell, Stored(0.5f + static_cast<double>(c.rate) * c.factor));
    EXPECT_EQ(p.rec.smellSteps, 1);
    EXPECT_EQ(p.rec.smellRate, c.rate);
  }
}

// Values found by a search: storing health as a float after each of its four statements gives
// a different last bit than adding them up in double and rounding once.
TEST_F(LifeTest, HealthIsRoundedToAFloatAfterEachStatement) {
  Steady(tp);
  pet->rec.health = 0.5f;
  pet->rec.healthRate = 0.001f;
  pet->rec.healthSteps = 1;
  pet->LifeStep(kBirth);
  const double food = 0.001f;
  const double moisture = (1 - 4 * std::fabs(0.5 - 0.5)) * (1.0 / 43200);
  const double colour = -(31 * (1.0 / 768) * (1.0 / 259200));
  const double drift = 1.0 / 43200;
  float h = Stored(0.5f + food);
  h = Stored(h + moisture);
  h = Stored(h + colour);
  h = Stored(h + drift);
  const float once = Stored(0.5f + food + moisture + colour + drift);
  ASSERT_NE(h, once);
  EXPECT_EQ(pet->rec.health, h);
  EXPECT_EQ(pet->rec.healthSteps, 0);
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
  Pet twin(tp2.platform, NewPetRecord(tp2.platform));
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
