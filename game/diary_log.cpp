// The pending diary batch and the spells that keep a stroke a second from becoming an event a
// second. Times are the platform's local day time, as everywhere in the game.
#include "game/diary_log.h"

#include <cmath>
#include <limits>
#include <utility>

namespace pumo {

namespace {

void ClearTouches(double (&times)[8]) {
  for (double& t : times) t = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

DiaryLog::DiaryLog(std::unique_ptr<DiaryStore> store) : store_(std::move(store)) {
  ClearTouches(lastTouch_);
}

DiaryLog::~DiaryLog() { Flush(); }

void DiaryLog::Add(DiaryEventKind kind, double time, int value, std::string text) {
  if (!store_) return;
  pending_.events.push_back(DiaryEvent{kind, time, value, std::move(text)});
}

void DiaryLog::Touch(DiaryEventKind kind, double time, int value) {
  if (!store_) return;
  const int slot = static_cast<int>(kind) & 7;
  const double last = lastTouch_[slot];
  lastTouch_[slot] = time;
  // A clock set back starts a new spell rather than swallowing touches until it catches up.
  const bool continues = time >= last && (time - last) * 86400 <= kSpellGapSeconds;
  if (!continues) Add(kind, time, value);
}

void DiaryLog::Flush() {
  if (!store_ || pending_.empty()) return;
  store_->Write(std::move(pending_));
  pending_ = DiaryBatch{};
}

std::optional<Notice> DiaryLog::TakeNotice(const Translate& lookUp) {
  if (!store_) return std::nullopt;
  const char* text = nullptr;
  switch (store_->TakeTrouble()) {
    case DiaryTrouble::Renewed:
      text = PUMO_TRANSLATABLE("Diary",
                               "日記のファイルが壊れていたため、新しい日記を始めました。\n"
                               "壊れたファイルは「diary.sqlite.bad」として残してあります。");
      break;
    case DiaryTrouble::Unavailable:
      text = PUMO_TRANSLATABLE(
          "Diary",
          "日記を書き込めませんでした。\n"
          "ディスクの空き容量と、ぷものファイルがあるフォルダーを確認してください。\n"
          "ぷもはこのまま元気に暮らせますが、書き込めるようになるまで日記は付きません。");
      break;
    default: return std::nullopt;
  }
  return Notice{lookUp("Diary", text), lookUp("Diary", PUMO_TRANSLATABLE("Diary", "日記"))};
}

}  // namespace pumo
