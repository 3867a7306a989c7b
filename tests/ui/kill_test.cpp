// The real program killed outright (kill -9) at random moments while it saves: the pet file is a
// whole record every time, old or new, the next start loads it without asking for a name and
// takes over the lock the dead game left, and the temporary files of cut-short saves do not pile
// up. A clock that runs 1500 times fast (libfaketime; the monotonic clock, which drives the
// timers, keeps real time) makes nearly every tick live a minute and save, so a kill lands in
// the middle of a save now and then; every other round waits for a save to begin (its temporary
// file appears) and kills within the next few milliseconds, inside the save. The delays come from
// a seeded generator; PUMO_KILL_SEED replays a run, whose seed every failure names.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "base/datetime.h"
#include "pet/record.h"
#include "tests/support/diary_file.h"
#include "tests/support/program.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using testing::Eventually;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

#ifndef PUMO_SANITIZED
constexpr int kRounds = 30;
#else
// The sanitizers make every start several seconds long; fewer rounds keep the test inside its
// time limit, and the full count runs in the ordinary build.
constexpr int kRounds = 8;
#endif
// On a machine so busy that a start takes seconds, no new round begins after this much time
// once a third of the rounds have run, so the test stays inside its time limit; how many ran is
// recorded with the result.
constexpr std::chrono::seconds kBudget{60};
// A kill at a random moment comes this long at most after the first save of a start: a few
// ticks' worth.
constexpr int kMaxDelayMs = 250;
// A kill inside a save comes this long at most after its temporary file appeared: a save
// (write, flush, rename, flush of the folder) takes about that long on a quick disk.
constexpr int kMaxInSaveDelayUs = 1000;

const double kBirth = EncodeDateTime(2030, 1, 1, 0, 0, 0);

// A grown pet whose fields nothing in the game changes carry marks, so that a record put
// together from two saves, or cut short, shows.
PumoRecord MarkedPet() {
  PumoRecord r{};
  std::memcpy(r.name, "Tama", 4);
  r.birthday = r.lastStep = kBirth;
  r.danceStage = 0x5A5A5A5A;
  r.danceLevel = 7;
  std::memcpy(r.reserved60, "kept", 4);
  std::memcpy(r.reserved68, "keptkept", 8);
  r.restStretch = 0.25f;
  r.targetColour = 0x00001080;
  r.bodyColour = 0x00001080;
  r.moisture = 0.5f;
  r.health = 1;
  r.smell = 0.5f;
  r.weight = 0.8f;
  r.happiness = 0.5f;
  r.temperature = 36.5f;
  r.flyCount = 3;
  for (int p = 0; p < 8; ++p)
    for (int b = 0; b < 8; ++b) r.voicePatterns[p][b] = static_cast<float>(p * 8 + b) / 64;
  std::memcpy(r.reserved412 + 144, "tail", 4);
  return r;
}

// Why the bytes are not a whole record of the marked pet, or "" when they are.
std::string WhatIsWrong(const std::string& bytes) {
  if (bytes.size() != sizeof(PumoRecord)) return "size " + std::to_string(bytes.size());
  PumoRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  const PumoRecord m = MarkedPet();
  std::ostringstream why;
  if (std::memcmp(r.name, m.name, sizeof r.name) != 0) why << "name; ";
  if (r.birthday != m.birthday) why << "birthday; ";
  if (!(r.lastStep >= m.lastStep && r.lastStep < m.lastStep + 3650)) why << "lastStep; ";
  if (r.danceStage != m.danceStage || r.danceLevel != m.danceLevel ||
      std::memcmp(r.reserved60, m.reserved60, 4) != 0 ||
      std::memcmp(r.reserved68, m.reserved68, 8) != 0 || r.restStretch != m.restStretch ||
      r.temperature != m.temperature ||
      std::memcmp(r.reserved412, m.reserved412, sizeof r.reserved412) != 0) {
    why << "a field nothing changes; ";
  }
  // Nobody teaches the pet here; a new pet would have them cleared. (Row 7, the average of all
  // voice heard, follows the silence.)
  if (std::memcmp(r.voicePatterns, m.voicePatterns, 7 * sizeof r.voicePatterns[0]) != 0)
    why << "taught voice patterns; ";
  for (const float v : {r.fullness, r.moisture, r.health, r.smell, r.sickness, r.happiness,
                        r.loneliness, r.anger}) {
    if (!(v >= 0 && v <= 1)) why << "a stat out of range; ";
  }
  if (!(r.weight >= 0.5f && r.weight < 10)) why << "weight; ";
  if (r.flyCount < 0 || r.flyCount > 50) why << "flyCount; ";
  return why.str();
}

double LastStepOf(const std::string& bytes) {
  PumoRecord r{};
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r.lastStep;
}

// A start-at time for libfaketime, in the UTC the program runs in.
std::string FakeStart(double t) {
  const DateTimeParts p = DecodeDateTime(t);
  char text[64];
  std::snprintf(text, sizeof text, "@%04d-%02d-%02d %02d:%02d:%02d x1500", p.year, p.month, p.day,
                p.hour, p.minute, p.second);
  return text;
}

// The process id written first in the lock file, or 0.
long LockHolder(const std::string& lock) { return std::atol(ReadFile(lock).c_str()); }

// The names of the folder that are temporary files of a save.
std::set<std::string> Temps(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) names.insert(name);
  }
  return names;
}

