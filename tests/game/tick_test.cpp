// The frame tick without a camera: fallback picture, caution, simulated scene, help, saving.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"
#include "tests/support/recording_canvas.h"

namespace pumo {
namespace {

class TickTest : public ::testing::Test, public testing::GameFixture {
 protected:
  Game* MakeGame(int viewSize = 320) { return &StartGame(viewSize); }
  std::vector<CanvasCall> Texts() const {
    std::vector<CanvasCall> out;
    for (const auto& c : tp.Drawn())
      if (c.op == "TextOut") out.push_back(c);
    return out;
  }
};

TEST_F(TickTest, StartValuesOfTheParameters) {
  auto game = MakeGame();
  EXPECT_EQ(game->trackbarPosition(0), 30);
  EXPECT_EQ(game->trackbarPosition(1), 89);
  EXPECT_EQ(game->trackbarPosition(2), 89);
  EXPECT_EQ(game->trackbarPosition(3), 62);
  // Position times the single-precision 0.01, stored as single precision.
  EXPECT_EQ(game->param(0), 0.29999998f);
  EXPECT_EQ(game->param(1), 0.88999999f);
  EXPECT_EQ(game->param(2), 0.88999999f);
  EXPECT_EQ(game->param(3), 0.61999999f);
  EXPECT_EQ(game->paramLabel(0), "0.299999982118607");
  EXPECT_EQ(game->paramLabel(1), "0.889999985694885");
  EXPECT_EQ(game->body.y, 2.0);
  EXPECT_EQ(game->hand.y, 320);
}

TEST_F(TickTest, FallbackPictureWithTheCautionAtEachViewSize) {
  for (int size : {320, 640, 960}) {
    tp.canvases.clear();
    auto game = MakeGame(size);
    game->Tick();
    EXPECT_TRUE(game->view.noCamera);
    const Bitmap& d = game->view.display;
    ASSERT_EQ(d.height, size * 3 / 4);
    // Blue above two thirds of the height, green below, across the whole width.
    EXPECT_EQ(d.PixelColour(d.width - 1, 0), MakeColour(0, 0, 255));
    EXPECT_EQ(d.PixelColour(0, d.height * 2 / 3 - 1), MakeColour(0, 0, 255));
    EXPECT_EQ(d.PixelColour(0, d.height * 2 / 3), MakeColour(0, 128, 0));
    EXPECT_EQ(d.PixelColour(d.width - 1, d.height - 1), MakeColour(0, 128, 0));
    EXPECT_EQ(game->view.work.PixelColour(0, 159), MakeColour(0, 0, 255));
    EXPECT_EQ(game->view.work.PixelColour(319, 160), MakeColour(0, 128, 0));
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "カメラが接続されていません");
    EXPECT_EQ(texts[1].text, "PCにカメラを接続し、？ボタンの設定メニューから");
    EXPECT_EQ(texts[2].text, "使用するカメラを選択してください");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(texts[i].args, (std::vector<int>{8, 8 + 16 * i}));
      EXPECT_EQ(texts[i].colour, clWhite);
      EXPECT_TRUE(texts[i].brushClear);
    }
  }
}

TEST_F(TickTest, CautionIsLeftOutWhenEitherSettingSaysSo) {
  for (int which = 0; which < 2; ++which) {
    tp.canvases.clear();
    auto game = MakeGame();
    (which == 0 ? game->controls.noCameraCaution : game->controls.dontUseVideo) = true;
    game->Tick();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(game->view.display.PixelColour(10, 10), MakeColour(0, 0, 255));
  }
}

TEST_F(TickTest, CautionFollowsTheSettingsWhileTheGameRuns) {
  auto game = MakeGame();
  game->Tick();
  EXPECT_EQ(Texts().size(), 3u);
  game->controls.noCameraCaution = true;
  game->Tick();
  EXPECT_EQ(game->view.display.PixelColour(10, 10), MakeColour(0, 0, 255));
  tp.canvases.clear();
  game->controls.noCameraCaution = false;
  game->Tick();
  game->Tick();
  EXPECT_EQ(Texts().size(), 3u);  // drawn once, kept while nothing changes
}

