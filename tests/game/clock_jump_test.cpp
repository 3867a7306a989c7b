// The wall clock jumping while the game runs (a clock set by hand, a time server correcting a
// wrong clock, a machine resumed after a year in a drawer): a jump back lives nothing and the
// minutes are lived again as they come; a jump forward lives every minute it skipped, all in the
// tick that sees it, and not one more afterwards. Counted in steps per tick, not in time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/datetime.h"
#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"

namespace pumo {
namespace {

using testing::ReadFile;

constexpr double kSecond = 1.0 / 86400;

class ClockJumpTest : public ::testing::Test, public testing::GameFixture {
 protected:
  // Half a minute past, so that no tick below lands on a minute's edge.
  ClockJumpTest() { tp.clock = EncodeDateTime(2026, 12, 16, 12, 0, 30); }

  // Ticks every 20 seconds for `minutes` minutes; every tick lives at most one minute, and
  // together they live exactly those minutes.
  void RunMinutes(int minutes, const std::string& when) {
    long long lived = 0;
    double lastLived = game().pet.rec.lastStep;
    for (int i = 0; i < 3 * minutes; ++i) {
      tp.clock += 20 * kSecond;
      game().Tick();
      EXPECT_LE(testing::GameProbe::lastCatchUpSteps(game()), 1) << when << ", tick " << i;
      lived += testing::GameProbe::lastCatchUpSteps(game());
      if (testing::GameProbe::lastCatchUpSteps(game()) > 0) lastLived = tp.clock;
    }
    EXPECT_EQ(lived, minutes) << when;
    // A tick within the minute already lived keeps the time stamp.
    EXPECT_EQ(game().pet.rec.lastStep, lastLived) << when;
  }
  double SavedLastStep() {
    const std::string bytes = ReadFile(savePath());
    EXPECT_EQ(bytes.size(), sizeof(PumoRecord));
    PumoRecord r{};
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r.lastStep;
  }
  bool SavedIsCurrent() {
    return ReadFile(savePath()) ==
           std::string(reinterpret_cast<const char*>(&game().pet.rec), sizeof(PumoRecord));
  }
};

TEST_F(ClockJumpTest, ADayBackLivesNothingThenAYearForwardLivesEveryMinuteInOneTick) {
  Game& g = StartGame();
  g.Tick();
  RunMinutes(3, "before the jumps");
  const double beforeJump = g.pet.rec.lastStep;
  ASSERT_TRUE(SavedIsCurrent());

  // A day back: the tick that sees it lives nothing and takes the new time as its own; the
  // file keeps the later time until the next minute is lived and saved.
  tp.clock -= 1;
  g.Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(g), 0);
  EXPECT_EQ(g.pet.rec.lastStep, tp.clock);
  EXPECT_EQ(SavedLastStep(), beforeJump);
  // From there the minutes are lived as they pass, the day a second time, and saved.
  RunMinutes(3, "after the day back");
  EXPECT_TRUE(SavedIsCurrent());
  EXPECT_LT(SavedLastStep(), beforeJump);

  // A year forward at a tick: every minute of it is lived in that one tick, starting from the
  // minute the pet had reached, and saved at once.
  const double from = g.pet.rec.lastStep;
  tp.clock += 365;
  g.Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(g), 365LL * 1440);
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(g),
            static_cast<long long>(tp.clock * 1440) - static_cast<long long>(from * 1440));
  EXPECT_EQ(g.pet.rec.lastStep, tp.clock);
  EXPECT_TRUE(SavedIsCurrent());
  // The year alone shows: lonely through and through, the stats in their ranges.
  EXPECT_EQ(g.pet.rec.loneliness, 1.0f);
  EXPECT_GE(g.pet.rec.weight, 0.5f);
  EXPECT_TRUE(g.pet.rec.flyCount >= 0 && g.pet.rec.flyCount <= 50);
  // Nothing of the year is left over for the ticks that follow.
  RunMinutes(3, "after the year forward");
  EXPECT_TRUE(SavedIsCurrent());
}

}  // namespace
}  // namespace pumo
