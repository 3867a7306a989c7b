#pragma once
// The pet's diary as the core sees it. The core hands over plain hourly samples of the stats and
// the events of the pet's life, in batches, to a store that the platform opens (the game's is a
// SQLite file written on a thread of its own, diary/). The core never waits on the store and
// learns nothing back from it but a trouble to tell the player: a diary that cannot be kept must
// never hold up or hurt the pet.
#include <cstdint>
#include <string>
#include <vector>

namespace pumo {

// The diary's file, in the folder of "pumo.dat".
inline constexpr const char kDiaryFileName[] = "diary.sqlite";

// Grams per unit of the record's weight: the weight as the observation tells it, and as the
// diary's chart and its CSV give it. The other stats are shown in percent of 0..1.
inline constexpr double kDiaryGramsPerWeight = 200;

// The stats after the life step that completed an hour of the pet's life.
struct DiarySample {
  // The hour of life the sample ends: the step that completed it is the (60 * hour)-th step
  // counted from the birthday's minute (that minute's step being the first). The key of the
  // sample: when a clock set back lives an hour again, the first sample of it stays.
  long long hour = 0;
  double time = 0;  // day time (local) of that step
  float weight = 0, fullness = 0, moisture = 0, health = 0, sickness = 0, smell = 0, happiness = 0,
        loneliness = 0, anger = 0;
  int flyCount = 0;
  std::uint32_t bodyColour = 0;  // 0x00BBGGRR, as the record holds it
};

// The values are stored in the diary file: never renumber them.
enum class DiaryEventKind : int {
  Meal = 1,           // value: the food's index 0..7
  Stroke = 2,         // the start of a spell of strokes
  RoughTouch = 3,     // the start of a spell of rough touches
  VoiceTaught = 4,    // the start of a spell of strokes that taught a voice; value: motion bits
  VoiceAnswered = 5,  // the pet answered a voice; value: the motion bits it asked for
  Photograph = 6,     // text: the photograph's file name (without its folder)
  NewPet = 7,         // text: the new pet's name (UTF-8)
};

struct DiaryEvent {
  DiaryEventKind kind = DiaryEventKind::Meal;
  double time = 0;  // day time (local) of the moment it happened
  int value = 0;
  std::string text;
};

// What one write holds: the store writes each batch in one transaction.
struct DiaryBatch {
  std::vector<DiarySample> samples;
  std::vector<DiaryEvent> events;
  bool empty() const { return samples.empty() && events.empty(); }
};

enum class DiaryTrouble {
  None,
  // The diary file was damaged: it was kept aside as "diary.sqlite.bad" (with its -wal and -shm
  // files) and a new diary was started.
  Renewed,
  // The diary cannot be opened or written (read-only folder, full disk, a file that is not a
  // database and cannot be set aside): what is handed to it is lost until it can again.
  Unavailable,
};

class DiaryStore {
 public:
  virtual ~DiaryStore() = default;
  // Queues the batch to be written in one transaction and returns at once; a batch that cannot
  // be written is dropped. Destroying the store writes what is queued first.
  virtual void Write(DiaryBatch&& batch) = 0;
  // The trouble met since the last call, or None; each kind is reported at most once per store,
  // so the player hears of a full disk once, not every hour.
  virtual DiaryTrouble TakeTrouble() = 0;
};

struct DiaryOpening {
  std::string path;     // the diary file: "diary.sqlite" in the folder of "pumo.dat"
  double birthday = 0;  // the pet the diary belongs to (day time)
  // A new pet was just made: a diary already there is the previous pet's, and is kept under
  // the name "diary-yyyymmdd_hhnnss.sqlite" for `now`, beside it. So is a diary that belongs to
  // a pet of another birthday.
  bool newPet = false;
  double now = 0;  // day time (local)
  // Tests only: the most pages the database may grow to (SQLite's max_page_count), which makes
  // a full disk; 0: no limit.
  long long pageLimit = 0;
};

}  // namespace pumo
