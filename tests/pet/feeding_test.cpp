// Feeding: the food table, refusal when full, the blend of the timed effects and the colour.
#include "pet/feeding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/pet/pet_fixture.h"

namespace pumo {
namespace {

using testing::NewPet;
using testing::TestPlatform;

TEST(Feeding, TableKeepsPerMinuteRatesAsFloats) {
  EXPECT_EQ(foodTable[0].moistureRate, static_cast<float>(0.01 / 180));
  EXPECT_FLOAT_EQ(foodTable[0].moistureRate, 0.000055555556f);
  EXPECT_EQ(foodTable[7].smellRate, static_cast<float>(-0.2 / 60));
  EXPECT_FLOAT_EQ(foodTable[7].smellRate, -0.0033333334f);
  EXPECT_EQ(foodTable[1].healthRate, static_cast<float>(-0.03 / 360));
  EXPECT_EQ(foodTable[2].fill, 0.25f);
  EXPECT_EQ(foodTable[6].colour, 0x00FF8000u);
  const char* names[8] = {"ご飯", "麺", "肉", "魚", "野菜", "果物", "お菓子", "牛乳"};
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(foodTable[i].name, names[i]);
}

TEST(Feeding, NewPetEatsRice) {
  NewPet pet;
  const std::optional<Notice> told = pet->Feed(0);
  const PumoRecord& r = pet->rec;
  EXPECT_FLOAT_EQ(r.fullness, 0.2f);
  EXPECT_EQ(r.moistureRate, static_cast<float>(0.01 / 180));
  EXPECT_EQ(r.moistureSteps, 180);
  EXPECT_EQ(r.healthSteps, 180);
  EXPECT_EQ(r.smellSteps, 180);
  EXPECT_EQ(r.targetColour, 0x00000D80u);
  EXPECT_FLOAT_EQ(r.happiness, 0.505f);
  EXPECT_EQ(r.anger, 0);
  // The box is the window's to show, once the tick is over.
  ASSERT_TRUE(told);
  EXPECT_EQ(told->text, "「ご飯」を与えました");
  EXPECT_EQ(told->caption, "食事");
  EXPECT_TRUE(pet.tp.messages.empty());
}

// The pet speaks through its platform's translation: the food's name is a value of the
// sentence, looked up on its own, and a pet given no name gets the translated default.
TEST(Feeding, NoticesAndTheDefaultNameFollowThePlatformsLanguage) {
  TestPlatform tp;
  tp.platform.translate = [](const char* context, const char* source) -> std::string {
    const std::string key = std::string(context) + "|" + source;
    if (key == "Feeding|「%1」を与えました") return "You gave it “%1”.";
    if (key == "Feeding|食事") return "Meal";
    if (key == "Food|肉") return "Meat";
    if (key == "Pet|ぷも") return "Pumo";
    return source;
  };
  Pet pet(tp.platform, NewPetRecord(tp.platform));
  EXPECT_EQ(pet.Name(), "Pumo");
  const std::optional<Notice> told = pet.Feed(2);
  ASSERT_TRUE(told);
  EXPECT_EQ(told->text, "You gave it “Meat”.");
  EXPECT_EQ(told->caption, "Meal");
}

TEST(Feeding, FullPetRefusesAndNothingChanges) {
  NewPet pet;
  pet->rec.fullness = 0.85f;
  pet->rec.anger = 0.5f;
  const std::optional<Notice> eaten = pet->Feed(2);  // meat, 0.25: accepted and clamped
  EXPECT_EQ(pet->rec.fullness, 1);
  EXPECT_FLOAT_EQ(pet->rec.anger, 0.4f);
  PumoRecord before;
  std::memcpy(&before, &pet->rec, sizeof before);
  const std::optional<Notice> refused = pet->Feed(0);
  EXPECT_EQ(std::memcmp(&before, &pet->rec, sizeof before), 0);
  ASSERT_TRUE(eaten && refused);
  EXPECT_EQ(eaten->text, "「肉」を与えました");
  EXPECT_EQ(refused->text, "これ以上食べられないようです");
  EXPECT_EQ(refused->caption, "食事");
}

TEST(Feeding, JustBelowNineTenthsStillEats) {
  NewPet pet;
  pet->rec.fullness = 0.9f;  // 0.89999998
  const std::optional<Notice> told = pet->Feed(7);
  EXPECT_FLOAT_EQ(pet->rec.fullness, static_cast<float>(0.9f + 0.05f));
  ASSERT_TRUE(told);
  EXPECT_EQ(told->text, "「牛乳」を与えました");
}

TEST(Feeding, WhatIsLeftOfAnEffectJoinsTheNextMeal) {
  NewPet pet;
  pet->Feed(7);  // milk
  EXPECT_EQ(pet->rec.smellSteps, 60);
  pet->rec.smellSteps = 30;  // half an hour later
  pet->rec.fullness = 0;
  pet->Feed(7);
  // -0.1 left and -0.2 new, spread over 60 minutes.
  EXPECT_FLOAT_EQ(pet->rec.smellRate, -0.005f);
  EXPECT_EQ(pet->rec.smellSteps, 60);

  // A different food: its own minutes carry the sum.
  NewPet mixed;
  mixed->Feed(0);  // rice: health +0.03 over 180
  mixed->rec.healthSteps = 90;
  mixed->Feed(1);  // noodles: health -0.03 over 360
  EXPECT_FLOAT_EQ(mixed->rec.healthRate,
                  static_cast<float>((90 * static_cast<double>(static_cast<float>(0.03 / 180)) +
                                      360 * static_cast<double>(static_cast<float>(-0.03 / 360))) /
                                     360));
  EXPECT_EQ(mixed->rec.healthSteps, 360);
}

TEST(Feeding, RepeatedMealsBlendTheColourUntilRoundingStopsIt) {
  NewPet pet;
  const int greens[] = {13, 10, 8, 6, 5, 4, 3, 2, 2, 2};
  for (int green : greens) {
    pet->rec.fullness = 0;
    pet->Feed(0);
    EXPECT_EQ(GreenOf(pet->rec.targetColour), green);
    EXPECT_EQ(RedOf(pet->rec.targetColour), 128);
  }
}

TEST(Feeding, MealCalmsAndPullsHappinessTowardSixTenths) {
  NewPet pet;
  pet->rec.happiness = 1;
  pet->rec.anger = 1;
  pet->Feed(4);
  EXPECT_FLOAT_EQ(pet->rec.happiness, 0.98f);
  EXPECT_FLOAT_EQ(pet->rec.anger, 0.8f);
  EXPECT_EQ(pet->rec.targetColour, BlendColour(0x00001080, 0x000000FF, 0.1f));
}

}  // namespace
}  // namespace pumo
