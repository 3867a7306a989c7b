// Video files that players really do name on the command line, damaged or odd in shape: each
// gives frames or the fallback picture, never a crash, a hang or frames whose size (and so the
// memory each one costs) follows a huge source.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "video/video_capture.h"

namespace pumo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Name(const FrameSize& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// The delivered size: own size up to the largest view's height, above it scaled to that height
// with the width truncated, never below one column.
TEST(DeliveredFrameSize, KeepsSmallFramesAndScalesTallOnesToTheLargestViewHeight) {
  const struct {
    FrameSize source, delivered;
  } cases[] = {
      {{1, 1}, {1, 1}},
      {{321, 241}, {321, 241}},
      {{960, 720}, {960, 720}},    // exactly the largest view
      {{5000, 720}, {5000, 720}},  // wide, but no taller than the view: kept
      {{1280, 721}, {1278, 720}},  // one row too many: 1280 × 720 / 721 = 1278.2
      {{1920, 1440}, {960, 720}},
      {{4000, 3000}, {960, 720}},
      {{8000, 6000}, {960, 720}},
      {{1920, 1080}, {1280, 720}},
      {{3000, 4000}, {540, 720}},    // tall: the view shows it narrower than itself
      {{321, 2410}, {95, 720}},      // 95.9 truncated
      {{1, 8000}, {1, 720}},         // would be 0 columns
      {{65535, 65535}, {720, 720}},  // no overflow on the way
      {{0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(DeliveredFrameSize(c.source.width, c.source.height)), Name(c.delivered))
        << "source " << Name(c.source);
  }
}

// A file made in the test folder; returns the path to give the game.
using Maker = std::string (*)(const std::string& folder);

struct StrangeCase {
  const char* name;
  Maker make;
  // The sizes the frames come in, each of which must be seen; empty: the file gives no frame
  // and ends on the fallback picture with a file status.
  std::vector<FrameSize> sizes;
};
void PrintTo(const StrangeCase& c, std::ostream* os) { *os << c.name; }

std::string Clip(const std::string& folder, int width, int height, Codec codec, int frames = 4,
                 int fps = 10) {
  const std::string path = folder + "clip";
  ClipShape shape;
  shape.width = width, shape.height = height, shape.frames = frames, shape.codec = codec;
  shape.fps = fps;
  EXPECT_TRUE(WriteClip(path, shape, PaintCorner));
  return path;
}

// An MP4 cut short, as a download or a copy that stopped early leaves it, keeping percent of
// its bytes.
std::string Truncated(const std::string& folder, Codec codec, int percent) {
  const std::string path = Clip(folder, 160, 120, codec, 20);
  const std::string bytes = ReadFile(path);
  WriteFile(path, bytes.substr(0, bytes.size() * percent / 100));
  return path;
}

class StrangeVideo : public ::testing::TestWithParam<StrangeCase> {};

// Start-up and shutdown return promptly; then the file either delivers frames, all at the sizes
// expected, whose top-left quarter is the red corner (so scaled pictures keep their shape and
// rows, with no borders), or settles on a file status with no frame.
TEST_P(StrangeVideo, GivesFramesOrTheFallbackPicture) {
  const StrangeCase& c = GetParam();
  TempFolder folder;
  const std::string path = c.make(folder.path());

  ::testing::internal::CaptureStderr();
  CaptureRequest request;
  request.sourceFile = path;
  request.loopPlayback = true;
  auto start = Clock::now();
  auto source = OpenCapture(request);
  source->WaitUntilReady();
  EXPECT_LT(Clock::now() - start, 2s);

  std::set<std::pair<int, int>> seen;
  const std::set<std::pair<int, int>> expected = [&] {
    std::set<std::pair<int, int>> sizes;
    for (const FrameSize& s : c.sizes) sizes.insert({s.width, s.height});
    return sizes;
  }();
  Bitmap frame;
  int frames = 0;
  const auto giveUp = Clock::now() + 20s;
  auto watchUntil = giveUp;
  while (Clock::now() < watchUntil) {
    frame.SetSize(0, 1);
    source->CopyFrame(frame);
    if (frame.width > 0) {
      ++frames;
      seen.insert({frame.width, frame.height});
      ASSERT_TRUE(expected.count({frame.width, frame.height}))
          << "a frame of " << frame.width << "x" << frame.height;
      const int w = frame.width, h = frame.height;
      if (w >= 8 && h >= 8) {
        EXPECT_TRUE(Near(frame.PixelColour(w / 8, h / 8), kCorner)) << w << "x" << h;
        EXPECT_TRUE(Near(frame.PixelColour(0, 0), kCorner)) << w << "x" << h;
      }
      for (auto [x, y] : {std::pair{w - 1, h - 1}, std::pair{w / 2, h / 2}, std::pair{0, h - 1},
                          std::pair{w - 1, 0}})
        EXPECT_TRUE(Near(frame.PixelColour(x, y), kBackground))
            << w << "x" << h << " at " << x << "," << y;
    }
    // Once every size has shown, a little longer: the file restarts meanwhile.
    if (!expected.empty() && seen == expected && watchUntil == giveUp)
      watchUntil = Clock::now() + 2s;
    if (expected.empty() && source->Status() != CaptureStatus::Starting) break;
    std::this_thread::sleep_for(10ms);
  }

  if (expected.empty()) {
    EXPECT_EQ(frames, 0);
    const CaptureStatus status = source->Status();
    EXPECT_TRUE(status == CaptureStatus::FileUnreadable ||
                status == CaptureStatus::FileWithoutVideo)
        << ::testing::PrintToString(status);
  } else {
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(source->Status(), CaptureStatus::Running);
  }
  start = Clock::now();
  source.reset();
  EXPECT_LT(Clock::now() - start, 2s);
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (expected.empty()) std::cout << c.name << ": " << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StrangeVideo,
    ::testing::Values(
        // Its index comes last, so the half left has pictures but nothing that finds them.
        StrangeCase{"TruncatedMp4IndexAtTheEnd",
                    [](const std::string& f) { return Truncated(f, Codec::Mpeg4, 50); },
                    {}},
        // Its index comes first and promises pictures that are not all there: those that are
        // play, and loop.
        StrangeCase{"TruncatedMp4IndexFirst",
                    [](const std::string& f) { return Truncated(f, Codec::Mpeg4IndexFirst, 90); },
                    {{160, 120}}},
        // Cut so short that no picture the index promises is left.
        StrangeCase{"TruncatedMp4IndexOnly",
                    [](const std::string& f) { return Truncated(f, Codec::Mpeg4IndexFirst, 50); },
                    {}},
        // So few and slow pictures that the demuxer reaches the end before the pipeline plays:
        // restarting the file then must not wait on a picture that cannot move on.
        StrangeCase{
            "ThreeSecondsAtTwoFramesASecond",
            [](const std::string& f) { return Clip(f, 1920, 1440, Codec::JpegInMatroska, 6, 2); },
            {{960, 720}}},
        StrangeCase{"SoundWithoutPictures",
                    [](const std::string& f) {
                      EXPECT_TRUE(WriteSoundOnly(f + "clip.webm", "webmmux"));
                      return f + "clip.webm";
                    },
                    {}},
        // Each picture at its own size: small ones as they are, the large one scaled down.
        StrangeCase{"SizeChangesMidStream",
                    [](const std::string& f) {
                      EXPECT_TRUE(WriteSizeChangingClip(
                          f + "clip.avi", {{320, 240}, {240, 320}, {1600, 1200}}, 3, PaintCorner));
                      return f + "clip.avi";
                    },
                    {{320, 240}, {240, 320}, {960, 720}}},
        StrangeCase{"OddSize321x241",
                    [](const std::string& f) { return Clip(f, 321, 241, Codec::Jpeg); },
                    {{321, 241}}},
        StrangeCase{"OnePixel",
                    [](const std::string& f) { return Clip(f, 1, 1, Codec::JpegInMatroska); },
                    {{1, 1}}},
        StrangeCase{
            "Huge8000x6000",
            [](const std::string& f) { return Clip(f, 8000, 6000, Codec::JpegInMatroska, 1); },
            {{960, 720}}},
        StrangeCase{"WideAndTall2400x800",
                    [](const std::string& f) { return Clip(f, 2400, 800, Codec::Jpeg, 2); },
                    {{2160, 720}}},
        StrangeCase{"TallAndNarrow900x2400",
                    [](const std::string& f) { return Clip(f, 900, 2400, Codec::Jpeg, 2); },
                    {{270, 720}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pumo::testing
