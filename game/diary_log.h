#pragma once
// The game's side of the diary: it gathers what the tick sees (the catch-up's hourly samples,
// meals, spells of strokes and rough touches, voices, photographs, a new pet) into one pending
// batch and hands it to the store a minute at a time, so the disk sees one transaction a minute
// at most, never one per event. Without a store (none opened, or the platform keeps no diary)
// every call does nothing, and the game plays exactly as it would without a diary.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diary.h"
#include "base/platform.h"

namespace pumo {

class DiaryLog {
 public:
  // A spell of strokes, rough touches or teaching ends after this many seconds without one of
  // its kind: the pet is handled many times a second, and the diary records the spell once.
  static constexpr double kSpellGapSeconds = 5;

  // `store` may be null: no diary is kept.
  explicit DiaryLog(std::unique_ptr<DiaryStore> store);
  ~DiaryLog();  // hands the pending batch over; the store then writes it before it closes
  DiaryLog(const DiaryLog&) = delete;
  DiaryLog& operator=(const DiaryLog&) = delete;

  bool keeping() const { return store_ != nullptr; }

  // Where the catch-up appends its hourly samples (null without a store, so that the life
  // gathers nothing).
  std::vector<DiarySample>* hours() { return store_ ? &pending_.samples : nullptr; }
  // An event of its own (a meal, a voice answered, a photograph, a new pet).
  void Add(DiaryEventKind kind, double time, int value = 0, std::string text = {});
  // One touch of a spell kind (Stroke, RoughTouch, VoiceTaught) at `time`: recorded when it
  // starts a spell, that is when no touch of that kind came in the kSpellGapSeconds before it
  // (or the clock went back). `value` goes with the spell's first touch.
  void Touch(DiaryEventKind kind, double time, int value = 0);
  // Hands the pending batch to the store, if there is anything in it.
  void Flush();
  // The box to show for the store's latest trouble, each kind once, in the language of
  // `lookUp`.
  std::optional<Notice> TakeNotice(const Translate& lookUp);

 private:
  std::unique_ptr<DiaryStore> store_;
  DiaryBatch pending_;
  // The time of the latest touch of each spell kind (by the kind's value); NaN before the first.
  double lastTouch_[8];
};

}  // namespace pumo
