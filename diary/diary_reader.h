#pragma once
// What the diary window reads from the diary file: the lines of a time range, thinned so that
// twenty years of hours never stall a chart, the events of that range, and the whole diary as
// CSV. It opens the file read-only on its own connection, so it can read while the game's
// writer thread writes (the file is in WAL mode) and can never damage the diary.
#include <string>
#include <vector>

#include "base/diary.h"

namespace pumo {

enum class DiaryRange { Day, Week, Month, Life };

// One point of the lines: the mean of the samples it stands for.
struct DiaryPoint {
  long long utc = 0;  // seconds since 1970-01-01 UTC (the first sample it stands for)
  float weight = 0, happiness = 0, health = 0, fullness = 0, loneliness = 0;
};

struct DiaryMark {
  long long utc = 0;  // seconds since 1970-01-01 UTC
  DiaryEventKind kind = DiaryEventKind::Meal;
  int value = 0;
  std::string text;
};

struct DiaryPage {
  enum class Status {
    Ok,
    Missing,     // no diary file yet (an empty page)
    Unreadable,  // the file cannot be opened or read; `error` says why
  };
  Status status = Status::Ok;
  std::string error;
  long long fromUtc = 0, toUtc = 0;  // the range shown: [fromUtc, toUtc]
  std::vector<DiaryPoint> points;    // in time order, at most maxPoints
  std::vector<DiaryMark> marks;      // in time order
};

// The most marks a page holds: a range with more thins its spells of strokes and rough touches
// first, then its meals, each kind to every n-th in time order; voices, photographs and a new
// pet are always all there (so only those could make a page hold more).
inline constexpr int kDiaryMaxMarks = 2000;

// Reads the range ending at nowUtc (Life: from the first sample or event). A range holding more
// than maxPoints samples is thinned to at most maxPoints points, each the mean of a run of
// neighbouring hours.
DiaryPage ReadDiary(const std::string& path, DiaryRange range, long long nowUtc,
                    int maxPoints = 2000);

// Writes the whole diary as two CSV files, UTF-8 without a byte-order mark, a header row each,
// rows in time order, times in ISO 8601 local time with the UTC offset
// ("2026-12-17T09:00:00+09:00") and in UTC seconds. Numbers have a decimal point and words are
// the file's own, whatever the locale or the interface's language: in one time zone the same
// diary always gives the same bytes.
// - csvPath, a row per sample in the chart's units:
//     time,utc,hour,weight_g,happiness_pct,health_pct,fullness_pct,loneliness_pct,
//     moisture_pct,sickness_pct,smell_pct,anger_pct,flies,colour
//   the weight in grams and the stats in percent, with one decimal; hour: the hour of life;
//   flies: their count; colour: the body's as "#RRGGBB".
// - DiaryEventsCsvPath(csvPath), a row per event: time,utc,kind,value,text
//   kind: meal, stroke, rough_touch, voice_taught, voice_answered, photograph or new_pet (a
//   kind this program does not know: its number); value: the food's number 0..7 for a meal,
//   the motion bits for a voice, else 0; text: a photograph's file name or the new pet's name,
//   quoted as RFC 4180 has it where needed.
// Each is written through a temporary file renamed into place once both are whole. False with
// a reason in `error` when the diary cannot be read or a file cannot be written.
bool ExportDiaryCsv(const std::string& path, const std::string& csvPath, std::string* error);

// The events' file beside the samples' one: "<name>-events.csv" for "<name>.csv" (any case of
// the suffix), else the whole name with "-events.csv" added.
std::string DiaryEventsCsvPath(const std::string& csvPath);

}  // namespace pumo