TEST_F(TickTest, FramesAreMirroredAndKeepTheirAspect) {
  struct Case {
    int frameW, frameH;
    int firstColumn, lastColumn;  // columns of the view the picture covers
  };
  for (const Case& c : {Case{320, 240, 0, 319}, Case{640, 360, 0, 319}, Case{240, 320, 70, 249}}) {
    auto game = MakeGame();
    Bitmap frame(c.frameW, c.frameH);
    frame.Fill(clRed);
    frame.FillRect(0, 0, 8, 8, clWhite);  // top-left corner marked
    tp.frames.push_back(frame);
    game->Tick();
    EXPECT_FALSE(game->view.noCamera);
    const Bitmap& d = game->view.display;
    // The marked corner lands top-right of the covered part; a 640x360 frame loses 53
    // scaled columns at each side, so its corner is cut off.
    const bool cornerShown = c.frameW != 640;
    EXPECT_EQ(d.PixelColour(c.lastColumn, 0), cornerShown ? clWhite : clRed) << c.frameW;
    EXPECT_EQ(d.PixelColour(c.firstColumn, 0), clRed) << c.frameW;
    if (c.firstColumn > 0) {
      EXPECT_EQ(d.PixelColour(c.firstColumn - 1, 100), clBlack);
      EXPECT_EQ(d.PixelColour(c.lastColumn + 1, 100), clBlack);
    }
    tp.frames.clear();
  }
}

TEST_F(TickTest, SimulatedFloorAndHandWithoutACamera) {
  auto game = MakeGame(640);
  game->hand.x = 100;  // working (50, 30)
  game->hand.y = 60;
  game->Tick();
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int v = testing::GameProbe::motion(*game).envMap()[y * 320 + x];
      const bool floor = y >= 160 && y < 180;
      const bool hand = x >= 40 && x < 60 && y >= 20 && y < 40;
      if (floor || hand) {
        ASSERT_GE(v, 128) << x << "," << y;
        ASSERT_LE(v, 255) << x << "," << y;
      } else {
        ASSERT_EQ(v, 0) << x << "," << y;
      }
    }
  }
  // With a food in the hand only the floor remains.
  game->hand.heldFood = 2;
  EXPECT_TRUE(game->Tick().cursorHidden);
  EXPECT_EQ(testing::GameProbe::motion(*game).envMap()[30 * 320 + 50], 0);
}

TEST_F(TickTest, HandSquareIsClippedAtThePictureEdges) {
  auto game = MakeGame();
  game->hand.x = 2;
  game->hand.y = 238;
  game->Tick();
  EXPECT_GE(testing::GameProbe::motion(*game).envMap()[239 * 320 + 0], 128);
  EXPECT_GE(testing::GameProbe::motion(*game).envMap()[228 * 320 + 11], 128);
  EXPECT_EQ(testing::GameProbe::motion(*game).envMap()[228 * 320 + 12], 0);
}

TEST_F(TickTest, HelpOpensOnceAfterANewPetAndNeverForALoadedOne) {
  {
    auto game = MakeGame();
    game->Tick();
    game->Tick();
    ASSERT_EQ(tp.opened.size(), 1u);
    EXPECT_EQ(tp.opened[0], folder.path() + "help.html");
  }
  auto again = MakeGame();
  again->Tick();
  EXPECT_EQ(tp.opened.size(), 1u);
}

TEST_F(TickTest, SavesAfterEveryTickThatLivedAMinute) {
  const std::string path = folder.path() + "pumo.dat";
  auto game = MakeGame();
  game->Tick();
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing lived yet
  tp.clock += 61.0 / 86400;
  game->Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(*game), 1);
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string saved = testing::ReadFile(path);
  EXPECT_EQ(saved.size(), 560u);
  EXPECT_EQ(std::memcmp(saved.data(), &game->pet.rec, 560), 0);
}

