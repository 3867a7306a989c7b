// The overlay of each tick: the pet or the stealth marker, the food in the hand and its
// hand-off to the pet, the hand picture without a camera, and the clock.
#include <gtest/gtest.h>

#include "app/game.h"
#include "base/datetime.h"
#include "drawing/recording_canvas.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

struct Overlay : ::testing::Test {
  TestPlatform tp;
  TempFolder dir;
  std::unique_ptr<Game> game;
  int released = 0;

  void Make(int viewSize) {
    game = std::make_unique<Game>(tp.platform, dir.path() + "pumo.dat", dir.path());
    game->controls.viewSize = viewSize;
    game->FormCreate();
    game->releaseFoodButtons = [this] { ++released; };
    for (Bitmap& food : game->foodPictures) {
      food.SetSize(48, 48);
      food.hasAlpha = true;
    }
    game->handPicture.SetSize(32, 32);
    // The pet's foot at working (160, 200); quiet marks.
    game->petX = 0.5;
    game->petY = 200.0 / 240;
    game->pet.rec.flyCount = 0;
    game->pet.rec.smell = 0;
  }
  void SetUp() override { Make(320); }
  // The canvas the last overlay drew on.
  const RecordingCanvas& Drawn() const {
    static const RecordingCanvas none;
    return tp.canvases.empty() ? none : tp.canvases.back();
  }
};

TEST_F(Overlay, PetIsDrawnAtItsFootPoint) {
  game->petX = 0.25;
  game->petY = 0.5;
  EXPECT_FALSE(game->ComposeOverlay(game->composed));
  EXPECT_EQ(game->pet.figure.screenX, 80);
  EXPECT_EQ(game->pet.figure.screenY, 120);
  EXPECT_EQ(Drawn().Named("Pie").size(), 32u);
  // The camera picture itself stays clean.
  EXPECT_EQ(game->composed.width, 320);
  EXPECT_EQ(game->composed.height, 240);
}

TEST_F(Overlay, StealthDrawsAMarkerAndLeavesThePetStill) {
  Make(640);
  game->controls.stealth = true;
  const float shown = game->pet.figure.shownFullness;
  game->pet.figure.waveSpeed = 1;
  game->ComposeOverlay(game->composed);
  EXPECT_TRUE(Drawn().Named("Pie").empty());
  const auto marker = Drawn().Named("Ellipse");
  ASSERT_EQ(marker.size(), 1u);
  // 64 display pixels wide, 24 above the foot point, not scaled.
  EXPECT_EQ(marker[0].args, (std::vector<int>{320 - 32, 400 - 56, 320 + 32, 400 + 8}));
  EXPECT_EQ(marker[0].brushColour, clWhite);
  EXPECT_EQ(marker[0].penColour, clBlack);
  EXPECT_EQ(game->pet.figure.waveSpeed, 1);
  EXPECT_EQ(game->pet.figure.shownFullness, shown);
}

TEST_F(Overlay, FoodReachesThePetTenUnitsBelowItsFoot) {
  game->heldFood = 3;
  game->handX = 148;  // dx = 12
  game->handY = 194;  // dy = 16: distance 20, still in the hand
  EXPECT_FALSE(game->ComposeOverlay(game->composed));
  const auto draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<int>{148 - 24, 194 - 24, 48, 48}));

  game->handY = 195;  // dy = 15: distance 19.2, delivered
  EXPECT_TRUE(game->ComposeOverlay(game->composed));
  EXPECT_TRUE(Drawn().Named("Draw").empty());
  // Composing alone (as a photograph does) delivers nothing.
  EXPECT_EQ(game->heldFood, 3);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(Overlay, PaintHandsTheFoodOverOnce) {
  game->heldFood = 0;
  game->handX = 160;
  game->handY = 210;
  game->PB_OriginalPaint();
  EXPECT_EQ(game->heldFood, -1);
  EXPECT_EQ(released, 1);
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].text, "「ご飯」を与えました");
  EXPECT_FLOAT_EQ(game->pet.rec.fullness, 0.2f);
  // The picture of that tick has no food in the hand, and the next tick gives nothing.
  EXPECT_TRUE(Drawn().Named("Draw").empty());
  game->PB_OriginalPaint();
  EXPECT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(released, 1);
}

TEST_F(Overlay, FoodReachAtTwiceTheSize) {
  Make(640);
  game->heldFood = 5;
  // The target is display (320, 420); about 40 display pixels around it deliver.
  game->handX = 320 + 38;
  game->handY = 420;
  EXPECT_TRUE(game->ComposeOverlay(game->composed));
  game->handX = 320 + 42;
  EXPECT_FALSE(game->ComposeOverlay(game->composed));
}

TEST_F(Overlay, HandPictureStandsInForTheCamera) {
  game->noCamera = true;
  game->handX = 101;
  game->handY = 77;
  game->ComposeOverlay(game->composed);
  auto draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<int>{101 - 16, 77 - 16, 32, 32}));
  EXPECT_TRUE(draws[0].flag);  // through its transparent colour

  // With a food held only the food is drawn; with a camera no hand at all.
  game->heldFood = 1;
  game->handY = 0;
  game->ComposeOverlay(game->composed);
  draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[2], 48);
  game->heldFood = -1;
  game->noCamera = false;
  game->ComposeOverlay(game->composed);
  EXPECT_TRUE(Drawn().Named("Draw").empty());
}

TEST_F(Overlay, ClockFollowsTheViewSize) {
  tp.clock = EncodeDateTime(2010, 5, 3, 14, 5, 9);
  const std::string text = "2010年05月03日 14時05分09秒";
  for (int size : {320, 640, 960}) {
    Make(size);
    game->controls.showClock = true;
    game->ComposeOverlay(game->composed);
    const auto texts = Drawn().Named("TextOut");
    ASSERT_EQ(texts.size(), 2u) << size;
    const int s = size / 320;
    const int w = size, h = size * 3 / 4;
    // 23 characters of 8 pixels with the two spaces of margin; 1.5 lines of 16 pixels up.
    const int x = w - 23 * 8, y = h - 24;
    EXPECT_EQ(texts[0].text, text);
    EXPECT_EQ(texts[0].args, (std::vector<int>{x, y}));
    EXPECT_EQ(texts[0].colour, clBlack);
    EXPECT_EQ(texts[0].width, 11 * s);
    EXPECT_TRUE(texts[0].brushClear);
    EXPECT_EQ(texts[1].args, (std::vector<int>{x - 1, y - 1}));
    EXPECT_EQ(texts[1].colour, clWhite);
    EXPECT_TRUE(Drawn().font.bold);
  }
  // Off by default.
  Make(320);
  game->ComposeOverlay(game->composed);
  EXPECT_TRUE(Drawn().Named("TextOut").empty());
}

TEST_F(Overlay, ComposingReusesItsPicture) {
  game->ComposeOverlay(game->composed);
  const auto* buffer = game->composed.pixels.data();
  for (int i = 0; i < 3; ++i) game->ComposeOverlay(game->composed);
  EXPECT_EQ(game->composed.pixels.data(), buffer);
}

}  // namespace
}  // namespace pumo
