// The frame tick with the real capture thread: a video file's pictures reach the view
// mirrored, scaled to its height with their aspect kept, and centred.
#include <gtest/gtest.h>

#include <vector>

#include "app/game.h"
#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "tests/video/tick_helpers.h"
#include "video/dsdecoder.h"

namespace pumo::testing {
namespace {

constexpr Colour kCorner = MakeColour(230, 20, 20);
constexpr Colour kBackground = MakeColour(40, 90, 200);

struct Probe {
  int x, y;
  Colour expected;
};

struct AspectCase {
  const char* name;
  int frameWidth, frameHeight;
  int viewSize;
  std::vector<Probe> probes;
};

class Aspect : public ::testing::TestWithParam<AspectCase> {};

// The source's top-left quarter is red, the rest blue. Mirrored, that corner lands at the top
// right of the covered columns: the view's right edge for a 4:3 frame (c = 0), cut by 53
// columns for 640 × 360 (c = 53), and at column 249 for 240 × 320 (c = −70), whose picture
// covers columns 70 … 249 and leaves the sides black.
TEST_P(Aspect, CornerLandsMirroredWhereTheStretchPutsIt) {
  const AspectCase& c = GetParam();
  TempFolder folder;
  const std::string clip = folder.path() + "clip";
  ClipShape shape;
  shape.width = c.frameWidth, shape.height = c.frameHeight, shape.frames = 4;
  ASSERT_TRUE(WriteClip(clip, shape, [](int, Bitmap& f) {
    f.Fill(kBackground);
    f.FillRect(0, 0, f.width / 4, f.height / 4, kCorner);
  }));

  GameWithCapture run(folder, clip, c.viewSize);
  ASSERT_TRUE(run.TickUntilFrame());
  Game& game = run.game();
  EXPECT_EQ(game.frameBitmap.width, c.frameWidth);
  EXPECT_EQ(game.frameBitmap.height, c.frameHeight);
  ASSERT_EQ(game.displayBitmap.width, c.viewSize);
  for (const Probe& p : c.probes) {
    EXPECT_TRUE(Near(game.displayBitmap.PixelColour(p.x, p.y), p.expected))
        << "at " << p.x << "," << p.y << ": " << std::hex
        << game.displayBitmap.PixelColour(p.x, p.y) << " instead of " << p.expected;
  }
  // The working image is the view scaled to 320 × 240: the corner is at its top right too.
  const int s = c.viewSize / 320;
  for (const Probe& p : c.probes) {
    if (p.x % s || p.y % s) continue;
    EXPECT_TRUE(Near(game.workBitmap.PixelColour(p.x / s, p.y / s), p.expected))
        << "work at " << p.x / s << "," << p.y / s;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Aspect,
    ::testing::Values(
        AspectCase{"FourByThree", 640, 480, 320,
                   {{300, 30, kCorner}, {245, 55, kCorner}, {230, 30, kBackground},
                    {300, 70, kBackground}, {10, 10, kBackground}, {10, 230, kBackground}}},
        AspectCase{"FourByThreeOnTheLargeView", 640, 480, 640,
                   {{600, 60, kCorner}, {490, 110, kCorner}, {460, 60, kBackground},
                    {600, 140, kBackground}, {20, 20, kBackground}}},
        AspectCase{"Wide", 640, 360, 320,
                   {{300, 30, kCorner}, {272, 55, kCorner}, {260, 30, kBackground},
                    {300, 66, kBackground}, {10, 10, kBackground}}},
        AspectCase{"Tall", 240, 320, 320,
                   {{240, 30, kCorner}, {210, 55, kCorner}, {198, 30, kBackground},
                    {240, 66, kBackground}, {72, 30, kBackground}, {248, 200, kBackground},
                    {68, 30, clBlack}, {10, 200, clBlack}, {251, 30, clBlack},
                    {310, 200, clBlack}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is no video leaves the game on its fallback picture with the usual caution.
TEST(TickWithCapture, UnusableFileShowsTheFallbackPicture) {
  TempFolder folder;
  const std::string clip = folder.path() + "clip";
  WriteFile(clip, "no pictures in here\n");

  GameWithCapture run(folder, clip, 320);
  run.game().Tick();
  Game& game = run.game();
  EXPECT_TRUE(game.noCamera);
  EXPECT_EQ(game.displayBitmap.PixelColour(300, 10), MakeColour(0, 0, 255));
  EXPECT_EQ(game.displayBitmap.PixelColour(300, 200), MakeColour(0, 128, 0));
  EXPECT_EQ(run.Texts(), (std::vector<std::string>{
                             "カメラが接続されていません",
                             "PCにカメラを接続し、？ボタンの設定メニューから",
                             "使用するカメラを選択してください"}));
}

}  // namespace
}  // namespace pumo::testing