// Tells when a file is created in a folder.
class Creations {
 public:
  explicit Creations(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~Creations() {
    if (fd_ >= 0) ::close(fd_);
  }
  Creations(const Creations&) = delete;
  Creations& operator=(const Creations&) = delete;

  // Forgets what was created so far.
  void Drain() {
    alignas(inotify_event) char buffer[4096];
    while (fd_ >= 0 && ::read(fd_, buffer, sizeof buffer) > 0) {
    }
  }
  // Waits until a name containing `part` is created; false when the limit passes first.
  bool WaitFor(const std::string& part, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (fd_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).find(part) != std::string::npos) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// The program offscreen on a fast clock that starts at `start`, with no sound server to reach.
class FastProgram : public testing::Program {
 public:
  FastProgram(const std::string& folder, const std::string& fakeTime)
      : testing::Program(folder, folder + "stderr.txt", [fakeTime] {
          setenv("QT_QPA_PLATFORM", "offscreen", 1);
          setenv("TZ", "UTC", 1);
          setenv("LD_PRELOAD", PUMO_FAKETIME, 1);
          setenv("FAKETIME", fakeTime.c_str(), 1);
          setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
          setenv("PULSE_SERVER", "unix:/nonexistent/pumo-no-server", 1);
          // The sanitizer's runtime would refuse to run behind the preloaded library.
          const char* asan = std::getenv("ASAN_OPTIONS");
          const std::string options =
              std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
          setenv("ASAN_OPTIONS", options.c_str(), 1);
        }) {}
};

TEST(KillWhileSaving, EveryRoundLeavesAWholeRecordThatTheNextStartLoads) {
  if (std::string(PUMO_FAKETIME).empty())
    GTEST_SKIP() << "libfaketime is not installed (scripts/setup.sh installs it)";
  const char* given = std::getenv("PUMO_KILL_SEED");
  const unsigned seed =
      given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, kMaxDelayMs);
  std::uniform_int_distribution<int> inSaveDelayUs(0, kMaxInSaveDelayUs);

  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  const std::string lock = folder.path() + "pumo.lock";
  const PumoRecord pet = MarkedPet();
  WriteFile(dat, std::string(reinterpret_cast<const char*>(&pet), sizeof pet));

  Creations creations(folder.path());
  int cutShort = 0;  // rounds whose kill left a save's temporary file behind
  const auto began = std::chrono::steady_clock::now();
  int rounds = 0;
  for (int round = 0; round < kRounds; ++round, ++rounds) {
    if (round >= kRounds / 3 && std::chrono::steady_clock::now() - began > kBudget) break;
    const std::string before = ReadFile(dat);
    const bool inSave = round % 2 == 1;
    const int delay = inSave ? inSaveDelayUs(random) : delayMs(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                 (inSave ? ", kill " + std::to_string(delay) + " us after a save began"
                         : ", kill " + std::to_string(delay) + " ms after the first save"));
    const std::set<std::string> leftBefore = Temps(folder.path());
    // Each start's clock begins a minute after the last saved time, so its first tick lives a
    // minute and saves at once.
    FastProgram game(folder.path(), FakeStart(LastStepOf(before) + 61.0 / 86400));

    // A new record in the file means the pet was loaded without a name asked (the dialog would
    // wait for ever offscreen) and the lock taken over (a second copy only tells and waits).
    ASSERT_TRUE(Eventually([&] { return ReadFile(dat) != before; }, std::chrono::seconds(30)))
        << "no save; standard error:\n"
        << ReadFile(folder.path() + "stderr.txt");
    EXPECT_EQ(LockHolder(lock), game.pid());
    for (const std::string& name : leftBefore)
      EXPECT_FALSE(fs::exists(folder.path() + name)) << name << " outlived the next start";

    if (inSave) {
      creations.Drain();
      ASSERT_TRUE(creations.WaitFor(".tmp", std::chrono::seconds(10))) << "no further save";
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    game.Signal(SIGKILL);
    ASSERT_EQ(game.WaitForExit(std::chrono::seconds(10)), 128 + SIGKILL);

    const std::string after = ReadFile(dat);
    ASSERT_EQ(WhatIsWrong(after), "");
    EXPECT_GE(LastStepOf(after), LastStepOf(before));
    // The dead game's lock is still there, for the next start to take over.
    EXPECT_EQ(LockHolder(lock), game.pid());
    const std::set<std::string> left = Temps(folder.path());
    EXPECT_LE(left.size(), 1u) << "one save runs at a time";
    if (!left.empty()) ++cutShort;
  }
  RecordProperty("rounds", rounds);
  RecordProperty("saves_cut_short", cutShort);
  std::printf("seed %u: %d rounds, %d of them cut a save short\n", seed, rounds, cutShort);

  // A last start that ends normally leaves nothing but the pet and the program.
  const std::string before = ReadFile(dat);
  FastProgram game(folder.path(), FakeStart(LastStepOf(before) + 61.0 / 86400));
  ASSERT_TRUE(Eventually([&] { return ReadFile(dat) != before; }, std::chrono::seconds(30)));
  game.Signal(SIGTERM);
  ASSERT_EQ(game.WaitForExit(std::chrono::seconds(10)), 0)
      << ReadFile(folder.path() + "stderr.txt");
  EXPECT_EQ(WhatIsWrong(ReadFile(dat)), "");
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"pumo", "pumo.dat", "diary.sqlite", "stderr.txt"}));
  // The diary was written by the killed games too (an hour of life passes every 2.4 s on this
  // clock): SQLite's journal must have kept it whole through every kill, never set aside as
  // damaged.
  const testing::DiaryFileFacts diary = testing::ReadDiaryFacts(folder.path() + "diary.sqlite");
  EXPECT_EQ(diary.integrity, "ok");
  EXPECT_GT(diary.samples, 0);
}

}  // namespace
}  // namespace pumo
