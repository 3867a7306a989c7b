// The capture thread on real GStreamer pipelines, fed with video files made here.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "video/video_capture.h"

namespace pumo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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

const char* CodecName(Codec codec) {
  switch (codec) {
    case Codec::Jpeg: return "Jpeg";
    case Codec::Vp8: return "Vp8";
    case Codec::Theora: return "Theora";
    case Codec::JpegInMatroska: return "JpegInMatroska";
    case Codec::Mpeg4:
    case Codec::Mpeg4IndexFirst: return "Mpeg4";
  }
  return "Codec";
}

std::string CaseName(const SizeCase& c) {
  return CodecName(c.codec) + std::to_string(c.width) + "x" + std::to_string(c.height);
}
void PrintTo(const SizeCase& c, std::ostream* os) { *os << CaseName(c); }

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
                                           SizeCase{161, 121, Codec::Jpeg}),
                         [](const auto& info) { return CaseName(info.param); });

struct LoopCase {
  const char* name;
  Codec codec;
  bool withSound;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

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

// A file that cannot be played, and what the player and standard error are told about it.
struct BrokenCase {
  const char* name;
  std::string (*make)(const std::string& folder);  // makes the file, returns the path to give
  CaptureStatus status;
  // Known before anything is built, so WaitUntilReady returns with the status already set;
  // otherwise the pipeline finds out soon after.
  bool knownAtOnce;
  // How standard error's reason after the file's name begins; null where it is GStreamer's
  // own message, which follows the locale.
  const char* reason;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

// No frame, no hang, the file's own problem as the status, and one line on standard error that
// names the file and the reason.
TEST_P(BrokenFile, NamesTheProblemAndGivesNoFrame) {
  const BrokenCase& c = GetParam();
  TempFolder folder;
  const std::string path = c.make(folder.path());

  ::testing::internal::CaptureStderr();
  {
    ObeyFilePermissions obey;
    const auto start = Clock::now();
    auto source = OpenFile(path);
    source->WaitUntilReady();
    EXPECT_LT(Clock::now() - start, 2s);
    if (c.knownAtOnce) {
      EXPECT_EQ(source->Status(), c.status);
    } else {
      EXPECT_TRUE(WaitFor([&] { return source->Status() == c.status; }))
          << "status stayed " << ::testing::PrintToString(source->Status());
    }
    Bitmap frame;
    frame.SetSize(0, 1);
    source->CopyFrame(frame);
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.height, 1);
    const auto stop = Clock::now();
    source.reset();
    EXPECT_LT(Clock::now() - stop, 2s);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "pumo: cannot play the video file \"" + path + "\": ";
  const auto at = said.find(line);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said more than once:\n" << said;
  const std::string reason = said.substr(at + line.size(), said.find('\n', at) - at - line.size());
  EXPECT_FALSE(reason.empty());
  if (c.reason) {
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  }
}

std::string RandomBytes() {
  std::string bytes(200000, '\0');
  std::mt19937 random(1);
  for (char& b : bytes) b = static_cast<char>(random() >> 24);
  return bytes;
}

// A clip whose pictures no decoder takes: a Motion JPEG AVI whose codec is renamed.
std::string WriteUndecodable(const std::string& folder) {
  const std::string path = folder + "clip.avi";
  ClipShape shape;
  shape.frames = 2;
  EXPECT_TRUE(WriteClip(path, shape, PaintCorner));
  std::string bytes = ReadFile(path);
  for (std::size_t at = 0; (at = bytes.find("MJPG", at)) != std::string::npos; at += 4)
    bytes.replace(at, 4, "PUMO");
  WriteFile(path, bytes);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFile,
    ::testing::Values(BrokenCase{"Missing", [](const std::string& f) { return f + "clip.webm"; },
                                 CaptureStatus::FileMissing, true, g_strerror(ENOENT)},
                      // A file named as if it were a folder: "clip.webm/".
                      BrokenCase{"FileAsFolder",
                                 [](const std::string& f) {
                                   WriteFile(f + "clip.webm", RandomBytes());
                                   return f + "clip.webm/";
                                 },
                                 CaptureStatus::FileMissing, true, g_strerror(ENOTDIR)},
                      BrokenCase{"NoPermission",
                                 [](const std::string& f) {
                                   WriteFile(f + "clip.webm", RandomBytes());
                                   ::chmod((f + "clip.webm").c_str(), 0);
                                   return f + "clip.webm";
                                 },
                                 CaptureStatus::FileUnreadable, true, g_strerror(EACCES)},
                      BrokenCase{"Folder",
                                 [](const std::string& f) {
                                   std::filesystem::create_directory(f + "clips");
                                   return f + "clips";
                                 },
                                 CaptureStatus::FileUnreadable, true, g_strerror(EISDIR)},
                      BrokenCase{"NamedPipe",
                                 [](const std::string& f) {
                                   ::mkfifo((f + "clip.webm").c_str(), 0600);
                                   return f + "clip.webm";
                                 },
                                 CaptureStatus::FileUnreadable, true, "not a regular file"},
                      BrokenCase{"Empty",
                                 [](const std::string& f) {
                                   WriteFile(f + "clip.webm", "");
                                   return f + "clip.webm";
                                 },
                                 CaptureStatus::FileWithoutVideo, true, "the file is empty"},
                      BrokenCase{"Garbage",
                                 [](const std::string& f) {
                                   WriteFile(f + "clip.webm", RandomBytes());
                                   return f + "clip.webm";
                                 },
                                 CaptureStatus::FileWithoutVideo, false, "the file is not a video"},
                      BrokenCase{"Text",
                                 [](const std::string& f) {
                                   WriteFile(f + "clip.webm", "not a video\n");
                                   return f + "clip.webm";
                                 },
                                 CaptureStatus::FileWithoutVideo, false, "the file is not a video"},
                      BrokenCase{"SoundOnly",
                                 [](const std::string& f) {
                                   EXPECT_TRUE(WriteSoundOnly(f + "clip.ogg"));
                                   return f + "clip.ogg";
                                 },
                                 CaptureStatus::FileWithoutVideo, false,
                                 "the file holds no pictures"},
                      BrokenCase{"NoDecoderForItsPictures", WriteUndecodable,
                                 CaptureStatus::FileUnreadable, false,
                                 "no decoder for its pictures"}),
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
