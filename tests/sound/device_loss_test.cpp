// The sound devices vanishing while the game records (a USB headset pulled out, the sound server
// dropping its sink): the test's own server unloads the module of its only output, whose monitor
// is the default input, in the middle of the game's listening chain on the real devices. The
// loop must not hang on devices that finish no more buffers, and the teardown must end within
// its deadline, however the dead streams answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/platform.h"
#include "sound/fft.h"
#include "sound/portaudio_wave.h"
#include "sound/voice.h"
#include "tests/sound/audio_support.h"

namespace pumo {
namespace {

using testing::NoticeCounter;
using testing::RunCommand;

// The index of the server's module that made the test's output, or "" when there is none.
std::string NullSinkModule() {
  const std::string list = RunCommand("pactl list short modules 2>/dev/null");
  const std::size_t at = list.find("module-null-sink");
  if (at == std::string::npos) return "";
  const std::size_t line = list.rfind('\n', at);
  const std::size_t begin = line == std::string::npos ? 0 : line + 1;
  return list.substr(begin, list.find('\t', begin) - begin);
}

class DeviceLoss : public ::testing::Test {
 protected:
  void TearDown() override {
    mme_.reset();
    // The session's output as it was, for any case that runs after this one in the same server.
    if (std::getenv("PUMO_SOUND_SERVER") != nullptr && NullSinkModule().empty()) {
      RunCommand(
          "pactl load-module module-null-sink sink_name=pumo_test format=s16le rate=48000 "
          "channels=2 >/dev/null && pactl set-default-sink pumo_test && "
          "pactl set-default-source pumo_test.monitor");
    }
  }

  // The game's listening chain on the default devices; captured_ sees each filled buffer.
  void StartListening() {
    WaveOpener open = [this](WaveDirection direction, const WaveFormat& format,
                             std::function<void()> done) {
      if (direction == WaveDirection::Playback)
        return OpenPortAudioWave(direction, format, std::move(done));
      return OpenPortAudioWave(direction, format,
                               [done = std::move(done), seen = captured_.Callback()] {
                                 done();
                                 seen();
                               });
    };
    mme_ = std::make_unique<TMME>(analyser_, open, WaveClock{platform_.milliseconds, nullptr});
  }

  const Platform platform_ = DefaultPlatform();
  NoticeCounter captured_;
  TFFT fft_{8192};
  SpectrumHistory history_;
  VoiceAnalyser analyser_{fft_, history_};
  std::unique_ptr<TMME> mme_;  // last, so it stops before what it analyses into goes
};

TEST_F(DeviceLoss, TheOutputAndItsMonitorUnloadedWhileRecordingHangNothing) {
  PUMO_REQUIRE_SOUND_SERVER();
  const std::string module = NullSinkModule();
  ASSERT_NE(module, "") << RunCommand("pactl list short modules");
  StartListening();
  // Recording runs: buffers are filled one after another.
  ASSERT_TRUE(captured_.WaitFor(captured_.count() + 3)) << "no sound recorded";

  RunCommand("pactl unload-module " + module);
  ASSERT_EQ(NullSinkModule(), "") << "the output is still there";
  // The server drops the recording stream with its source.
  const auto end = std::chrono::steady_clock::now() + testing::kPatience;
  while (!RunCommand("pactl list short source-outputs 2>/dev/null").empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the recording outlived its source";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // The loop waits for notices that never come, yet ends when asked...
  const std::uint32_t asked = platform_.milliseconds();
  EXPECT_TRUE(mme_->StopLoop());
  // ...and the teardown of both dead devices keeps within its one deadline, with room for the
  // single last try of each step that it allows after the deadline.
  mme_.reset();
  const std::uint32_t took = platform_.milliseconds() - asked;
  RecordProperty("teardown_ms", static_cast<int>(took));
  EXPECT_LT(took, TMMEIO::kTeardownDeadlineMs + 1000);
}

}  // namespace
}  // namespace pumo
