// What the game hands its diary: the hours the catch-up lives (closed or running), the events of
// the tick, one event per spell of handling, batches a minute apart, and the player told of a
// diary's trouble once. A recording store stands in for the database, which has tests of its own.
#include "game/diary_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "game/game.h"
#include "tests/support/diary_recorder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"

namespace pumo {
namespace {

using testing::DiaryRecorder;
using testing::RecordingStore;

constexpr double kMinute = 1.0 / 1440, kSecond = 1.0 / 86400;

std::vector<long long> Range(long long first, long long last) {
  std::vector<long long> out;
  for (long long h = first; h <= last; ++h) out.push_back(h);
  return out;
}

class DiaryLogTest : public ::testing::Test, public testing::GameFixture {
 protected:
  DiaryLogTest() {
    // Half a minute into a minute, so no tick lands on a minute's edge.
    tp.clock = EncodeDateTime(2026, 12, 16, 12, 0, 30);
    tp.platform.openDiary = [this](const DiaryOpening& opening) -> std::unique_ptr<DiaryStore> {
      diary.openings.push_back(opening);
      return std::make_unique<RecordingStore>(diary);
    };
  }
  // A game over the pet born at the clock, its first tick run and its batches forgotten.
  Game& Born() {
    Game& g = StartGame();
    g.Tick();
    return g;
  }
  DiaryRecorder diary;
};

TEST_F(DiaryLogTest, ANewPetOpensItsOwnDiaryBesideItsFileAndALoadedOneKeepsIt) {
  const double birth = tp.clock;
  StartGame();
  tp.clock += 10 * kMinute;
  StartGame();  // the first game ends and saves; the second loads the same pet
  EndGame();
  ASSERT_EQ(diary.openings.size(), 2u);
  for (const DiaryOpening& o : diary.openings) {
    EXPECT_EQ(o.path, folder.path() + "diary.sqlite");
    EXPECT_EQ(o.birthday, birth);
    EXPECT_EQ(o.pageLimit, 0);
  }
  EXPECT_TRUE(diary.openings[0].newPet);
  EXPECT_FALSE(diary.openings[1].newPet);
  EXPECT_EQ(diary.openings[1].now, birth + 10 * kMinute);
  const std::vector<DiaryEvent> events = diary.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, DiaryEventKind::NewPet);
  EXPECT_EQ(events[0].time, birth);
  EXPECT_EQ(events[0].text, "ぷも");
}

// The hours are counted from the birthday's minute, whatever minute the catch-up starts in: a
// day away gives 24 samples, each after the step that completes its hour, in one batch.
TEST_F(DiaryLogTest, ADaysCatchUpHandsOverTwentyFourHoursInOneBatch) {
  struct Case {
    const char* name;
    int minutesLivedBefore;  // before the day away
    long long firstHour;
  };
  for (const Case c :
       {Case{"from the birth", 0, 1}, Case{"from 90 minutes on", 90, 2},
        Case{"from the hour's last minute", 59, 1}, Case{"from an hour's end", 60, 2}}) {
    SCOPED_TRACE(c.name);
    tp.clock = EncodeDateTime(2026, 12, 16, 12, 0, 30);
    std::remove(savePath().c_str());
    const double birth = tp.clock;
    Game& g = Born();
    tp.clock += c.minutesLivedBefore * kMinute;
    g.Tick();
    diary.batches.clear();
    tp.clock += 1440 * kMinute;
    g.Tick();
    EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(g), 1440);
    ASSERT_EQ(diary.batches.size(), 1u);
    EXPECT_EQ(diary.Hours(), Range(c.firstHour, c.firstHour + 23));
    // The sample of hour h follows the life step of minute 60 h - 1 after the birthday's.
    const DiarySample& s = diary.batches[0].samples.front();
    EXPECT_NEAR(s.time, birth + (60 * s.hour - 1) * kMinute, 1e-9);
    // Where the day ends on an hour, the last sample holds the stats the pet ends with.
    if (c.minutesLivedBefore % 60 == 0) {
      EXPECT_EQ(diary.batches[0].samples.back().weight, g.pet.rec.weight);
      EXPECT_EQ(diary.batches[0].samples.back().happiness, g.pet.rec.happiness);
      EXPECT_EQ(diary.batches[0].samples.back().flyCount, g.pet.rec.flyCount);
    }
    EndGame();
  }
}

// A clock set back lives nothing; the minutes lived again afterwards hand their hours over again,
// and the store keeps the first sample of each. Forward, a catch-up lives at most twenty years.
TEST_F(DiaryLogTest, ClockBackHandsHoursAgainAndTheLongestAbsenceIsTwentyYears) {
  Game& g = Born();
  tp.clock += 150 * kMinute;
  g.Tick();
  EXPECT_EQ(diary.Hours(), Range(1, 2));
  tp.clock -= 120 * kMinute;
  g.Tick();
  tp.clock += 120 * kMinute;
  g.Tick();
  EXPECT_EQ(diary.Hours(), (std::vector<long long>{1, 2, 1, 2}));

  diary.batches.clear();
  tp.clock += 30 * 365.25;
  g.Tick();
  const std::vector<long long> hours = diary.Hours();
  EXPECT_EQ(hours.size(), 20u * 36525 * 24 / 100);
  ASSERT_FALSE(hours.empty());
  EXPECT_EQ(hours.back() - hours.front() + 1, static_cast<long long>(hours.size()));
}

