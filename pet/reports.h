#pragma once
// The observation and the examination as values: which sentence or advice the pet's state
// chose and the numbers they show, apart from the Japanese text made of them, so that the
// window decides when a report is shown and another language can pick other templates.
#include <string>
#include <vector>

#include "base/translate.h"

namespace pumo {

// The observation's sentence, the first rule that holds (in this order).
enum class Condition {
  DancingWildly,
  Dancing,
  Hungry,
  Sick,
  Feverish,
  Unhealthy,
  Soggy,
  Dry,
  Smelly,
  Crying,
  Depressed,
  Furious,
  Angry,
  Lonely,
  HighSpirits,
  Fine,
};

struct Observation {
  std::string name;                                 // UTF-8
  int birthYear = 0, birthMonth = 0, birthDay = 0;  // 0 for a birthday that is no date
  int weightGrams = 0;                              // the weight times 200, rounded
  int flies = 0;
  int moisturePercent = 0, smellPercent = 0;  // rounded
  Condition condition = Condition::Fine;
};

// One advice block of the examination; the rules are tried in this order.
enum class Advice {
  Sick,
  Unhealthy,
  Unhappy,
  Angry,
  Lonely,
  TooManyFlies,
  TooFewFlies,
  StrongSmell,
  WeakSmell,
  TooWet,
  TooDry,
};

struct Examination {
  // The stats after clamping, in percent, rounded.
  int lonelinessPercent = 0, angerPercent = 0, happinessPercent = 0, healthPercent = 0,
      sicknessPercent = 0, smellPercent = 0, moisturePercent = 0;
  int flies = 0;
  std::vector<Advice> advice;  // at most two, in the order given; none: no advice
};

// The captions of the reports' boxes, as source texts: the window looks them up under the
// context "Observation" and "Examination" respectively.
inline constexpr char kObservationCaption[] = PUMO_TRANSLATABLE("Observation", "観察");
inline constexpr char kExaminationCaption[] = PUMO_TRANSLATABLE("Examination", "検査");

// The texts in the player's language (tab-separated lines, UTF-8): each line and sentence is
// looked up through `translate` (contexts "Observation" and "Examination") and filled with the
// values; Untranslated gives them as the game has always shown them.
std::string ObservationText(const Observation& observation,
                            const Translate& translate = Untranslated);
std::string ExaminationText(const Examination& examination,
                            const Translate& translate = Untranslated);
// The OK/Cancel question asked before an examination of the pet named `name`.
std::string ExaminationQuestion(const std::string& name, const Translate& translate = Untranslated);

}  // namespace pumo
