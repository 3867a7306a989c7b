// Cameras through the device monitor: the list order, the choice by position, and what the
// player sees when a camera is slow to start, busy, may not be opened, or is pulled out and
// plugged back (only the same camera is opened again, wherever it now stands in the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/support/game_probe.h"
#include "tests/support/test_platform.h"
#include "tests/video/clips.h"
#include "tests/video/fake_camera.h"
#include "tests/video/tick_helpers.h"
#include "video/devices.h"
#include "video/video_capture.h"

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

const std::vector<std::string> kLowerLines = {"PCにカメラを接続し、？ボタンの設定メニューから",
                                              "使用するカメラを選択してください"};

std::vector<std::string> Caution(const char* firstLine) {
  std::vector<std::string> lines = {firstLine};
  lines.insert(lines.end(), kLowerLines.begin(), kLowerLines.end());
  return lines;
}

// Start-up never waits for a camera's first picture: with the picture held back, the game is
// ready at once and shows the fallback picture saying the picture is being prepared, CopyFrame
// leaves the bitmap alone, and the picture shows as soon as it comes.
TEST_F(Cameras, SlowCameraDoesNotHoldUpStartUp) {
  FakeCamera camera{"pumo slow cam", CameraKind::Working, 320, 240, 0xFF00FF00};
  camera.holdFirstFrame = true;
  const int handle = Plug(camera);
  const auto start = Clock::now();
  GameWithCapture run("", 320, PositionOf(camera.name));
  // Well under the time a first frame is worth waiting for; the held frame never comes by
  // itself, so waiting for it would take until some time limit.
  EXPECT_LT(Clock::now() - start, 1s);
  Game& game = run.game();
  EXPECT_EQ(testing::GameProbe::capture(game)->Status(), CaptureStatus::Starting);

  Bitmap untouched(7, 5);
  untouched.Fill(MakeColour(1, 2, 3));
  Bitmap bitmap = untouched;
  testing::GameProbe::capture(game)->CopyFrame(bitmap);
  EXPECT_EQ(bitmap.width, 7);
  EXPECT_EQ(bitmap.height, 5);
  EXPECT_EQ(bitmap.pixels, untouched.pixels);

  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(run.Tick());
    EXPECT_EQ(game.view.display.PixelColour(160, 10), MakeColour(0, 0, 255));
    // A source that is starting needs nothing from the player: no advice about cameras.
    EXPECT_EQ(run.LastCaution(), std::vector<std::string>{"映像を準備しています"});
  }

  ReleaseFirstFrame(handle);
  ASSERT_TRUE(run.TickUntilPicture());
  EXPECT_EQ(testing::GameProbe::capture(game)->Status(), CaptureStatus::Running);
  EXPECT_TRUE(Near(game.view.display.PixelColour(160, 120), MakeColour(0, 255, 0), 8));
}

// Ending a camera that has not given its first picture yet is as prompt as ending one that has.
TEST_F(Cameras, EndingBeforeTheFirstFrameIsPrompt) {
  FakeCamera camera{"pumo slow cam", CameraKind::Working, 320, 240, 0xFF00FF00};
  camera.holdFirstFrame = true;
  Plug(camera);
  auto source = OpenCamera(PositionOf(camera.name));
  source->WaitUntilReady();
  EXPECT_EQ(source->Status(), CaptureStatus::Starting);
  const auto stop = Clock::now();
  source.reset();
  EXPECT_LT(Clock::now() - stop, 2s);
}

