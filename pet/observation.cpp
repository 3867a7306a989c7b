/*
 * Turns the pet's record into an Observation value, and that value into text. Observe copies the
 * name, the birthday as decoded by DecodeDateTime, and the flies. It scales weight, moisture and
 * smell to rounded whole numbers, and ConditionOf picks one condition through rules tried in
 * order. ObservationText depends only on that value and a translator. It looks up each line
 * template and the condition sentence under "Observation" and fills in the numbers and the name.
 */
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/datetime.h"
#include "base/translate.h"
#include "pet/pet.h"
#include "pet/reports.h"

namespace pumo {

namespace {

// The dance hour is 01:00:00.000 up to, not including, 02:00:00.000.
bool InDanceHour(double t) {
  // 3600000 ms is one hour, so this accepts the whole second hour of the day as TimeOfDayMs counts
  // it.
  const int ms = TimeOfDayMs(t);
  return ms >= 3600000 && ms < 7200000;
}

// The first rule that holds names the pet's condition. Thresholds compare the stored float,
// widened, with the double constant: a happiness stored as 0.8f (0.80000001) is above 0.8.
Condition ConditionOf(const PumoRecord& r) {
  const double happiness = r.happiness, anger = r.anger;
  // Dancing is judged at the record's lastStep, the minute the life was simulated up to, not at
  // the platform's clock.
  const bool dancing = InDanceHour(r.lastStep);
  // This rule holds only when the next one also holds, so it must be tried first; otherwise
  // DancingWildly would never be chosen.
  if (dancing && happiness >= 0.8 && anger > 0.8 && r.danceStage == 2 && r.danceLevel > 35)
    return Condition::DancingWildly;
  if (dancing && happiness >= 0.8 && r.danceStage == 2) return Condition::Dancing;
  // Hunger outranks every health rule: fullness 0.4 with sickness 0.9 reports Hungry, not Sick.
  if (static_cast<double>(r.fullness) < 0.5) return Condition::Hungry;
  if (static_cast<double>(r.sickness) > 0.8) return Condition::Sick;
  if (static_cast<double>(r.temperature) > 38) return Condition::Feverish;
  if (static_cast<double>(r.health) < 0.2) return Condition::Unhealthy;
  if (static_cast<double>(r.moisture) > 0.8) return Condition::Soggy;
  if (static_cast<double>(r.moisture) < 0.2) return Condition::Dry;
  if (static_cast<double>(r.smell) > 0.8) return Condition::Smelly;
  // Tried before Depressed because any happiness below 0.2 is also below 0.4.
  if (happiness < 0.2) return Condition::Crying;
  if (happiness < 0.4) return Condition::Depressed;
  // Tried before Angry for the same reason: anger above 0.8 is also above 0.5.
  if (anger > 0.8) return Condition::Furious;
  if (anger > 0.5) return Condition::Angry;
  if (static_cast<double>(r.loneliness) > 0.6) return Condition::Lonely;
  // Comes after the mood rules, so happiness 0.9 with loneliness 0.7 reports Lonely.
  if (happiness > 0.8) return Condition::HighSpirits;
  return Condition::Fine;
}

// The sentence about the pet named %1, one whole template for each condition, so that another
// language is free to place the name.
const char* ConditionSentence(Condition condition) {
  // Fine, and any value outside the enum, leave the switch and get the sentence below.
  switch (condition) {
    case Condition::DancingWildly:
      return PUMO_TRANSLATABLE("Observation", "%1は踊り狂っています。");
    case Condition::Dancing: return PUMO_TRANSLATABLE("Observation", "%1は踊っています。");
    case Condition::Hungry:
      return PUMO_TRANSLATABLE("Observation", "%1はおなかがすいているようです。");
    case Condition::Sick: return PUMO_TRANSLATABLE("Observation", "%1は病気です。");
    case Condition::Feverish: return PUMO_TRANSLATABLE("Observation", "%1は熱があるようです。");
    case Condition::Unhealthy:
      return PUMO_TRANSLATABLE("Observation", "%1は健康状態があまりよくないようです。");
    case Condition::Soggy: return PUMO_TRANSLATABLE("Observation", "%1はふやけているようです。");
    case Condition::Dry: return PUMO_TRANSLATABLE("Observation", "%1は乾燥しているようです。");
    case Condition::Smelly: return PUMO_TRANSLATABLE("Observation", "%1は臭っているようです。");
    case Condition::Crying: return PUMO_TRANSLATABLE("Observation", "%1は泣いています。");
    case Condition::Depressed:
      return PUMO_TRANSLATABLE("Observation", "%1は落ち込んでいるようです。");
    case Condition::Furious: return PUMO_TRANSLATABLE("Observation", "%1は激怒しています。");
    case Condition::Angry: return PUMO_TRANSLATABLE("Observation", "%1は怒っているようです。");
    case Condition::Lonely: return PUMO_TRANSLATABLE("Observation", "%1は寂しいようです。");
    case Condition::HighSpirits: return PUMO_TRANSLATABLE("Observation", "%1はご機嫌です。");
    case Condition::Fine: break;
  }
  return PUMO_TRANSLATABLE("Observation", "%1は元気です。");
}

}  // namespace

Observation Pet::Observe() const {
  Observation o;
  o.name = Name();
  const DateTimeParts born = DecodeDateTime(rec.birthday);
  o.birthYear = born.year;
  o.birthMonth = born.month;
  o.birthDay = born.day;
  // Weight 1.5 gives 300 g. The record is not clamped here, so a weight below 0.5 still shows
  // below 100 g.
  o.weightGrams = RoundNear(static_cast<double>(rec.weight) * 200);
  o.flies = rec.flyCount;
  // Moisture 0.456 gives 46.
  o.moisturePercent = RoundNear(static_cast<double>(rec.moisture) * 100);
  o.smellPercent = RoundNear(static_cast<double>(rec.smell) * 100);
  // Uses the stats as stored, without clamping; a value beyond its range just meets the nearer
  // threshold.
  o.condition = ConditionOf(rec);
  return o;
}

std::string ObservationText(const Observation& o, const Translate& translate) {
  const auto line = [&translate](const char* pattern,
                                 std::initializer_list<std::string_view> args) {
    // Each line is translated first, then filled and ended with a newline, so a translation may
    // reorder the placeholders.
    return FillTemplate(translate("Observation", pattern), args) + "\n";
  };
  // Plain decimal numbers; a birthday that is no date shows as 0 for each part.
  const std::string year = std::to_string(o.birthYear), month = std::to_string(o.birthMonth),
                    day = std::to_string(o.birthDay);
  std::string text;
  text += line(PUMO_TRANSLATABLE("Observation", "名前\t%1"), {o.name});
  text += line(PUMO_TRANSLATABLE("Observation", "誕生日\t%1年%2月%3日"), {year, month, day});
  text += line(PUMO_TRANSLATABLE("Observation", "体重\t%1g"), {std::to_string(o.weightGrams)});
  text += line(PUMO_TRANSLATABLE("Observation", "ハエ\t%1匹"), {std::to_string(o.flies)});
  text += line(PUMO_TRANSLATABLE("Observation", "水分\t%1%"), {std::to_string(o.moisturePercent)});
  text += line(PUMO_TRANSLATABLE("Observation", "臭い\t%1%"), {std::to_string(o.smellPercent)});
  // A blank line separates the tab-separated table from the sentence. The sentence gets no
  // trailing newline.
  text += "\n";
  text += FillTemplate(translate("Observation", ConditionSentence(o.condition)), {o.name});
  return text;
}

}  // namespace pumo