TEST_F(TickTest, TickWithinTheSameMinuteWritesNothing) {
  const std::string path = folder.path() + "pumo.dat";
  auto game = MakeGame();
  tp.clock += 61.0 / 86400;
  game->Tick();
  const std::string saved = testing::ReadFile(path);
  ASSERT_EQ(saved.size(), 560u);
  // The record changes in memory; a tick that wrote it would show the change in the file.
  game->pet.rec.happiness = 0.25f;
  tp.clock += 20.0 / 86400;  // still the same minute
  game->Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(*game), 0);
  ASSERT_NE(std::memcmp(saved.data(), &game->pet.rec, 560), 0);
  EXPECT_EQ(testing::ReadFile(path), saved);
  // The next minute writes it again.
  tp.clock += 60.0 / 86400;
  game->Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(*game), 1);
  const std::string again = testing::ReadFile(path);
  ASSERT_EQ(again.size(), 560u);
  EXPECT_EQ(std::memcmp(again.data(), &game->pet.rec, 560), 0);
}

TEST_F(TickTest, StepsOfATickRunInTheirOrder) {
  const std::string path = folder.path() + "pumo.dat";
  auto game = MakeGame();
  // A calm, happy new pet, so that its voice response draws its random numbers.
  game->pet.rec.happiness = 0.6f;
  tp.frames.push_back(Bitmap(320, 240));
  tp.clock += 61.0 / 86400;
  const Game& g = *game;
  tp.watches = {
      {"analysed", [&g] { return testing::GameProbe::motionLevel(g) != 0; }},
      {"saved", [&path] { return std::filesystem::exists(path); }},
      {"voice", [&g] { return g.pet.voice.voiceMatch[0] != 0; }},
      {"moved",
       [&g] {
         return g.body.motionState != BodyMotion::Resting || g.body.y != 2.0 ||
                g.body.velocityX != 0;
       }},
  };
  tp.logEvents = true;
  game->Tick();
  tp.CheckWatches();
  // A watch appears just before the first call made after its step. "saved" and "voice" are
  // seen at the same call, the voice response's first draw: had the voice response run before
  // the save, its draws would come before "saved".
  const std::vector<std::string> expected = {
      "open help.html",  // help for the new pet
      "CopyFrame",       // the newest frame
      "rand",            // the analysis samples the picture
      "analysed",
      "now",  // catch-up: one minute lived
      "random",
      "saved",  // then saved before anything else changes the pet
      "voice",  // voice response
      "rand",
      "moved",  // movement: the pet falls into the picture
      "rand",
      "random",  // the animation stepped: figure, then marks
      "milliseconds",
      "random",
      "canvas",  // then the overlay drawn
  };
  EXPECT_EQ(tp.events, expected);
}

TEST_F(TickTest, CursorShowsOnlyWithACameraAndNoFood) {
  auto game = MakeGame();
  tp.frames.push_back(Bitmap(320, 240));
  EXPECT_FALSE(game->Tick().cursorHidden);
  // No frame: the hand picture stands in.
  EXPECT_TRUE(game->Tick().cursorHidden);
}

TEST_F(TickTest, LaTestShowsTheLevelOfTheLastAnalysis) {
  Game* game = MakeGame();
  tp.frames.push_back(Bitmap(320, 240));
  const TickResult& result = game->Tick();
  ASSERT_GT(testing::GameProbe::motionLevel(*game),
            32);  // a black frame against the cleared previous one
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", testing::GameProbe::motionLevel(*game));
  EXPECT_EQ(result.motionLevelText, text);
}