struct FailureCase {
  const char* name;
  CameraKind kind;
  CaptureStatus status;
  const char* firstLine;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CameraFailure : public Cameras, public ::testing::WithParamInterface<FailureCase> {};

// A camera that exists but cannot be used: the game starts promptly on the fallback picture,
// and the caution names the cause instead of a missing camera.
TEST_P(CameraFailure, GameStartsOnTheFallbackAndNamesTheCause) {
  const FailureCase& c = GetParam();
  Plug({"pumo failing cam", c.kind, 320, 240, 0xFF00FF00});
  const auto start = Clock::now();
  GameWithCapture run("", 320, PositionOf("pumo failing cam"));
  EXPECT_LT(Clock::now() - start, 2s);
  ASSERT_TRUE(WaitFor([&] {
    return testing::GameProbe::capture(run.game())->Status() == c.status;
  })) << ::testing::PrintToString(testing::GameProbe::capture(run.game())->Status());

  EXPECT_FALSE(run.Tick());
  EXPECT_EQ(run.game().view.display.PixelColour(300, 10), MakeColour(0, 0, 255));
  EXPECT_EQ(run.LastCaution(), Caution(c.firstLine));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Causes, CameraFailure,
    ::testing::Values(FailureCase{"Busy", CameraKind::Busy, CaptureStatus::Busy,
                                  "カメラが他のプログラムで使用中です"},
                      FailureCase{"Denied", CameraKind::Denied, CaptureStatus::Denied,
                                  "カメラを使用する権限がありません"}),
    [](const auto& info) { return std::string(info.param.name); });

class Unplugging : public Cameras, public ::testing::WithParamInterface<bool> {};

// Pulled out while running, a camera leaves the fallback picture with the caution that it was
// disconnected, never its last picture; plugged back, it shows again by itself. A V4L2 camera
// reports a read error first, a PipeWire one may only vanish: then only the device monitor
// tells, and listing the cameras meanwhile (as the settings dialog does) must not silence it.
TEST_P(Unplugging, ViewFallsBackAndCaptureResumesWhenTheCameraReturns) {
  const bool readError = GetParam();
  FakeCamera camera{"pumo unplugged cam", CameraKind::Working, 320, 240, 0xFF00FF00};
  camera.serial = "PUMO-0001";
  int handle = Plug(camera);
  GameWithCapture run("", 320, PositionOf(camera.name));
  Game& game = run.game();
  ASSERT_TRUE(run.TickUntilPicture());
  EXPECT_TRUE(Near(game.view.display.PixelColour(160, 120), MakeColour(0, 255, 0), 8));
  EXPECT_NE(PositionOf(camera.name), -1);  // the settings dialog lists the cameras meanwhile

  Unplug(handle, readError);
  ASSERT_TRUE(WaitFor(
      [&] { return testing::GameProbe::capture(game)->Status() == CaptureStatus::Disconnected; }));
  EXPECT_FALSE(run.Tick());
  EXPECT_EQ(game.view.display.PixelColour(160, 10), MakeColour(0, 0, 255));
  EXPECT_EQ(game.view.display.PixelColour(160, 200), MakeColour(0, 128, 0));
  EXPECT_EQ(run.LastCaution(), Caution("カメラの接続が切れました"));

  handle = Plug(camera);
  ASSERT_TRUE(run.TickUntilPicture());
  EXPECT_EQ(testing::GameProbe::capture(game)->Status(), CaptureStatus::Running);
  EXPECT_TRUE(Near(game.view.display.PixelColour(160, 120), MakeColour(0, 255, 0), 8));
}

INSTANTIATE_TEST_SUITE_P(Ways, Unplugging, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WithReadError" : "RemovedOnly");
});
// clang-format on

// The chosen camera (green) is pulled out and another one (red) is plugged in, taking its
// position in the list; the other one is never opened. Then the chosen camera comes back and
// shows again.
struct ReplugCase {
  const char* name;
  FakeCamera chosen;  // as first plugged in
  FakeCamera other;
  FakeCamera back;  // the chosen camera plugged in again
  // The other camera is pulled out before the chosen one comes back (it had taken the device
  // node that the chosen camera gets again).
  bool otherLeavesFirst;
};
void PrintTo(const ReplugCase& c, std::ostream* os) { *os << c.name; }

FakeCamera Cam(const char* name, unsigned argb, const char* serial, const char* path) {
  FakeCamera camera{name, CameraKind::Working, 320, 240, argb};
  camera.serial = serial;
  camera.path = path;
  return camera;
}

class Replugging : public Cameras, public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(Replugging, OnlyTheChosenCameraIsOpenedAgain) {
  const ReplugCase& c = GetParam();
  int chosen = Plug(c.chosen);
  const int position = PositionOf(c.chosen.name);
  GameWithCapture run("", 320, position);
  Game& game = run.game();
  ASSERT_TRUE(run.TickUntilPicture());
  EXPECT_TRUE(Near(game.view.display.PixelColour(160, 120), MakeColour(0, 255, 0), 8));

