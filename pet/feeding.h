#pragma once
// The eight foods the player can carry to the pet, in the order of the food buttons.
#include <array>

#include "base/bitmap.h"

namespace pumo {

struct FoodInfo {
  const char* name;  // UTF-8; shown in the feeding message and as the button's hint
  float fill;        // added to fullness; also how strongly the colour is blended in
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
