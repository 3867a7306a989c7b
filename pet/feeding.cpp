// Feeding: a meal fills the stomach at once, tints the colour the body drifts to, and starts
// three timed effects (moisture, health, smell) that the life step applies minute by minute.
#include "pet/feeding.h"

#include <string>

#include "base/stored_float.h"
#include "base/translate.h"
#include "pet/pet.h"

namespace pumo {

namespace {

// The table keeps per-minute rates: the 32-bit float nearest to total / minutes.
constexpr float Rate(double total, int minutes) { return static_cast<float>(total / minutes); }

// What is left of a running effect joins the new meal's total, spread over the new meal's
// minutes.
void Blend(float& rate, std::int32_t& steps, float foodRate, int foodSteps) {
  Set(rate,
      (steps * static_cast<double>(rate) + foodSteps * static_cast<double>(foodRate)) / foodSteps);
  steps = foodSteps;
}

}  // namespace

const std::array<FoodInfo, 8> foodTable = {{
    {PUMO_TRANSLATABLE("Food", "ご飯"), 0.2f, 180, Rate(0.01, 180), 0x00000080, 180,
     Rate(0.03, 180), 180, Rate(0.01, 180)},
    {PUMO_TRANSLATABLE("Food", "麺"), 0.15f, 120, Rate(0.05, 120), 0x0000FF00, 360,
     Rate(-0.03, 360), 180, Rate(0.05, 180)},
    {PUMO_TRANSLATABLE("Food", "肉"), 0.25f, 180, Rate(-0.05, 180), 0x00000000, 120,
     Rate(0.01, 120), 240, Rate(0.2, 240)},
    {PUMO_TRANSLATABLE("Food", "魚"), 0.18f, 180, Rate(-0.05, 180), 0x00808080, 120,
     Rate(0.03, 120), 120, Rate(-0.05, 120)},
    {PUMO_TRANSLATABLE("Food", "野菜"), 0.1f, 120, Rate(0.03, 120), 0x000000FF, 240, Rate(0.2, 240),
     120, Rate(-0.01, 120)},
    {PUMO_TRANSLATABLE("Food", "果物"), 0.1f, 60, Rate(0.07, 60), 0x0000C0FF, 120, Rate(0.02, 120),
     60, Rate(-0.05, 60)},
    {PUMO_TRANSLATABLE("Food", "お菓子"), 0.08f, 60, Rate(-0.2, 60), 0x00FF8000, 180,
     Rate(-0.1, 180), 120, Rate(0.1, 120)},
    {PUMO_TRANSLATABLE("Food", "牛乳"), 0.05f, 60, Rate(0.1, 60), 0x00FFFFFF, 120, Rate(0.1, 120),
     60, Rate(-0.2, 60)},
}};

bool WillEat(float fullness, int foodIndex) {
  return foodIndex >= 0 && foodIndex < static_cast<int>(foodTable.size()) && !(fullness >= 0.9);
}

std::optional<Notice> Pet::Feed(int foodIndex) {
  // The index comes from the food buttons; anything else is no food at all.
  if (foodIndex < 0 || foodIndex >= static_cast<int>(foodTable.size())) return std::nullopt;
  const FoodInfo& food = foodTable[static_cast<std::size_t>(foodIndex)];
  PumoRecord& r = rec;
  const Translate& lookUp = platform.translate;
  const std::string caption = lookUp("Feeding", PUMO_TRANSLATABLE("Feeding", "食事"));
  if (!WillEat(r.fullness, foodIndex)) {
    return Notice{lookUp("Feeding", PUMO_TRANSLATABLE("Feeding", "これ以上食べられないようです")),
                  caption};
  }
  Set(r.fullness, r.fullness + static_cast<double>(food.fill));
  Blend(r.moistureRate, r.moistureSteps, food.moistureRate, food.moistureSteps);
  r.targetColour = BlendColour(r.targetColour, food.colour, food.fill);
  Blend(r.healthRate, r.healthSteps, food.healthRate, food.healthSteps);
  Blend(r.smellRate, r.smellSteps, food.smellRate, food.smellSteps);
  // Every meal moves happiness 5 % of the way toward 0.6 and calms the pet.
  Set(r.happiness, r.happiness * 0.95 + 0.03);
  Set(r.anger, r.anger * 0.8);
  ClampStats();
  return Notice{FillTemplate(lookUp("Feeding", PUMO_TRANSLATABLE("Feeding", "「%1」を与えました")),
                             {lookUp("Food", food.name)}),
                caption};
}

}  // namespace pumo