  Unplug(chosen, false);
  ASSERT_TRUE(WaitFor(
      [&] { return testing::GameProbe::capture(game)->Status() == CaptureStatus::Disconnected; }));
  const int other = Plug(c.other);
  ASSERT_EQ(PositionOf(c.other.name), position) << "the other camera must take the position";
  EXPECT_FALSE(run.Tick());
  EXPECT_EQ(run.LastCaution(), Caution("カメラの接続が切れました"));
  const int otherOpened = SourcesMade(other);
  if (c.otherLeavesFirst) Unplug(other, false);

  chosen = Plug(c.back);
  ASSERT_TRUE(run.TickUntilPicture());
  EXPECT_EQ(testing::GameProbe::capture(game)->Status(), CaptureStatus::Running);
  EXPECT_TRUE(Near(game.view.display.PixelColour(160, 120), MakeColour(0, 255, 0), 8))
      << "showing " << std::hex << game.view.display.PixelColour(160, 120);
  // Messages are handled in order, so the other camera's arrival was dealt with before the
  // chosen camera's return.
  EXPECT_EQ(c.otherLeavesFirst ? otherOpened : SourcesMade(other), 0);
}

constexpr unsigned kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Identities, Replugging,
    ::testing::Values(
        // Known by its serial although it comes back on another node, and so at another
        // position: the other camera sorts before it.
        ReplugCase{"SerialOnANewNode", Cam("pumo replug cam 2", kGreen, "SN-A", "/dev/pumo-a"),
                   Cam("pumo replug cam 1", kRed, "SN-B", "/dev/pumo-b"),
                   Cam("pumo replug cam 2", kGreen, "SN-A", "/dev/pumo-c"), false},
        // The same model on the same node is still another camera when its serial differs.
        ReplugCase{"SameModelOtherSerial", Cam("pumo replug cam", kGreen, "SN-A", "/dev/pumo-a"),
                   Cam("pumo replug cam", kRed, "SN-B", "/dev/pumo-a"),
                   Cam("pumo replug cam", kGreen, "SN-A", "/dev/pumo-b"), false},
        // Without serials the node tells; another model that got the node is not the camera.
        ReplugCase{"NodeWithoutSerial", Cam("pumo replug cam 2", kGreen, "", "/dev/pumo-a"),
                   Cam("pumo replug cam 1", kRed, "", "/dev/pumo-a"),
                   Cam("pumo replug cam 2", kGreen, "", "/dev/pumo-a"), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct IdentityCase {
  const char* name;
  video::DeviceIdentity was, now;
  bool same;
};
// clang-format on
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, SameCameraDecidesByNameSerialAndPath) {
  const IdentityCase& c = GetParam();
  EXPECT_EQ(video::SameCamera(c.was, c.now), c.same);
  EXPECT_EQ(video::SameCamera(c.now, c.was), c.same) << "not symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Identity,
    ::testing::Values(
        IdentityCase{"SerialOnAnotherNode",
                     {"Cam", "S1", "/dev/video0"},
                     {"Cam", "S1", "/dev/video2"},
                     true},
        IdentityCase{"OtherSerialOnTheSameNode",
                     {"Cam", "S1", "/dev/video0"},
                     {"Cam", "S2", "/dev/video0"},
                     false},
        IdentityCase{"OtherNameSameSerial",
                     {"Cam", "S1", "/dev/video0"},
                     {"Other", "S1", "/dev/video0"},
                     false},
        IdentityCase{
            "SameNodeNoSerials", {"Cam", "", "/dev/video0"}, {"Cam", "", "/dev/video0"}, true},
        IdentityCase{
            "OtherNodeNoSerials", {"Cam", "", "/dev/video0"}, {"Cam", "", "/dev/video2"}, false},
        IdentityCase{
            "OtherModelOnTheNode", {"Cam", "", "/dev/video0"}, {"Other", "", "/dev/video0"}, false},
        IdentityCase{"SerialOnOneSideOnlySameNode",
                     {"Cam", "S1", "/dev/video0"},
                     {"Cam", "", "/dev/video0"},
                     true},
        IdentityCase{"NameOnly", {"Cam", "", ""}, {"Cam", "", ""}, true},
        IdentityCase{"NameOnlyAgainstAPath", {"Cam", "", ""}, {"Cam", "", "/dev/video0"}, false},
        IdentityCase{"NameOnlyAgainstASerial", {"Cam", "", ""}, {"Cam", "S1", ""}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pumo::testing