// The food leaves the hand before the pet eats it, and the window hears of both through the
// tick's result: the buttons to release and the box to show. Nothing is shown by the tick.
TEST_F(TickTest, FoodThatReachesThePetIsEatenOnce) {
  Game* game = MakeGame();
  game->Tick();  // the help of the new pet
  // Every draw 2: the pet stands still on the simulated floor (values 130), no creep and no
  // jump target, so it stays where it is put.
  tp.randConstant = 2;
  game->body.x = 160.5 / 320;
  game->body.y = 165.5 / 240;
  game->body.motionState = BodyMotion::Resting;
  game->HoldFood(0, true);
  game->hand.x = 160;
  game->hand.y = 176;  // 10 units below the foot
  const TickResult& result = game->Tick();
  EXPECT_FALSE(game->hand.heldFood.has_value());
  EXPECT_TRUE(result.releaseFoodButtons);
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_EQ(result.notices[0].text, "「ご飯」を与えました");
  EXPECT_EQ(result.notices[0].caption, "食事");
  EXPECT_FLOAT_EQ(game->pet.rec.fullness, 0.2f);
  EXPECT_TRUE(tp.messages.empty());
  // The picture of that tick has no food in the hand, and the next tick gives nothing.
  EXPECT_TRUE(tp.canvases.back().Named("Draw").empty());
  const TickResult& next = game->Tick();
  EXPECT_FALSE(next.releaseFoodButtons);
  EXPECT_TRUE(next.notices.empty());
  EXPECT_FLOAT_EQ(game->pet.rec.fullness, 0.2f);
}

TEST_F(TickTest, ASaveThatStartsFailingIsToldOnceThroughTheResult) {
  Game* game = MakeGame();
  game->Tick();
  // pumo.dat turned into a folder: nothing can be written over it.
  std::filesystem::create_directory(savePath());
  tp.clock += 61.0 / 86400;
  const TickResult& failed = game->Tick();
  ASSERT_EQ(failed.notices.size(), 1u);
  EXPECT_EQ(failed.notices[0].caption, "保存");
  EXPECT_NE(failed.notices[0].text.find(savePath()), std::string::npos);
  tp.clock += 60.0 / 86400;
  EXPECT_TRUE(game->Tick().notices.empty());
  EXPECT_TRUE(tp.messages.empty());
  std::filesystem::remove(savePath());
}

TEST_F(TickTest, CaptureIsRequestedFromTheSettings) {
  auto game = MakeGame();
  game->controls.videoInput = 2;
  game->FreeCapture();
  game->InitCapture();
  game->controls.dontUseVideo = true;
  game->InitCapture();
  game->controls.sourceFile = "/tmp/clip.webm";
  game->InitCapture();
  ASSERT_EQ(tp.captureRequests.size(), 4u);
  EXPECT_EQ(tp.captureRequests[1].deviceIndex, 2);
  EXPECT_EQ(tp.captureRequests[2].deviceIndex, -1);
  EXPECT_EQ(tp.captureRequests[3].sourceFile, "/tmp/clip.webm");
  EXPECT_TRUE(tp.captureRequests[3].loopPlayback);
}

TEST_F(TickTest, ANewCaptureNeverOpensWhileTheOldOneRuns) {
  // A camera is opened by one capture at a time: the one before ends first, also when the
  // chain is built again without being freed in between.
  struct Source : FrameSource {
    explicit Source(int& live) : live(live) { ++live; }
    ~Source() override { --live; }
    void WaitUntilReady() override {}
    void CopyFrame(Bitmap&) override {}
    int& live;
  };
  int live = 0, opened = 0, openedWhileLive = 0;
  tp.platform.openCapture = [&](const CaptureRequest&) -> std::unique_ptr<FrameSource> {
    ++opened;
    if (live > 0) ++openedWhileLive;
    return std::make_unique<Source>(live);
  };
  auto game = MakeGame();
  game->InitCapture();
  game->FreeCapture();
  game->InitCapture();
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(openedWhileLive, 0);
  EXPECT_EQ(live, 1);
  // The fixture owns the game: it must end while the counters its capture writes still exist.
  EndGame();
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace pumo
