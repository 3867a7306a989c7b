// The frame tick with the real capture thread: a video file's pictures reach the view
// mirrored, scaled to its height with their aspect kept, and centred; a file that cannot be
// played leaves the fallback picture with a caution that names the file's problem.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/game_probe.h"
#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "tests/video/tick_helpers.h"
#include "video/video_capture.h"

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
  Codec codec = Codec::Jpeg;
};
void PrintTo(const AspectCase& c, std::ostream* os) { *os << c.name; }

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
  // One picture of tens of megapixels is enough, and quick to make.
  shape.width = c.frameWidth, shape.height = c.frameHeight;
  shape.frames = c.frameWidth * c.frameHeight > 4000000 ? 1 : 4;
  shape.codec = c.codec;
  ASSERT_TRUE(WriteClip(clip, shape, [](int, Bitmap& f) {
    f.Fill(kBackground);
    f.FillRect(0, 0, f.width / 4, f.height / 4, kCorner);
  }));

  GameWithCapture run(clip, c.viewSize);
  // Side columns that the picture leaves keep what the view held, black only if no fallback
  // picture was drawn before.
  ASSERT_TRUE(run.WaitForFirstFrame());
  ASSERT_TRUE(run.Tick());
  Game& game = run.game();
  // A frame taller than the largest view arrives scaled down, which the view must not show.
  const FrameSize delivered = DeliveredFrameSize(c.frameWidth, c.frameHeight);
  EXPECT_EQ(testing::GameProbe::frame(game).width, delivered.width);
  EXPECT_EQ(testing::GameProbe::frame(game).height, delivered.height);
  ASSERT_EQ(game.view.display.width, c.viewSize);
  for (const Probe& p : c.probes) {
    EXPECT_TRUE(Near(game.view.display.PixelColour(p.x, p.y), p.expected))
        << "at " << p.x << "," << p.y << ": " << std::hex << game.view.display.PixelColour(p.x, p.y)
        << " instead of " << p.expected;
  }
  // The working image is the view scaled to 320 × 240: the corner is at its top right too.
  const int s = c.viewSize / 320;
  for (const Probe& p : c.probes) {
    if (p.x % s || p.y % s) continue;
    EXPECT_TRUE(Near(game.view.work.PixelColour(p.x / s, p.y / s), p.expected))
        << "work at " << p.x / s << "," << p.y / s;
  }
}

// clang-format off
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
                    {310, 200, clBlack}}},
        // Scaled to 960 × 720 in the pipeline, and still filling the largest view exactly.
        AspectCase{"HugeFourByThreeOnTheLargestView", 8000, 6000, 960,
                   {{900, 90, kCorner}, {735, 170, kCorner}, {950, 5, kCorner},
                    {700, 90, kBackground}, {900, 200, kBackground}, {5, 5, kBackground},
                    {5, 715, kBackground}, {955, 715, kBackground}},
                   Codec::JpegInMatroska},
        // 720 × 321 / 241 = 959 columns: c = 0, so the picture still covers the whole view.
        AspectCase{"OddSizeOnTheLargestView", 321, 241, 960,
                   {{900, 90, kCorner}, {735, 170, kCorner}, {700, 90, kBackground},
                    {900, 200, kBackground}, {2, 5, kBackground}, {2, 715, kBackground},
                    {957, 715, kBackground}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file's problem points the player at the file they named, never at a camera.
const char* kCheckFile = "起動するときに指定した動画ファイルを確認してください";

struct UnusableCase {
  const char* name;
  std::string (*make)(const std::string& folder);  // makes the file, returns the path to give
  const char* firstLine;
  bool onTheFirstTick;  // known before the capture chain is built
};
// clang-format on
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class UnusableFile : public ::testing::TestWithParam<UnusableCase> {};

// A file that cannot be played leaves the game on its fallback picture, and the caution's first
// line names the file's problem instead of a missing camera; what is known before anything is
// built shows on the very first tick. Standard error names the file once, not every tick.
TEST_P(UnusableFile, FallbackPictureNamesTheFileProblem) {
  const UnusableCase& c = GetParam();
  TempFolder folder;
  const std::string clip = c.make(folder.path());

  ::testing::internal::CaptureStderr();
  {
    ObeyFilePermissions obey;
    GameWithCapture run(clip, 320);
    Game& game = run.game();
    const std::vector<std::string> expected = {c.firstLine, kCheckFile};
    EXPECT_FALSE(run.Tick());
    if (c.onTheFirstTick) {
      EXPECT_EQ(run.LastCaution(), expected);
    } else {
      EXPECT_TRUE(WaitFor([&] {
        run.Tick();
        return run.LastCaution() == expected;
      })) << ::testing::PrintToString(run.LastCaution());
    }
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(run.Tick());
      EXPECT_EQ(game.view.display.PixelColour(300, 10), MakeColour(0, 0, 255));
      EXPECT_EQ(game.view.display.PixelColour(300, 200), MakeColour(0, 128, 0));
      EXPECT_EQ(run.LastCaution(), expected);
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string named = "\"" + clip + "\"";
  const auto at = said.find(named);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(named, at + 1), std::string::npos) << "said more than once:\n" << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFile,
    ::testing::Values(UnusableCase{"Missing",
                                   [](const std::string& f) { return f + "living-room.webm"; },
                                   "動画ファイルが見つかりません", true},
                      UnusableCase{"NoPermission",
                                   [](const std::string& f) {
                                     WriteFile(f + "clip.webm", "whatever it holds");
                                     ::chmod((f + "clip.webm").c_str(), 0);
                                     return f + "clip.webm";
                                   },
                                   "動画ファイルを開けません", true},
                      UnusableCase{"Folder", [](const std::string& f) { return f; },
                                   "動画ファイルを開けません", true},
                      UnusableCase{"Text",
                                   [](const std::string& f) {
                                     WriteFile(f + "clip.webm", "no pictures in here\n");
                                     return f + "clip.webm";
                                   },
                                   "動画ファイルに映像がありません", false},
                      UnusableCase{"SoundOnly",
                                   [](const std::string& f) {
                                     EXPECT_TRUE(WriteSoundOnly(f + "clip.ogg"));
                                     return f + "clip.ogg";
                                   },
                                   "動画ファイルに映像がありません", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pumo::testing
