// The capture thread on real GStreamer pipelines, fed with video files made here.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "video/dsdecoder.h"

namespace pumo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr Colour kCorner = MakeColour(230, 20, 20);      // top-left quarter: red
constexpr Colour kBackground = MakeColour(40, 90, 200);  // everything else: blue

// A still picture: the top-left quarter red, the rest blue.
void PaintCorner(int, Bitmap& frame) {
  frame.Fill(kBackground);
  frame.FillRect(0, 0, frame.width / 4, frame.height / 4, kCorner);
}

std::unique_ptr<FrameSource> OpenFile(const std::string& path) {
  CaptureRequest request;
  request.sourceFile = path;
  request.loopPlayback = true;
  request.deviceIndex = 0;  // ignored while a file is given
  return OpenCapture(request);
}

// Pulls frames until one comes (CopyFrame leaves the bitmap at width 0 otherwise).
bool NextFrame(FrameSource& source, Bitmap& frame) {
  return WaitFor([&] {
    frame.SetSize(0, 1);
    source.CopyFrame(frame);
    return frame.width > 0;
  });
}

struct SizeCase {
  int width, height;
  Codec codec;
};

class FrameSize : public ::testing::TestWithParam<SizeCase> {};

// Frames come at the file's own size, in the right colours, opaque, however the decoder pads
// its rows (an odd width makes every stride differ from width × bytes per pixel).
TEST_P(FrameSize, FramesArriveAtTheSourceSize) {
  const SizeCase c = GetParam();
  TempFolder folder;
  const std::string path = folder.path() + "clip";
  ClipShape shape;
  shape.width = c.width, shape.height = c.height, shape.frames = 4, shape.codec = c.codec;
  ASSERT_TRUE(WriteClip(path, shape, PaintCorner));

  auto source = OpenFile(path);
  source->WaitUntilReady();
  Bitmap frame;
  ASSERT_TRUE(NextFrame(*source, frame));
  EXPECT_EQ(frame.width, c.width);
  EXPECT_EQ(frame.height, c.height);
  EXPECT_FALSE(frame.hasAlpha);
  EXPECT_EQ(source->Status(), CaptureStatus::Running);
  // Inside the corner, beside it, below it and at the far corner; every row starts right.
  EXPECT_TRUE(Near(frame.PixelColour(2, 2), kCorner));
  EXPECT_TRUE(Near(frame.PixelColour(c.width / 8, c.height / 8), kCorner));
  EXPECT_TRUE(Near(frame.PixelColour(c.width / 2, 2), kBackground));
  EXPECT_TRUE(Near(frame.PixelColour(2, c.height / 2), kBackground));
  EXPECT_TRUE(Near(frame.PixelColour(c.width - 1, c.height - 1), kBackground));
  for (int y = 0; y < frame.height; ++y) {
    if (y < c.height / 4 - 3) {
      EXPECT_TRUE(Near(frame.PixelColour(1, y), kCorner)) << "row " << y;
    } else if (y > c.height / 4 + 3) {
      EXPECT_TRUE(Near(frame.PixelColour(1, y), kBackground)) << "row " << y;
    }
    EXPECT_TRUE(Near(frame.PixelColour(c.width - 2, y), kBackground)) << "row " << y;
  }
  bool opaque = true;
  for (std::uint32_t p : frame.pixels) opaque = opaque && (p >> 24) == 0xFF;
  EXPECT_TRUE(opaque);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameSize,
                         ::testing::Values(SizeCase{640, 480, Codec::Jpeg},
                                           SizeCase{640, 360, Codec::Vp8},
                                           SizeCase{240, 320, Codec::Theora},
                                           SizeCase{161, 121, Codec::Jpeg}));

struct LoopCase {
  const char* name;
  Codec codec;
  bool withSound;
};

class Looping : public ::testing::TestWithParam<LoopCase> {};

