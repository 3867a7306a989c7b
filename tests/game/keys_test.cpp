// The main window's keys and commands as the core handles them.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"

namespace pumo {
namespace {

class KeysTest : public ::testing::Test, public testing::GameFixture {
 protected:
  // The commands work before Start has run as well.
  Game& game = StartGame({}, false);

  // Presses each key of text in turn ('\r' is Enter) and returns what the last one did.
  KeyAction Type(const std::string& text) {
    KeyAction last = KeyAction::None;
    for (char c : text) last = game.KeyPressed(static_cast<unsigned char>(c));
    return last;
  }
};

TEST_F(KeysTest, AccessCodeTogglesDebugModeAndNeverPhotographs) {
  EXPECT_EQ(Type("GRAVELPATH\r"), KeyAction::DebugToggled);
  EXPECT_EQ(game.pet.debugMode, 1);
  EXPECT_EQ(Type("GRAVELPATH\r"), KeyAction::DebugToggled);
  EXPECT_EQ(game.pet.debugMode, 0);
  // Only the last 11 keys count, so a longer run that ends with the code completes it.
  EXPECT_EQ(Type("ZZ89XQGRAVELGRAVELPATH\r"), KeyAction::DebugToggled);
  EXPECT_EQ(game.pet.debugMode, 1);
  // Any value other than 0 becomes 0.
  game.pet.debugMode = 7;
  EXPECT_EQ(Type("GRAVELPATH\r"), KeyAction::DebugToggled);
  EXPECT_EQ(game.pet.debugMode, 0);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(KeysTest, AnythingElseBeforeEnterIsNoCode) {
  const char* runs[] = {"GRAVELPATHX\r", "GRAVELPAT\r", "GRAVELPATH \r", "gravelpath\r"};
  for (const char* run : runs) {
    EXPECT_EQ(Type(run), KeyAction::Photograph) << run;
    EXPECT_EQ(game.pet.debugMode, 0) << run;
  }
  // Fewer than 11 keys since the start leave zero bytes in front: the text reads empty.
  Game fresh(tp.platform, folder.path() + "other.dat", folder.path());
  for (char c : std::string("RAVELPATH\r")) fresh.KeyPressed(c);
  EXPECT_EQ(fresh.pet.debugMode, 0);
}

TEST_F(KeysTest, HistoryKeepsTheLowBytesOfTheLast11Keys) {
  for (char c : std::string("ABC")) game.KeyPressed(c);
  const std::array<std::uint8_t, 11> afterThree = {0, 0, 0, 0, 0, 0, 0, 0, 'A', 'B', 'C'};
  EXPECT_EQ(testing::GameProbe::keyHistory(game), afterThree);
  // A code beyond one byte is kept by its low byte: 0x147 as 'G'.
  for (char c : std::string("RAVELPATH")) game.KeyPressed(c);
  game.KeyPressed(0x100 + 'G');
  EXPECT_EQ(testing::GameProbe::keyHistory(game).back(), 'G');
  EXPECT_EQ(testing::GameProbe::keyHistory(game).front(), 'C');
}

TEST_F(KeysTest, SpaceEnterAltAndF1) {
  // The keys only say which command the window runs; the game opens and shows nothing itself.
  EXPECT_EQ(game.KeyPressed(kVkSpace), KeyAction::Observe);
  EXPECT_EQ(game.KeyPressed(kVkReturn), KeyAction::Photograph);
  EXPECT_EQ(game.KeyPressed(kVkAlt), KeyAction::PopupMenu);
  EXPECT_EQ(game.KeyPressed(kVkF1), KeyAction::Help);
  EXPECT_TRUE(tp.opened.empty());
  EXPECT_EQ(game.KeyPressed('Q'), KeyAction::None);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(KeysTest, HelpThatCannotBeOpenedSaysWhereThePageIs) {
  const std::string page = folder.path() + "help.html";
  const std::string box =
      "ヘルプを開けませんでした。\n次のファイルをブラウザーで開いてください。\n\n" + page;
  for (bool opens : {true, false}) {
    tp.opened.clear();
    tp.openSucceeds = opens;
    const std::optional<Notice> notice = game.ShowHelp();
    ASSERT_EQ(tp.opened.size(), 1u) << opens;
    EXPECT_EQ(tp.opened[0], page);
    if (opens) {
      EXPECT_FALSE(notice);
      continue;
    }
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->caption, "ヘルプ");
    EXPECT_EQ(notice->text, box);
  }
  // The first tick of a new pet goes the same way.
  ASSERT_TRUE(testing::GameProbe::helpPending(game));
  game.Start();
  // The tick hands its box to the window instead of showing it.
  const TickResult& first = game.Tick();
  ASSERT_EQ(first.notices.size(), 1u);
  EXPECT_EQ(first.notices[0].caption, "ヘルプ");
  EXPECT_EQ(first.notices[0].text, box);
  EXPECT_TRUE(tp.messages.empty());
  EXPECT_TRUE(game.Tick().notices.empty()) << "once only";
}

TEST_F(KeysTest, DigitsRequestMotionsOnlyWhileNoneRuns) {
  const struct { int key, requested; } cases[] = {{'1', 1}, {'2', 2}, {'4', 8}, {'7', 64}};
  for (const auto& c : cases) {
    game.pet.figure.requestedMotion = 0;
    EXPECT_EQ(game.KeyPressed(c.key), KeyAction::Motion) << c.key;
    EXPECT_EQ(game.pet.figure.requestedMotion, c.requested) << c.key;
  }
  game.pet.figure.requestedMotion = 0;
  for (int key : {int{'0'}, int{'8'}, int{'9'}, 97 /* keypad 1 */}) {
    EXPECT_EQ(game.KeyPressed(key), KeyAction::None) << key;
    EXPECT_EQ(game.pet.figure.requestedMotion, 0) << key;
  }
  game.pet.figure.motion = 4;
  EXPECT_EQ(game.KeyPressed('3'), KeyAction::None);
  EXPECT_EQ(game.pet.figure.requestedMotion, 0);
}

TEST_F(KeysTest, FoodButtonsHoldTheFoodAboveTheView) {
  game.hand.x = 10;
  game.hand.y = 20;
  game.HoldFood(2, true);
  EXPECT_EQ(game.hand.heldFood, 2);
  EXPECT_EQ(game.hand.x, 160);
  EXPECT_EQ(game.hand.y, -100);
  game.hand.x = game.hand.y = 50;
  game.HoldFood(2, false);
  EXPECT_FALSE(game.hand.heldFood.has_value());
  EXPECT_EQ(game.hand.x, 160);
  EXPECT_EQ(game.hand.y, -100);
}

TEST_F(KeysTest, DebugPanelButtons) {
  game.SetDebugMode(true);
  EXPECT_EQ(game.pet.debugMode, 1);
  game.SetDebugMode(false);
  EXPECT_EQ(game.pet.debugMode, 0);
  game.pet.rec.fullness = 0.25f;
  game.FillUp();
  EXPECT_EQ(game.pet.rec.fullness, 1.0f);
  EXPECT_EQ(game.pet.figure.stretchSpeed, 1.0f);
}

TEST_F(KeysTest, TrackbarsStartAt30_89_89_62) {
  game.Start();
  EXPECT_EQ(game.trackbarPosition(0), 30);
  EXPECT_EQ(game.trackbarPosition(1), 89);
  EXPECT_EQ(game.trackbarPosition(2), 89);
  EXPECT_EQ(game.trackbarPosition(3), 62);
  EXPECT_EQ(game.param(0), static_cast<float>(30 * static_cast<double>(0.01f)));
  EXPECT_EQ(game.param(3), static_cast<float>(62 * static_cast<double>(0.01f)));
  EXPECT_EQ(game.paramLabel(0), "0.299999982118607");
  EXPECT_EQ(game.paramLabel(1), "0.889999985694885");
  EXPECT_EQ(game.paramLabel(3), "0.620000004768372");
}

}  // namespace
}  // namespace pumo
