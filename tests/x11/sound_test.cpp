// The real program under an X server with a sound server of its own: it records from the
// default input as a player's desktop would have it, shows up in the mixer by its own name as a
// recording only, and a logout signal still ends it promptly, its pet saved, also after the
// server lost the devices it recorded from; with no server to reach it runs as before and writes
// nothing to standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/datetime.h"
#include "base/identity.h"
#include "pet/record.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/program.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using Clock = std::chrono::steady_clock;
using testing::Output;
using testing::ReadFile;
using testing::TempFolder;
using testing::TestPlatform;

// The program with its standard error in a file of its folder.
class Program : public testing::Program {
 public:
  explicit Program(const std::string& folder, const std::function<void()>& environment = {})
      : testing::Program(folder, folder + "stderr.txt", environment),
        folder_(folder),
        errors_(folder + "stderr.txt") {}
  const std::string& folder() const { return folder_; }
  std::string Errors() const { return ReadFile(errors_); }

 private:
  std::string folder_;
  std::string errors_;
};

// Ends the game with a logout signal and checks that it exits cleanly within the wave thread's
// teardown, its pet saved since `before`. The teardown gives up on a device after 2 s; a
// program still running well after that hangs somewhere else (a player's logout waits for it;
// the sanitizers slow every step several times over). How long it took is recorded with the
// result.
void EndWithALogoutSignal(Program& game, std::filesystem::file_time_type before) {
  const auto signalled = Clock::now();
  game.Signal(SIGTERM);
  const int status = game.WaitForExit(std::chrono::seconds(10));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
  ::testing::Test::RecordProperty("ms_after_signal", static_cast<int>(took.count()));
  ASSERT_EQ(status, 0) << "took " << took.count() << " ms; standard error:\n" << game.Errors();
#ifndef PUMO_SANITIZED
  EXPECT_LT(took.count(), 2000);
#endif
  EXPECT_GT(std::filesystem::last_write_time(game.folder() + "pumo.dat"), before);
}

// The server's description of the recording stream the process opened, or empty.
std::string RecordingOf(pid_t pid) {
  const std::string all = Output("pactl list source-outputs 2>/dev/null");
  const std::string mark = "application.process.id = \"" + std::to_string(pid) + "\"";
  const std::size_t at = all.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t begin = all.rfind("Source Output #", at);
  const std::size_t end = all.find("Source Output #", at);
  return all.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

using testing::Eventually;

class SoundProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PUMO_SOUND_SERVER") == nullptr)
      GTEST_SKIP() << "no sound server: " << (std::getenv("PUMO_SOUND_SKIP") ?: "unknown");
    // A pet already there, so no name dialog waits, last saved now: years to catch up would
    // hold the first tick (and so a logout signal) for seconds in a sanitizer's build.
    TestPlatform tp;
    tp.clock = LocalNow();
    testing::FiledPet pet(tp, folder.path() + "pumo.dat");
  }
  TempFolder folder;
};

TEST_F(SoundProgram, RecordsUnderItsOwnNameAndEndsWithinTwoSecondsOfALogoutSignal) {
  const auto before = std::filesystem::last_write_time(folder.path() + "pumo.dat");
  Program game(folder.path());
  std::string recording;
  ASSERT_TRUE(Eventually([&] { return !(recording = RecordingOf(game.pid())).empty(); },
                         std::chrono::seconds(20)))
      << "no recording stream; standard error:\n"
      << game.Errors();
  EXPECT_NE(recording.find("application.name = \"pumo\""), std::string::npos) << recording;
  EXPECT_NE(recording.find(std::string("application.icon_name = \"") + kApplicationId + "\""),
            std::string::npos)
      << recording;
  EXPECT_NE(recording.find("Corked: no"), std::string::npos) << recording;
  // It records and plays nothing (no photograph is taken): the server may suspend the output.
  const std::string playing = Output("pactl list sink-inputs 2>/dev/null");
  EXPECT_EQ(playing.find("application.process.id = \"" + std::to_string(game.pid()) + "\""),
            std::string::npos)
      << playing;
  // A second or so of sound: the wave thread is in its steady cycle when the signal comes.
  std::this_thread::sleep_for(std::chrono::seconds(1));

  EndWithALogoutSignal(game, before);
  if (HasFatalFailure()) return;
  EXPECT_EQ(game.Errors(), "");
  EXPECT_TRUE(RecordingOf(game.pid()).empty());
}

// The server drops its only output, whose monitor is the microphone, while the game records:
// the game runs on without sound, and a logout signal still ends it within the wave thread's
// teardown, its pet saved.
TEST_F(SoundProgram, LosingTheDevicesWhileRecordingHangsNothing) {
  const auto before = std::filesystem::last_write_time(folder.path() + "pumo.dat");
  Program game(folder.path());
  ASSERT_TRUE(
      Eventually([&] { return !RecordingOf(game.pid()).empty(); }, std::chrono::seconds(20)))
      << "no recording stream; standard error:\n"
      << game.Errors();
  const std::string modules = Output("pactl list short modules");
  const std::size_t at = modules.find("module-null-sink");
  ASSERT_NE(at, std::string::npos) << modules;
  const std::size_t line = modules.rfind('\n', at) + 1;  // npos + 1 is 0: the first line
  const std::string index = modules.substr(line, modules.find('\t', line) - line);
  Output("pactl unload-module " + index);
  ASSERT_TRUE(Eventually([&] { return RecordingOf(game.pid()).empty(); }, std::chrono::seconds(10)))
      << "the recording outlived its source";
  // A second of the game without its devices: the window's thread ticks on meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_EQ(game.WaitForExit(std::chrono::milliseconds(0)), -1) << "the game ended by itself:\n"
                                                                << game.Errors();

  EndWithALogoutSignal(game, before);
  if (HasFatalFailure()) return;
  // Nothing about the lost device: the player hears no more sound, and can do nothing else.
  EXPECT_EQ(game.Errors().substr(0, 4096), "");
}

TEST_F(SoundProgram, WithoutAServerToReachItRunsAndSaysNothing) {
  Program game(folder.path(), [] {
    // The same machine with the sound server gone: every device the program tries fails.
    setenv("PULSE_SERVER", "unix:/nonexistent/pumo-no-server", 1);
  });
  // The window shows once the capture and the sound devices have been tried.
  ASSERT_TRUE(Eventually([] { return !Output("xdotool search --name . 2>/dev/null").empty(); },
                         std::chrono::seconds(30)))
      << "no window; standard error:\n"
      << game.Errors();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  game.Signal(SIGTERM);
  ASSERT_EQ(game.WaitForExit(std::chrono::seconds(10)), 0) << game.Errors();
  EXPECT_EQ(game.Errors(), "");
}

}  // namespace
}  // namespace pumo
