// The microphone vanishing while the game records (a USB headset pulled out, the sound server
// dropping its source): the test's own server unloads the module of its only output, whose
// monitor is the default input, in the middle of the game's listening chain on the real
// microphone. The read must end with an error rather than wait for ever, and the thread must end
// by itself, and standard error, filtered as the program entry filters it, must stay empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "audio/portaudio_input.h"
#include "base/platform.h"
#include "sound/fft.h"
#include "sound/microphone.h"
#include "sound/voice.h"
#include "tests/support/audio_support.h"

namespace pumo {
namespace {

using testing::ReadCounter;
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

// Standard error goes to a file for as long as this lives.
class CapturedStderr {
 public:
  CapturedStderr()
      : path_(std::filesystem::temp_directory_path() /
              ("pumo-stderr-" + std::to_string(getpid()))) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~CapturedStderr() {
    Restore();
    std::filesystem::remove(path_);
  }
  std::string Text() {
    Restore();
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path path_;
  int saved_ = -1;
};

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

  const Platform platform_ = DefaultPlatform();
  ReadCounter captured_;
  Fft fft_{8192};
  SpectrumHistory history_;
  VoiceAnalyser analyser_{fft_, history_};
  std::unique_ptr<Microphone> mme_;  // last, so it stops before what it analyses into goes
};

TEST_F(DeviceLoss, TheSourceUnloadedWhileRecordingEndsTheReadsAndTheThread) {
  PUMO_REQUIRE_SOUND_SERVER();
  const std::string module = NullSinkModule();
  ASSERT_NE(module, "") << RunCommand("pactl list short modules");
  DropSoundLibraryDebugLines();
  CapturedStderr errors;
  mme_ = std::make_unique<Microphone>(analyser_, captured_.Counting(OpenPortAudioInput),
                                      RecordingClock{platform_.milliseconds, nullptr});
  // Recording runs: buffers come one after another.
  ASSERT_TRUE(captured_.WaitFor(captured_.count() + 3)) << "no sound recorded";

  RunCommand("pactl unload-module " + module + " 2>&1");
  ASSERT_EQ(NullSinkModule(), "") << "the output is still there";
  // The read answers an error and the thread ends by itself, closing the dead stream.
  const auto end = std::chrono::steady_clock::now() + testing::kPatience;
  while (!mme_->finished()) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the reads outlived their source";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(RunCommand("pactl list short source-outputs 2>/dev/null").empty());

  const std::uint32_t asked = platform_.milliseconds();
  EXPECT_TRUE(mme_->Stop());
  RecordProperty("stop_ms", static_cast<int>(platform_.milliseconds() - asked));
  EXPECT_LT(platform_.milliseconds() - asked, 100u);
  EXPECT_EQ(errors.Text(), "");
}

}  // namespace
}  // namespace pumo
