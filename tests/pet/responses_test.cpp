// The pet's answers to a rough touch, a stroke and the voice it hears.
#include <gtest/gtest.h>

#include <cmath>

#include "pet/pet.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {
namespace {

// Bundles a test platform with a pet built on it. The pet is initialised from test.platform, so
// test must stay declared first; each PetOnTestClock starts a new pet record.
struct PetOnTestClock {
  TestPlatform test;
  Pet pet{test.platform, NewPetRecord(test.platform)};
};

// Expected values are worked out in double from widened floats and rounded to float once, so
// EXPECT_EQ can compare exactly with what the pet stores.
float Stored(double v) { return static_cast<float>(v); }

// Happiness falls by 0.05 below 0.4, stays put from 0.4 to 0.6, and rises by 0.02 above that.
// Every case also checks the same anger, loneliness and figure changes.
TEST(ResponsesTest, ARoughTouchPushesHappinessTheWayItLeans) {
  struct Case {
    float before;
    double after;
  };
  // The thresholds compare the widened float: 0.4f lies just above 0.4 (no change), 0.6f just
  // above 0.6 (a rise).
  for (const Case& c : {Case{0.39f, 0.39f - 0.05}, Case{0.4f, 0.4f}, Case{0.5f, 0.5f},
                        Case{0.6f, 0.6f + 0.02}, Case{0.61f, 0.61f + 0.02}}) {
    SCOPED_TRACE(c.before);
    PetOnTestClock p;
    Pet& pet = p.pet;
    pet.rec.happiness = c.before;
    pet.rec.anger = 0.2f;
    pet.rec.loneliness = 0.5f;
    pet.RespondRoughTouch();
    EXPECT_EQ(pet.rec.happiness, Stored(c.after));
    EXPECT_EQ(pet.rec.anger, Stored(0.2f + 0.05));
    // A rough touch keeps 30 % of loneliness, so 0.5 becomes 0.15.
    EXPECT_EQ(pet.rec.loneliness, Stored(0.5f * 0.3));
    EXPECT_EQ(pet.figure.waveSpeed, 1.0f);
    EXPECT_EQ(pet.figure.sizeScale, 0.9f);
    EXPECT_EQ(pet.figure.stretchSpeed, 0.1f);
  }
  // 0.39 becomes 0.34 and 0.61 becomes 0.63, as floats.
  EXPECT_NEAR(Stored(0.39f - 0.05), 0.34, 1e-7);
  EXPECT_NEAR(Stored(0.61f + 0.02), 0.63, 1e-7);
}

// Motion 8 is non-zero, so sizeScale and stretchSpeed keep their values. Anger and waveSpeed still
// change: anger goes from the new record's 0 to 0.05.
TEST(ResponsesTest, ARoughTouchDuringAMotionLeavesTheFigureAlone) {
  PetOnTestClock p;
  Pet& pet = p.pet;
  pet.figure.motion = 8;
  pet.figure.sizeScale = 1.2f;
  pet.figure.stretchSpeed = -0.3f;
  pet.RespondRoughTouch();
  EXPECT_EQ(pet.figure.sizeScale, 1.2f);
  EXPECT_EQ(pet.figure.stretchSpeed, -0.3f);
  EXPECT_EQ(pet.rec.anger, Stored(0.05));
  EXPECT_EQ(pet.figure.waveSpeed, 1.0f);
}

// Anger 0.98 + 0.05 would be 1.03 and is clamped to 1. Happiness 0.02 is below 0.4, so it would
// drop to -0.03 and is clamped to 0.
TEST(ResponsesTest, AngerStaysInRange) {
  PetOnTestClock p;
  p.pet.rec.anger = 0.98f;
  p.pet.rec.happiness = 0.02f;
  p.pet.RespondRoughTouch();
  EXPECT_EQ(p.pet.rec.anger, 1.0f);
  EXPECT_EQ(p.pet.rec.happiness, 0.0f);
}

TEST(ResponsesTest, AStrokeOfStrength2) {
  for (int parity : {0, 1}) {
    PetOnTestClock p;
    Pet& pet = p.pet;
    pet.rec.happiness = 0.5f;
    pet.rec.anger = 0.5f;
    pet.rec.loneliness = 0.5f;
    pet.rec.weight = 0.8f;
    pet.figure.stretchSpeed = 0.2f;
    p.test.randomValues = {7};  // Random(1000): no fly lost
    p.test.randValues = {10 + parity};
    pet.RespondStroke(2, nullptr);
    EXPECT_EQ(pet.rec.happiness, Stored(0.5f + 0.0002));
    EXPECT_EQ(pet.rec.anger, Stored(0.5f - 0.001));
    EXPECT_EQ(pet.rec.weight, Stored(0.8f - 0.0000001));
    EXPECT_EQ(pet.rec.loneliness, Stored(0.5f * 0.9));
    EXPECT_EQ(pet.figure.sizeScale, 0.95f);
    EXPECT_EQ(pet.figure.stretchSpeed, Stored(0.2f - 0.15));
    EXPECT_EQ(pet.figure.waveSpeed, parity ? 0.3f : -0.3f);
    // With no fly taken, flyCount stays at the new record's 3.
    EXPECT_EQ(pet.rec.flyCount, 3);
  }
}

// A draw of 0 takes a fly, so 3 becomes 2. With no flies the count stays at 0, yet the draw is
// still used up.
TEST(ResponsesTest, AStrokeSometimesTakesAFlyButNeverBelowNone) {
  for (int flies : {0, 3}) {
    PetOnTestClock p;
    p.pet.rec.flyCount = flies;
    p.test.randomValues = {0};  // Random(1000) = 0
    p.pet.RespondStroke(2, nullptr);
    EXPECT_EQ(p.pet.rec.flyCount, flies > 0 ? flies - 1 : 0);
    EXPECT_TRUE(p.test.randomValues.empty());  // drawn even with no fly to lose
  }
}

// Each set bit of learnMask picks a pattern row by its bit index. Each picked row becomes
// band*(1-c) + old*c, with c = 0.95f at strength 2. For row 0, column 0: 0.1*0.05 + 0.5*0.95 =
// 0.48.
TEST(ResponsesTest, AStrokeTeachesTheVoiceToTheMotionJustShown) {
  const float bands[8] = {0.1f, 0.2f, 0.05f, 0.0f, 0.3f, 0.1f, 0.05f, 0.2f};
  PetOnTestClock p;
  Pet& pet = p.pet;
  for (int row = 0; row < 8; ++row)
    for (int j = 0; j < 8; ++j) pet.rec.voicePatterns[row][j] = 0.5f;
  pet.figure.learnMask = 5;  // bits 1 and 4: rows 0 and 2
  pet.RespondStroke(2, bands);
  for (int row = 0; row < 8; ++row)
    for (int j = 0; j < 8; ++j) {
      // Only rows 0 and 2 move; the other rows keep 0.5.
      const float expected = row == 0 || row == 2
                                 ? Stored(bands[j] * (1 - static_cast<double>(0.95f)) +
                                          0.5 * static_cast<double>(0.95f))
                                 : 0.5f;
      EXPECT_EQ(pet.rec.voicePatterns[row][j], expected) << row << "," << j;
    }
  // 5 % of the way toward the voice.
  EXPECT_NEAR(pet.rec.voicePatterns[0][0], 0.5 + 0.05 * (0.1 - 0.5), 1e-6);
}

// c is 0.998^strength, but never above 0.95. At strength 100, c is 0.8186, so a pattern starting
// at 0 and taught all-ones bands reaches 1-c. At strength 25, 0.998^25 ≈ 0.951, so the 0.95 cap
// still holds.
TEST(ResponsesTest, AStrongStrokeTeachesMore) {
  const float bands[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  PetOnTestClock p;
  p.pet.figure.learnMask = 2;
  p.pet.RespondStroke(100, bands);  // c = 0.998^100 = 0.8186
  EXPECT_NEAR(p.pet.rec.voicePatterns[1][3], 1 - 0.8186, 1e-4);
  PetOnTestClock q;
  q.pet.figure.learnMask = 2;
  q.pet.RespondStroke(25, bands);  // up to 25 the share stays at 5 %
  EXPECT_NEAR(q.pet.rec.voicePatterns[1][3], 0.05, 1e-6);
}

// Mask 0 picks no row. Mask 127 picks rows 0 to 6, but null bands mean there is nothing to teach.
// Either way every pattern stays 0.
TEST(ResponsesTest, NoTeachingOutsideTheWindowOrWithoutVoice) {
  const float bands[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  PetOnTestClock p;
  p.pet.figure.learnMask = 0;
  p.pet.RespondStroke(10, bands);
  PetOnTestClock q;
  q.pet.figure.learnMask = 127;
  q.pet.RespondStroke(10, nullptr);
  for (int row = 0; row < 8; ++row)
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(p.pet.rec.voicePatterns[row][j], 0.0f);
      EXPECT_EQ(q.pet.rec.voicePatterns[row][j], 0.0f);
    }
}

// A pet in the mood to obey: calm, happy, not lonely, idle.
void Content(Pet& pet) {
  pet.rec.anger = 0.1f;
  pet.rec.happiness = 0.8f;
  pet.rec.loneliness = 0.1f;
  pet.figure.motion = 0;
}

// Row 7 holds the ambient average: it keeps k = 0.9999 of its old value and takes 1-k of each
// heard buffer. Each match score is 1 minus the summed absolute difference between a row and the
// bands. These bands sum to 1.0, so an all-zero row scores 0, and row 7 after one step scores 1 -
// 0.9999.
TEST(ResponsesTest, TheVoiceScoresAndTheAmbientAverage) {
  const float bands[8] = {0.2f, 0.1f, 0.0f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f};
  PetOnTestClock p;
  Pet& pet = p.pet;
  for (int j = 0; j < 8; ++j) pet.rec.voicePatterns[2][j] = bands[j];
  pet.voice.voiceMatch[4] = 0.25f;
  pet.RespondVoice(bands);
  EXPECT_EQ(pet.voice.voiceMatchPrev[4], 0.25f);
  const double k = 0.9999f;
  for (int j = 0; j < 8; ++j) EXPECT_EQ(pet.rec.voicePatterns[7][j], Stored((1 - k) * bands[j]));
  EXPECT_EQ(pet.voice.voiceMatch[2], 1.0f);  // the taught voice itself
  // An empty pattern: 1 - the sum of the bands.
  EXPECT_NEAR(pet.voice.voiceMatch[0], 1 - 1.0, 1e-6);
  EXPECT_NEAR(pet.voice.voiceMatch[7], 1 - 0.9999 * 1.0, 1e-6);
}

// A pet taught voice V for motion bit 2 (row 1), whose ambient average has settled on another
// sound, hears V after silence.
struct Taught : PetOnTestClock {
  // Both arrays sum to 1 and share no band. Against silence, the voice therefore scores 1 - 1 = 0,
  // and the ambient row moves only slightly.
  float voice[8] = {0.4f, 0.3f, 0.2f, 0.1f, 0, 0, 0, 0};
  float ambient[8] = {0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f};
  Taught() {
    for (int j = 0; j < 8; ++j) {
      pet.rec.voicePatterns[1][j] = voice[j];
      pet.rec.voicePatterns[7][j] = ambient[j];
    }
    Content(pet);
    const float silence[8] = {};
    pet.RespondVoice(silence);  // the taught pattern scores 0 against silence
  }
};

// Row 1's match rises from 0 to 1 while the ambient match stays low. A draw of 32767 never falls
// below a match, so only p = 1, with draw 0, passes. That sets 2^1 = 2.
TEST(ResponsesTest, ARisingMatchWellAboveTheAmbientOneRequestsItsMotion) {
  Taught t;
  // Draws for p = 0 .. 6: r / 32767 < voiceMatch[p] sets bit 2^p.
  t.test.randValues = {32767, 0, 32767, 32767, 32767, 32767, 32767};
  t.pet.RespondVoice(t.voice);
  EXPECT_FLOAT_EQ(t.pet.voice.voiceMatch[1], 1.0f);
  EXPECT_LT(t.pet.voice.voiceMatch[7], 0.5f);
  EXPECT_EQ(t.pet.figure.requestedMotion, 2);
  EXPECT_TRUE(t.test.randValues.empty());  // seven draws
}

// Each mood breaks one condition of Content: anger, happiness, loneliness or an ongoing motion.
// Scoring and ambient learning still run; only the draws and the request are skipped.
TEST(ResponsesTest, TheMoodGateStopsRequestsButNotTheScores) {
  struct Mood {
    float anger, happiness, loneliness;
    int motion;
  };
  for (const Mood& m : {Mood{0.6f, 0.8f, 0.1f, 0}, Mood{0.1f, 0.5f, 0.1f, 0},
                        Mood{0.1f, 0.8f, 0.5f, 0}, Mood{0.1f, 0.8f, 0.1f, 4}}) {
    Taught t;
    t.pet.rec.anger = m.anger;
    t.pet.rec.happiness = m.happiness;
    t.pet.rec.loneliness = m.loneliness;
    t.pet.figure.motion = m.motion;
    t.pet.figure.requestedMotion = 0;
    t.test.randValues = {0, 0, 0, 0, 0, 0, 0};
    const float row7 = t.pet.rec.voicePatterns[7][0];
    t.pet.RespondVoice(t.voice);
    EXPECT_EQ(t.pet.figure.requestedMotion, 0);
    EXPECT_FLOAT_EQ(t.pet.voice.voiceMatch[1], 1.0f);
    EXPECT_NE(t.pet.rec.voicePatterns[7][0], row7);
    EXPECT_EQ(t.test.randValues.size(), 7u);  // no draws
  }
}

// With every draw at 32767, no bit is set, so the pending 64 is overwritten with 0.
TEST(ResponsesTest, AFoundVoiceReplacesThePendingRequestEvenWithNothing) {
  Taught t;
  t.pet.figure.requestedMotion = 64;
  t.test.randValues = {32767, 32767, 32767, 32767, 32767, 32767, 32767};
  t.pet.RespondVoice(t.voice);
  EXPECT_EQ(t.pet.figure.requestedMotion, 0);
  // Without a recognised voice a pending request stays.
  t.pet.figure.requestedMotion = 64;
  // The match is already 1 and cannot rise again, so no voice is recognised this time.
  t.pet.RespondVoice(t.voice);  // the match no longer rises
  EXPECT_EQ(t.pet.figure.requestedMotion, 64);
}

// All pattern rows of a new pet are empty. Over 300 mixed buffers, only the ambient row learns,
// and no request ever appears.
TEST(ResponsesTest, ABrandNewPetRequestsNothing) {
  PetOnTestClock p;
  Pet& pet = p.pet;
  Content(pet);
  const float loud[8] = {0.3f, 0.2f, 0.1f, 0.1f, 0.05f, 0.05f, 0.1f, 0.1f};
  const float quiet[8] = {0.05f, 0, 0, 0, 0, 0, 0, 0.01f};
  const float none[8] = {};
  for (int t = 0; t < 300; ++t) {
    pet.RespondVoice(t % 3 == 0 ? loud : t % 3 == 1 ? quiet : none);
    ASSERT_EQ(pet.figure.requestedMotion, 0) << t;
  }
}

}  // namespace
}  // namespace pumo::testing
