// The diary's costs where the player could feel them: what handing a year of catch-up hours to
// the store costs the UI thread (the queue push alone), how long its writer thread takes to
// write them, and how long the window waits for twenty years of hours thinned to a chart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/temp_folder.h"
#include "diary/diary_reader.h"
#include "diary/diary_sql.h"
#include "diary/sql_diary.h"

namespace pumo {
namespace {

constexpr double kBirthday = 46373.375;  // 2026-12-17 09:00
constexpr long long kYear = 365 * 24;    // hours
constexpr int kWait = 600000;

DiaryBatch HoursFrom(long long first, long long count) {
  DiaryBatch batch;
  batch.samples.reserve(static_cast<std::size_t>(count));
  for (long long h = first; h < first + count; ++h) {
    DiarySample s;
    s.hour = h;
    s.time = kBirthday + h / 24.0;
    s.weight = 100 + static_cast<float>(h % 50);
    s.fullness = static_cast<float>(h % 100);
    s.happiness = 50;
    s.health = 90;
    s.loneliness = static_cast<float>(h % 7);
    s.bodyColour = 0x00336699;
    batch.samples.push_back(s);
  }
  return batch;
}

DiaryOpening OpeningIn(const bench::TempFolder& folder) {
  DiaryOpening o;
  o.path = folder.path() + "diary.sqlite";
  o.birthday = kBirthday;
  o.now = kBirthday;
  return o;
}

// A year of hours written again and again into one diary, timed either for the Write() call
// alone (the UI thread's part of a year's catch-up) or until the year is in the file (the
// writer thread's part).
void TimeYearsWritten(benchmark::State& state, bool untilWritten) {
  bench::TempFolder folder;
  auto store = OpenSqlDiary(OpeningIn(folder));
  store->WaitWritten(kWait);
  long long first = 0;
  for (auto _ : state) {
    DiaryBatch batch = HoursFrom(first, kYear);
    first += kYear;
    const auto start = std::chrono::steady_clock::now();
    store->Write(std::move(batch));
    if (untilWritten) store->WaitWritten(kWait);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    store->WaitWritten(kWait);
  }
}

void BM_WriteCallOfAYear(benchmark::State& state) { TimeYearsWritten(state, false); }
// A fixed count: the timed part is microseconds, and the library would otherwise run the
// untimed writes for as long as it takes those to add up to its half second.
BENCHMARK(BM_WriteCallOfAYear)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_WriteAYear(benchmark::State& state) { TimeYearsWritten(state, true); }
BENCHMARK(BM_WriteAYear)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Twenty years of hours, a meal a few times a day and a spell of strokes every two hours.
class TwentyYears {
 public:
  TwentyYears() {
    auto store = OpenSqlDiary(OpeningIn(folder_));
    for (int year = 0; year < 20; ++year) {
      DiaryBatch batch = HoursFrom(year * kYear, kYear);
      for (long long h = year * kYear; h < (year + 1) * kYear; h += 2) {
        DiaryEvent e;
        e.kind = h % 8 == 0 ? DiaryEventKind::Meal : DiaryEventKind::Stroke;
        e.time = kBirthday + (h + 0.5) / 24.0;
        batch.events.push_back(e);
      }
      store->Write(std::move(batch));
    }
    store->WaitWritten(kWait);
  }
  std::string path() const { return folder_.path() + "diary.sqlite"; }
  // A day past the last hour, in any time zone the benchmark runs in.
  long long nowUtc() const { return 1797465600 + (20 * kYear + 24) * 3600; }

 private:
  bench::TempFolder folder_;
};

void BM_ReadDiary(benchmark::State& state) {
  static TwentyYears diary;
  const auto range = static_cast<DiaryRange>(state.range(0));
  std::size_t points = 0, marks = 0;
  for (auto _ : state) {
    const DiaryPage page = ReadDiary(diary.path(), range, diary.nowUtc(), 2000);
    points = page.points.size();
    marks = page.marks.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["marks"] = static_cast<double>(marks);
}
BENCHMARK(BM_ReadDiary)
    ->ArgName("range")
    ->Arg(static_cast<int>(DiaryRange::Month))
    ->Arg(static_cast<int>(DiaryRange::Life))
    ->Unit(benchmark::kMillisecond);

// The local-to-UTC conversion of a year of hours: asking the zone for each (cached:0), as the
// writer once did, or through the converter the writer uses (cached:1).
void BM_LocalToUtcOfAYear(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    diary_sql::LocalToUtcConverter convert;
    long long sum = 0;
    for (int h = 0; h < kYear; ++h) {
      const double t = kBirthday + h / 24.0;
      sum += cached ? convert(t) : diary_sql::LocalToUtc(t);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LocalToUtcOfAYear)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pumo

BENCHMARK_MAIN();