TEST_F(DiaryLogTest, AMealIsRecordedWhenThePetEatsAndNotWhenItIsFull) {
  for (const float fullness : {0.0f, 0.95f}) {
    SCOPED_TRACE(fullness);
    std::remove(savePath().c_str());
    Game& g = Born();
    diary.batches.clear();
    // Every draw 2: the pet stands still on the simulated floor, and the food is put under it.
    tp.randConstant = 2;
    g.pet.rec.fullness = fullness;
    g.body.x = 160.5 / 320;
    g.body.y = 165.5 / 240;
    g.body.motionState = BodyMotion::Resting;
    g.HoldFood(3, true);
    g.hand.x = 160;
    g.hand.y = 176;
    const double fedAt = tp.clock;
    ASSERT_TRUE(g.Tick().releaseFoodButtons);
    // Nothing is written until a minute has been lived.
    EXPECT_TRUE(diary.batches.empty());
    tp.clock += kMinute;
    g.Tick();
    tp.randConstant = -1;
    std::vector<DiaryEvent> meals;
    for (const DiaryEvent& e : diary.Events())
      if (e.kind == DiaryEventKind::Meal) meals.push_back(e);
    if (fullness == 0.0f) {
      ASSERT_EQ(meals.size(), 1u);
      EXPECT_EQ(meals[0].value, 3);
      EXPECT_EQ(meals[0].time, fedAt);
    } else {
      EXPECT_TRUE(meals.empty());
    }
    EndGame();
  }
}

TEST_F(DiaryLogTest, APhotographIsRecordedByItsFileName) {
  Game& g = Born();
  diary.batches.clear();
  const double at = tp.clock;
  const Photograph photo = g.TakePhotograph(folder.path());
  ASSERT_FALSE(photo.path.empty());
  EndGame();  // the pending batch goes to the store as the game ends
  std::vector<DiaryEvent> events = diary.Events();
  std::erase_if(events, [](const DiaryEvent& e) { return e.kind == DiaryEventKind::NewPet; });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, DiaryEventKind::Photograph);
  EXPECT_EQ(events[0].time, at);
  EXPECT_EQ(events[0].text, PhotographName(at));
}

// Touches many times a second make one event per spell; a spell ends after five quiet seconds,
// each kind apart from the others, and a clock set back starts a new one.
TEST(DiaryLogSpells, OneEventPerSpellOfEachKind) {
  DiaryRecorder diary;
  DiaryLog log(std::make_unique<RecordingStore>(diary));
  const double t0 = 46000.5;
  struct Touch {
    DiaryEventKind kind;
    double seconds;
    int value;
  };
  const DiaryEventKind S = DiaryEventKind::Stroke, R = DiaryEventKind::RoughTouch,
                       V = DiaryEventKind::VoiceTaught;
  const std::vector<Touch> touches = {
      {S, 0, 0},     {S, 0.03, 0}, {R, 1, 0}, {S, 4.9, 0}, {S, 9.8, 0},  // one spell of strokes
      {V, 10, 4},    {V, 12, 2},                                         // teaching, its own
      {S, 14.81, 0},                                                     // 5.01 s: a new spell
      {R, 5.9, 0},                                                       // 4.9 s after the last
      {S, 3, 0},                                                         // the clock went back
  };
  for (const Touch& t : touches) log.Touch(t.kind, t0 + t.seconds * kSecond, t.value);
  log.Flush();
  struct Expected {
    DiaryEventKind kind;
    double seconds;
    int value;
  };
  const std::vector<Expected> expected = {
      {S, 0, 0}, {R, 1, 0}, {V, 10, 4}, {S, 14.81, 0}, {S, 3, 0}};
  const std::vector<DiaryEvent> events = diary.Events();
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_NEAR(events[i].time, t0 + expected[i].seconds * kSecond, 1e-9) << i;
    EXPECT_EQ(events[i].value, expected[i].value) << i;
  }
  ASSERT_EQ(diary.batches.size(), 1u);
  log.Flush();  // nothing pending: no empty transaction
  EXPECT_EQ(diary.batches.size(), 1u);
}

TEST_F(DiaryLogTest, EachTroubleIsToldOnceAndTheGameGoesOn) {
  Game& g = Born();
  diary.troubles = {DiaryTrouble::Renewed, DiaryTrouble::Unavailable};
  std::vector<Notice> told;
  for (int i = 0; i < 4; ++i) {
    tp.clock += kMinute;
    for (const Notice& n : g.Tick().notices) told.push_back(n);
  }
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].caption, "日記");
  EXPECT_NE(told[0].text.find("diary.sqlite.bad"), std::string::npos);
  EXPECT_EQ(told[1].caption, "日記");
  EXPECT_NE(told[1].text.find("日記を書き込めませんでした"), std::string::npos);
  EXPECT_TRUE(tp.messages.empty());  // handed to the window, never shown by the tick
}

TEST_F(DiaryLogTest, WithoutADiaryTheGamePlaysAsBefore) {
  tp.platform.openDiary = [](const DiaryOpening&) -> std::unique_ptr<DiaryStore> {
    return nullptr;
  };
  Game& g = Born();
  tp.clock += 2 * 1440 * kMinute;
  EXPECT_TRUE(g.Tick().notices.empty());
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(g), 2 * 1440);
  EXPECT_FALSE(g.TakePhotograph(folder.path()).path.empty());
}

}  // namespace
}  // namespace pumo
