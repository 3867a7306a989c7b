#pragma once
// The eight foods the player can carry to the pet, in the order of the food buttons.
#include <array>

#include "base/bitmap.h"

namespace pumo {

struct FoodInfo {
  // UTF-8; the source text, marked under the context "Food", of the name shown in the feeding
  // message, as the button's hint and in the diary.
  const char* name;
  float fill;  // added to fullness; also how strongly the colour is blended in
  int moistureSteps;
  float moistureRate;  // moisture per minute: the meal's total spread over its minutes
  Colour colour;
  int healthSteps;
  float healthRate;
  int smellSteps;
  float smellRate;
};

// Indexed by the food index (the Tag of the food button).
extern const std::array<FoodInfo, 8> foodTable;

// Whether Pet::Feed of that index would be eaten: a food of the table, and a pet not yet full.
bool WillEat(float fullness, int foodIndex);

}  // namespace pumo
