#include <string>

#include "base/datetime.h"
#include "pet/pumo.h"

namespace pumo {

namespace {

// The dance hour is 01:00:00.000 up to, not including, 02:00:00.000.
bool InDanceHour(double t) {
  const int ms = TimeOfDayMs(t);
  return ms >= 3600000 && ms < 7200000;
}

// The first rule that holds names the pet's condition. Thresholds compare the stored float,
// widened, with the double constant: a happiness stored as 0.8f (0.80000001) is above 0.8.
const char* StatusText(const PumoRecord& r) {
  const double happiness = r.happiness, anger = r.anger;
  const bool dancing = InDanceHour(r.lastStep);
  if (dancing && happiness >= 0.8 && anger > 0.8 && r.danceStage == 2 && r.danceLevel > 35)
    return "踊り狂っています";
  if (dancing && happiness >= 0.8 && r.danceStage == 2) return "踊っています";
  if (static_cast<double>(r.fullness) < 0.5) return "おなかがすいているようです";
  if (static_cast<double>(r.sickness) > 0.8) return "病気です";
  if (static_cast<double>(r.temperature) > 38) return "熱があるようです";
  if (static_cast<double>(r.health) < 0.2) return "健康状態があまりよくないようです";
  if (static_cast<double>(r.moisture) > 0.8) return "ふやけているようです";
  if (static_cast<double>(r.moisture) < 0.2) return "乾燥しているようです";
  if (static_cast<double>(r.smell) > 0.8) return "臭っているようです";
  if (happiness < 0.2) return "泣いています";
  if (happiness < 0.4) return "落ち込んでいるようです";
  if (anger > 0.8) return "激怒しています";
  if (anger > 0.5) return "怒っているようです";
  if (static_cast<double>(r.loneliness) > 0.6) return "寂しいようです";
  if (happiness > 0.8) return "ご機嫌です";
  return "元気です";
}

}  // namespace

void TPumo::ShowObservation() {
  const std::string name = Name();
  const DateTimeParts born = DecodeDateTime(rec.birthday);
  std::string text;
  text += "名前\t" + name + "\n";
  text += "誕生日\t" + std::to_string(born.year) + "年" + std::to_string(born.month) + "月" +
          std::to_string(born.day) + "日\n";
  text += "体重\t" + std::to_string(RoundNear(static_cast<double>(rec.weight) * 200)) + "g\n";
  text += "ハエ\t" + std::to_string(rec.flyCount) + "匹\n";
  text += "水分\t" + std::to_string(RoundNear(static_cast<double>(rec.moisture) * 100)) + "%\n";
  text += "臭い\t" + std::to_string(RoundNear(static_cast<double>(rec.smell) * 100)) + "%\n";
  text += "\n";
  text += name + "は" + StatusText(rec) + "。";
  platform.messageBox(text, "観察", MsgButtons::Ok);
}

}  // namespace pumo