// A file of 2 s (frame i painted in grey 20 + 10 i) still delivers new frames after 3 s, the
// numbering starting again after the last frame. A sound track next to the pictures changes
// nothing.
TEST_P(Looping, FileKeepsDeliveringFramesAfterItsEnd) {
  TempFolder folder;
  const std::string path = folder.path() + "clip";
  ClipShape shape;
  shape.width = 96, shape.height = 64, shape.fps = 10, shape.frames = 20;
  shape.codec = GetParam().codec;
  shape.withSound = GetParam().withSound;
  ASSERT_TRUE(WriteClip(path, shape, [](int i, Bitmap& f) { f.Fill(Grey(20 + 10 * i)); }));

  auto source = OpenFile(path);
  source->WaitUntilReady();
  const auto start = Clock::now();
  std::vector<int> seen;  // frame numbers in the order they were shown
  std::set<int> seenAfter3s;
  Bitmap frame;
  while (Clock::now() - start < 3500ms) {
    frame.SetSize(0, 1);
    source->CopyFrame(frame);
    if (frame.width > 0) {
      const int index = (GreenOf(frame.PixelColour(48, 32)) - 20 + 5) / 10;
      if (seen.empty() || seen.back() != index) seen.push_back(index);
      if (Clock::now() - start > 3000ms) seenAfter3s.insert(index);
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(seen.empty());
  bool wrapped = false;
  for (std::size_t i = 1; i < seen.size(); ++i) wrapped = wrapped || seen[i] < seen[i - 1] - 5;
  EXPECT_TRUE(wrapped) << "no restart seen in " << seen.size() << " frame changes";
  EXPECT_GE(seenAfter3s.size(), 2u) << "frames stopped coming after 3 s";
}

INSTANTIATE_TEST_SUITE_P(Containers, Looping,
                         ::testing::Values(LoopCase{"JpegInAvi", Codec::Jpeg, false},
                                           LoopCase{"Vp8AndSoundInWebm", Codec::Vp8, true},
                                           LoopCase{"TheoraAndSoundInOgg", Codec::Theora, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the game gets when the file is no video: no frame, no hang, and the fallback status.
struct BrokenCase {
  const char* name;
  void (*make)(const std::string& path);
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, GivesNoFrameAndReadyPromptly) {
  TempFolder folder;
  const std::string path = folder.path() + "clip";
  GetParam().make(path);

  const auto start = Clock::now();
  auto source = OpenFile(path);
  source->WaitUntilReady();
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(source->Status(), CaptureStatus::NoSource);
  Bitmap frame;
  frame.SetSize(0, 1);
  source->CopyFrame(frame);
  EXPECT_EQ(frame.width, 0);
  EXPECT_EQ(frame.height, 1);
  const auto stop = Clock::now();
  source.reset();
  EXPECT_LT(Clock::now() - stop, 2s);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFile,
    ::testing::Values(
        BrokenCase{"Missing", [](const std::string&) {}},
        BrokenCase{"Empty", [](const std::string& p) { WriteFile(p, ""); }},
        BrokenCase{"Garbage",
                   [](const std::string& p) {
                     std::string bytes(200000, '\0');
                     std::mt19937 random(1);
                     for (char& b : bytes) b = static_cast<char>(random() >> 24);
                     WriteFile(p, bytes);
                   }},
        BrokenCase{"Text", [](const std::string& p) { WriteFile(p, "not a video\n"); }},
        BrokenCase{"SoundOnly", [](const std::string& p) { ASSERT_TRUE(WriteSoundOnly(p)); }},
        BrokenCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        BrokenCase{"NamedPipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a file and without a device there is never a frame.
TEST(Capture, NoDeviceGivesNoFrame) {
  CaptureRequest request;
  request.deviceIndex = -1;
  auto source = OpenCapture(request);
  source->WaitUntilReady();
  EXPECT_EQ(source->Status(), CaptureStatus::NoSource);
  Bitmap frame;
  frame.SetSize(0, 1);
  source->CopyFrame(frame);
  EXPECT_EQ(frame.width, 0);
}

// Ending the thread while frames flow (or before it was even ready) returns at once.
TEST(Capture, TerminatingWhileFramesFlowEndsPromptly) {
  TempFolder folder;
  const std::string path = folder.path() + "clip";
  ClipShape shape;
  shape.width = 320, shape.height = 240, shape.fps = 30, shape.frames = 30;
  ASSERT_TRUE(WriteClip(path, shape, PaintCorner));

  auto source = OpenFile(path);
  source->WaitUntilReady();
  Bitmap frame;
  ASSERT_TRUE(NextFrame(*source, frame));
  auto stop = Clock::now();
  source.reset();
  EXPECT_LT(Clock::now() - stop, 2s);

  source = OpenFile(path);  // never waited for
  stop = Clock::now();
  source.reset();
  EXPECT_LT(Clock::now() - stop, 2s);
}

}  // namespace
}  // namespace pumo::testing
