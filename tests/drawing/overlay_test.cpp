// The overlay of each tick: the pet or the stealth marker, the food in the hand and whether it
// reached the pet, the hand picture without a camera, and the clock.
#include <gtest/gtest.h>

#include <cstring>

#include "drawing/overlay.h"

#include "base/datetime.h"
#include "pet/animation.h"
#include "pet/store.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TestPlatform;

struct Overlay : ::testing::Test {
  TestPlatform tp;
  std::unique_ptr<Pet> pet;
  Bitmap camera, composed;
  PetBody body;
  Hand hand;
  OverlayPictures pictures;
  bool noCamera = false, stealth = false, showClock = false;

  // A new pet over a black camera picture of the view's size, as at the start of a game.
  void Make(int viewSize) {
    pet = std::make_unique<Pet>(tp.platform, NewPetRecord(tp.platform));
    camera.SetSize(viewSize, viewSize * 3 / 4);
    camera.Fill(clBlack);
    composed.SetSize(viewSize, viewSize * 3 / 4);
    hand = Hand{};
    noCamera = stealth = showClock = false;
    for (Bitmap& food : pictures.foods) {
      food.SetSize(48, 48);
      food.hasAlpha = true;
    }
    pictures.hand.SetSize(32, 32);
    // The pet's foot at working (160, 200); quiet marks.
    body = PetBody{};
    body.x = 0.5;
    body.y = 200.0 / 240;
    pet->rec.flyCount = 0;
    pet->rec.smell = 0;
  }
  void SetUp() override { Make(320); }
  // A frame as the tick makes it: the animation stepped (not in stealth mode), the overlay
  // drawn; returns whether the held food reached the pet.
  bool Compose() {
    if (!stealth) StepAnimation(*pet, body);
    return Draw();
  }
  // The overlay alone, of the frame as it stands.
  bool Draw() {
    const OverlayScene scene{&camera, &body, &hand, &pictures, noCamera, stealth, showClock};
    ComposeOverlay(composed, *pet, scene, tp.platform);
    return HeldFoodReachesPet(body, hand, camera.height);
  }
  // The canvas the last overlay drew on.
  const RecordingCanvas& Drawn() const {
    static const RecordingCanvas none;
    return tp.canvases.empty() ? none : tp.canvases.back();
  }
};

TEST_F(Overlay, PetIsDrawnAtItsFootPoint) {
  body.x = 0.25;
  body.y = 0.5;
  EXPECT_FALSE(Compose());
  EXPECT_EQ(pet->figure.screenX, 80);
  EXPECT_EQ(pet->figure.screenY, 120);
  EXPECT_EQ(Drawn().Named("Pie").size(), 32u);
  // The camera picture itself stays clean.
  EXPECT_EQ(composed.width, 320);
  EXPECT_EQ(composed.height, 240);
}

TEST_F(Overlay, StealthDrawsAMarkerAndLeavesThePetStill) {
  Make(640);
  stealth = true;
  const float shown = pet->figure.shownFullness;
  pet->figure.waveSpeed = 1;
  Compose();
  EXPECT_TRUE(Drawn().Named("Pie").empty());
  const auto marker = Drawn().Named("Ellipse");
  ASSERT_EQ(marker.size(), 1u);
  // 64 display pixels wide, 24 above the foot point, not scaled.
  EXPECT_EQ(marker[0].args, (std::vector<int>{320 - 32, 400 - 56, 320 + 32, 400 + 8}));
  EXPECT_EQ(marker[0].brushColour, clWhite);
  EXPECT_EQ(marker[0].penColour, clBlack);
  EXPECT_EQ(pet->figure.waveSpeed, 1);
  EXPECT_EQ(pet->figure.shownFullness, shown);
}

TEST_F(Overlay, FoodReachesThePetTenUnitsBelowItsFoot) {
  hand.heldFood = 3;
  hand.x = 148;  // dx = 12
  hand.y = 194;  // dy = 16: distance 20, still in the hand
  EXPECT_FALSE(Compose());
  const auto draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<int>{148 - 24, 194 - 24, 48, 48}));

  hand.y = 195;  // dy = 15: distance 19.2, delivered
  EXPECT_TRUE(Compose());
  EXPECT_TRUE(Drawn().Named("Draw").empty());
  // Composing alone delivers nothing: the tick feeds.
  EXPECT_EQ(hand.heldFood, 3);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(Overlay, FoodReachAtTwiceTheSize) {
  Make(640);
  hand.heldFood = 5;
  // The target is display (320, 420); about 40 display pixels around it deliver.
  hand.x = 320 + 38;
  hand.y = 420;
  EXPECT_TRUE(Compose());
  hand.x = 320 + 42;
  EXPECT_FALSE(Compose());
}

TEST_F(Overlay, HandPictureStandsInForTheCamera) {
  noCamera = true;
  hand.x = 101;
  hand.y = 77;
  Compose();
  auto draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<int>{101 - 16, 77 - 16, 32, 32}));
  EXPECT_TRUE(draws[0].flag);  // through its transparent colour

  // With a food held only the food is drawn; with a camera no hand at all.
  hand.heldFood = 1;
  hand.y = 0;
  Compose();
  draws = Drawn().Named("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[2], 48);
  hand.heldFood.reset();
  noCamera = false;
  Compose();
  EXPECT_TRUE(Drawn().Named("Draw").empty());
}

TEST_F(Overlay, ClockFollowsTheViewSize) {
  tp.clock = EncodeDateTime(2010, 5, 3, 14, 5, 9);
  const std::string text = "2010年05月03日 14時05分09秒";
  for (int size : {320, 640, 960}) {
    Make(size);
    showClock = true;
    Compose();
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
  Compose();
  EXPECT_TRUE(Drawn().Named("TextOut").empty());
}

// Drawing reads the frame the step left: drawn again, it makes the same calls on the canvas,
// draws no random number and leaves the pet's animation as it was.
TEST_F(Overlay, DrawingAFrameAgainMovesNothing) {
  pet->rec.flyCount = 12;
  pet->rec.smell = 1;
  pet->rec.happiness = 0.1f;  // tears
  showClock = true;
  hand.heldFood = 2;
  for (int i = 0; i < 5; ++i) Compose();
  const FigureState figure = pet->figure;
  const MarksState marks = pet->marks;
  const std::vector<CanvasCall> first = Drawn().calls;
  tp.logEvents = true;
  tp.events.clear();
  Draw();
  EXPECT_EQ(Drawn().calls, first);
  for (const std::string& event : tp.events) EXPECT_TRUE(event != "random" && event != "rand");
  EXPECT_EQ(std::memcmp(&pet->figure, &figure, sizeof figure), 0);
  EXPECT_EQ(std::memcmp(&pet->marks, &marks, sizeof marks), 0);
  // The next step moves it on.
  Compose();
  EXPECT_NE(Drawn().calls, first);
}

TEST_F(Overlay, ComposingReusesItsPicture) {
  Compose();
  const auto* buffer = composed.pixels.data();
  for (int i = 0; i < 3; ++i) Compose();
  EXPECT_EQ(composed.pixels.data(), buffer);
}

}  // namespace
}  // namespace pumo
