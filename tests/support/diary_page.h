#pragma once
// A generated month of the pet's diary as the reader hands it to the window: a point every hour
// with lines that wander like a pet's, and events of every kind, meals of every food among them.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "diary/diary_reader.h"

namespace pumo::testing {

constexpr long long kMonthEndUtc = 1797465600;  // 2026-12-17 00:00 UTC
constexpr int kMonthHours = 30 * 24;

// The counts of each kind in MonthPage(): meals are fed three times a day in turn of the foods.
struct MonthCounts {
  int meals = 30 * 3, strokes = 30 * 2, rough = 12, voicesTaught = 6, voicesAnswered = 10,
      photographs = 4, newPets = 1;
};

inline DiaryPage MonthPage() {
  DiaryPage page;
  page.fromUtc = kMonthEndUtc - kMonthHours * 3600LL;
  page.toUtc = kMonthEndUtc;
  for (int h = 0; h < kMonthHours; ++h) {
    const double day = h / 24.0;
    DiaryPoint p;
    p.utc = page.fromUtc + h * 3600LL;
    p.weight = static_cast<float>(0.6 + 0.02 * day + 0.03 * std::sin(day * 2.1));
    p.happiness = static_cast<float>(0.6 + 0.3 * std::sin(day * 0.9));
    p.health = static_cast<float>(0.8 - 0.3 * std::exp(-std::pow(day - 18, 2) / 4));
    p.fullness = static_cast<float>(0.5 + 0.4 * std::cos((h % 24) * 0.26));
    p.loneliness = static_cast<float>(0.2 + 0.15 * std::sin(day * 0.5 + 1));
    page.points.push_back(p);
  }
  const MonthCounts n;
  auto mark = [&page](long long hour, DiaryEventKind kind, int value = 0, std::string text = {}) {
    page.marks.push_back({page.fromUtc + hour * 3600 + 600, kind, value, std::move(text)});
  };
  mark(0, DiaryEventKind::NewPet, 0, "ぷも");
  for (int i = 0; i < n.meals; ++i) mark(i * 8 + 1, DiaryEventKind::Meal, i % 8);
  for (int i = 0; i < n.strokes; ++i) mark(i * 12 + 3, DiaryEventKind::Stroke);
  for (int i = 0; i < n.rough; ++i) mark(i * 60 + 5, DiaryEventKind::RoughTouch);
  for (int i = 0; i < n.voicesTaught; ++i) mark(i * 120 + 6, DiaryEventKind::VoiceTaught, 4);
  for (int i = 0; i < n.voicesAnswered; ++i) mark(i * 72 + 7, DiaryEventKind::VoiceAnswered, 4);
  for (int i = 0; i < n.photographs; ++i)
    mark(i * 180 + 9, DiaryEventKind::Photograph, 0, "20261201_120000.jpg");
  std::sort(page.marks.begin(), page.marks.end(),
            [](const DiaryMark& a, const DiaryMark& b) { return a.utc < b.utc; });
  return page;
}

}  // namespace pumo::testing
