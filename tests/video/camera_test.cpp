// Cameras through the device monitor: the list order, the choice by position, and what the
// player sees when a camera is busy, may not be opened, or is pulled out and plugged back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "tests/video/fake_camera.h"
#include "tests/video/tick_helpers.h"
#include "video/dsdecoder.h"

namespace pumo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Position of a camera in the list the settings dialog shows.
int PositionOf(const std::string& name) {
  const auto names = ListVideoDevices();
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::unique_ptr<FrameSource> OpenCamera(int index) {
  CaptureRequest request;
  request.deviceIndex = index;
  return OpenCapture(request);
}

class Cameras : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeCameras(); }
  void TearDown() override {
    for (int handle : plugged_) UnplugCamera(handle, false);
  }
  int Plug(const FakeCamera& camera) {
    plugged_.push_back(PlugCamera(camera));
    return plugged_.back();
  }
  void Unplug(int handle, bool readError) {
    UnplugCamera(handle, readError);
    plugged_.erase(std::find(plugged_.begin(), plugged_.end(), handle));
  }

 private:
  std::vector<int> plugged_;
};

// The list is sorted by name whatever order the cameras came in, and a list position opens
// the camera shown there; a position past the end opens nothing.
TEST_F(Cameras, ListOrderIsTheOrderDeviceIndexOpens) {
  Plug({"pumo cam B", CameraKind::Working, 160, 120, 0xFF0000FF});
  Plug({"pumo cam C", CameraKind::Working, 160, 120, 0xFF00FF00});
  Plug({"pumo cam A", CameraKind::Working, 160, 120, 0xFFFF0000});

  std::vector<std::string> ours;
  for (const auto& name : ListVideoDevices())
    if (name.rfind("pumo cam ", 0) == 0) ours.push_back(name);
  EXPECT_EQ(ours, (std::vector<std::string>{"pumo cam A", "pumo cam B", "pumo cam C"}));

  const struct {
    const char* name;
    Colour colour;
  } expected[] = {{"pumo cam A", MakeColour(255, 0, 0)},
                  {"pumo cam B", MakeColour(0, 0, 255)},
                  {"pumo cam C", MakeColour(0, 255, 0)}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    auto source = OpenCamera(PositionOf(e.name));
    source->WaitUntilReady();
    Bitmap frame;
    ASSERT_TRUE(WaitFor([&] {
      source->CopyFrame(frame);
      return frame.width > 0;
    }));
    EXPECT_EQ(frame.width, 160);
    EXPECT_EQ(frame.height, 120);
    EXPECT_TRUE(Near(frame.PixelColour(80, 60), e.colour, 8));
    EXPECT_EQ(source->Status(), CaptureStatus::Running);
  }

  auto none = OpenCamera(static_cast<int>(ListVideoDevices().size()));
  none->WaitUntilReady();
  EXPECT_EQ(none->Status(), CaptureStatus::NoSource);
}

struct FailureCase {
  const char* name;
  CameraKind kind;
  CaptureStatus status;
  const char* firstLine;
};

class CameraFailure : public Cameras, public ::testing::WithParamInterface<FailureCase> {};

// A camera that exists but cannot be used: the game starts promptly on the fallback picture,
// and the caution names the cause instead of a missing camera.
TEST_P(CameraFailure, GameStartsOnTheFallbackAndNamesTheCause) {
  const FailureCase& c = GetParam();
  Plug({"pumo failing cam", c.kind, 320, 240, 0xFF00FF00});
  TempFolder folder;
  const auto start = Clock::now();
  GameWithCapture run(folder, "", 320, PositionOf("pumo failing cam"));
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(run.game().decoder->Status(), c.status);

  EXPECT_FALSE(run.TickUntilFrame());
  EXPECT_EQ(run.game().displayBitmap.PixelColour(300, 10), MakeColour(0, 0, 255));
  EXPECT_EQ(run.Texts(),
            (std::vector<std::string>{c.firstLine,
                                      "PCにカメラを接続し、？ボタンの設定メニューから",
                                      "使用するカメラを選択してください"}));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CameraFailure,
    ::testing::Values(FailureCase{"Busy", CameraKind::Busy, CaptureStatus::Busy,
                                  "カメラが他のプログラムで使用中です"},
                      FailureCase{"Denied", CameraKind::Denied, CaptureStatus::Denied,
                                  "カメラを使用する権限がありません"}),
    [](const auto& info) { return std::string(info.param.name); });

class Unplugging : public Cameras, public ::testing::WithParamInterface<bool> {};

// Pulled out while running, a camera leaves the fallback picture with the caution that it was
// disconnected, never its last picture; plugged back at the same position, it shows again by
// itself. A V4L2 camera reports a read error first, a PipeWire one may only vanish.
TEST_P(Unplugging, ViewFallsBackAndCaptureResumesWhenTheCameraReturns) {
  const bool readError = GetParam();
  const FakeCamera camera{"pumo unplugged cam", CameraKind::Working, 320, 240, 0xFF00FF00};
  int handle = Plug(camera);
  TempFolder folder;
  GameWithCapture run(folder, "", 320, PositionOf(camera.name));
  Game& game = run.game();
  ASSERT_TRUE(run.TickUntilFrame());
  EXPECT_TRUE(Near(game.displayBitmap.PixelColour(160, 120), MakeColour(0, 255, 0), 8));

  Unplug(handle, readError);
  ASSERT_TRUE(WaitFor([&] { return game.decoder->Status() == CaptureStatus::Disconnected; }));
  run.ClearTexts();
  EXPECT_FALSE(run.TickUntilFrame());
  EXPECT_EQ(game.displayBitmap.PixelColour(160, 10), MakeColour(0, 0, 255));
  EXPECT_EQ(game.displayBitmap.PixelColour(160, 200), MakeColour(0, 128, 0));
  ASSERT_EQ(run.Texts().size(), 3u);
  EXPECT_EQ(run.Texts()[0], "カメラの接続が切れました");

  handle = Plug(camera);
  ASSERT_TRUE(WaitFor([&] { return run.TickUntilFrame(); }));
  EXPECT_EQ(game.decoder->Status(), CaptureStatus::Running);
  EXPECT_TRUE(Near(game.displayBitmap.PixelColour(160, 120), MakeColour(0, 255, 0), 8));
}

INSTANTIATE_TEST_SUITE_P(Ways, Unplugging, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WithReadError" : "RemovedOnly");
});

}  // namespace
}  // namespace pumo::testing
