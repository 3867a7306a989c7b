#include <string>

#include "base/datetime.h"
#include "pet/pet.h"
#include "pet/reports.h"

namespace pumo {

namespace {

// The dance hour is 01:00:00.000 up to, not including, 02:00:00.000.
bool InDanceHour(double t) {
  const int ms = TimeOfDayMs(t);
  return ms >= 3600000 && ms < 7200000;
}

// The first rule that holds names the pet's condition. Thresholds compare the stored float,
// widened, with the double constant: a happiness stored as 0.8f (0.80000001) is above 0.8.
Condition ConditionOf(const PumoRecord& r) {
  const double happiness = r.happiness, anger = r.anger;
  const bool dancing = InDanceHour(r.lastStep);
  if (dancing && happiness >= 0.8 && anger > 0.8 && r.danceStage == 2 && r.danceLevel > 35)
    return Condition::DancingWildly;
  if (dancing && happiness >= 0.8 && r.danceStage == 2) return Condition::Dancing;
  if (static_cast<double>(r.fullness) < 0.5) return Condition::Hungry;
  if (static_cast<double>(r.sickness) > 0.8) return Condition::Sick;
  if (static_cast<double>(r.temperature) > 38) return Condition::Feverish;
  if (static_cast<double>(r.health) < 0.2) return Condition::Unhealthy;
  if (static_cast<double>(r.moisture) > 0.8) return Condition::Soggy;
  if (static_cast<double>(r.moisture) < 0.2) return Condition::Dry;
  if (static_cast<double>(r.smell) > 0.8) return Condition::Smelly;
  if (happiness < 0.2) return Condition::Crying;
  if (happiness < 0.4) return Condition::Depressed;
  if (anger > 0.8) return Condition::Furious;
  if (anger > 0.5) return Condition::Angry;
  if (static_cast<double>(r.loneliness) > 0.6) return Condition::Lonely;
  if (happiness > 0.8) return Condition::HighSpirits;
  return Condition::Fine;
}

const char* ConditionText(Condition condition) {
  switch (condition) {
    case Condition::DancingWildly: return "踊り狂っています";
    case Condition::Dancing: return "踊っています";
    case Condition::Hungry: return "おなかがすいているようです";
    case Condition::Sick: return "病気です";
    case Condition::Feverish: return "熱があるようです";
    case Condition::Unhealthy: return "健康状態があまりよくないようです";
    case Condition::Soggy: return "ふやけているようです";
    case Condition::Dry: return "乾燥しているようです";
    case Condition::Smelly: return "臭っているようです";
    case Condition::Crying: return "泣いています";
    case Condition::Depressed: return "落ち込んでいるようです";
    case Condition::Furious: return "激怒しています";
    case Condition::Angry: return "怒っているようです";
    case Condition::Lonely: return "寂しいようです";
    case Condition::HighSpirits: return "ご機嫌です";
    case Condition::Fine: break;
  }
  return "元気です";
}

}  // namespace

Observation Pet::Observe() const {
  Observation o;
  o.name = Name();
  const DateTimeParts born = DecodeDateTime(rec.birthday);
  o.birthYear = born.year;
  o.birthMonth = born.month;
  o.birthDay = born.day;
  o.weightGrams = RoundNear(static_cast<double>(rec.weight) * 200);
  o.flies = rec.flyCount;
  o.moisturePercent = RoundNear(static_cast<double>(rec.moisture) * 100);
  o.smellPercent = RoundNear(static_cast<double>(rec.smell) * 100);
  o.condition = ConditionOf(rec);
  return o;
}

std::string ObservationText(const Observation& o) {
  std::string text;
  text += "名前\t" + o.name + "\n";
  text += "誕生日\t" + std::to_string(o.birthYear) + "年" + std::to_string(o.birthMonth) + "月" +
          std::to_string(o.birthDay) + "日\n";
  text += "体重\t" + std::to_string(o.weightGrams) + "g\n";
  text += "ハエ\t" + std::to_string(o.flies) + "匹\n";
  text += "水分\t" + std::to_string(o.moisturePercent) + "%\n";
  text += "臭い\t" + std::to_string(o.smellPercent) + "%\n";
  text += "\n";
  text += o.name + "は" + ConditionText(o.condition) + "。";
  return text;
}

}  // namespace pumo
