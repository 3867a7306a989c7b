// Without a sound server (and, on a machine without a sound card, without any device) opening
// the microphone must neither fail loudly nor flood standard error: the game starts that way on
// every headless machine and on every desktop whose microphone is missing. Each case runs in a
// child process of its own, because the libraries' message handlers are set once per process
// and read PUMO_AUDIO_DEBUG then.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "audio/portaudio_input.h"

namespace pumo {
namespace {

// Whether the kernel knows any sound card (without one, and without a server, no device can
// open).
bool MachineHasSoundCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string line;
  return cards && std::getline(cards, line) && line.find("no soundcards") == std::string::npos;
}

struct Outcome {
  bool exited = false;
  int captureOpen = -1;
  std::string stderrText;
};

// In a child: no server to reach (whatever the machine runs), the debug switch as given, standard
// error into a file; opens and closes the microphone.
Outcome OpenDevicesWithoutServer(bool debug) {
  char path[] = "/tmp/pumo-quiet-XXXXXX";
  const int errFd = mkstemp(path);
  int report[2];
  if (errFd < 0 || pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    setenv("PULSE_SERVER", "unix:/nonexistent/pumo/native", 1);
    setenv("PIPEWIRE_REMOTE", "/nonexistent/pumo/pipewire-0", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (debug) {
      setenv("PUMO_AUDIO_DEBUG", "1", 1);
    } else {
      unsetenv("PUMO_AUDIO_DEBUG");
    }
    dup2(errFd, STDERR_FILENO);
    auto capture = OpenPortAudioInput();
    const bool open = capture->Open(48000, 8192);
    if (open) capture->Close();
    capture.reset();
    const char result = static_cast<char>('0' + open);
    if (write(report[1], &result, 1) != 1) _exit(3);
    _exit(0);
  }
  close(report[1]);
  Outcome outcome;
  char result = 0;
  if (read(report[0], &result, 1) == 1) outcome.captureOpen = result - '0';
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream err(path);
  std::stringstream text;
  text << err.rdbuf();
  outcome.stderrText = text.str();
  close(errFd);
  unlink(path);
  return outcome;
}

TEST(AudioWithoutServer, OpeningDevicesPrintsNothing) {
  const Outcome outcome = OpenDevicesWithoutServer(false);
  ASSERT_TRUE(outcome.exited) << outcome.stderrText;
  EXPECT_EQ(outcome.stderrText, "");
  if (!MachineHasSoundCard()) {
    EXPECT_EQ(outcome.captureOpen, 0);
  }
}

// The switch brings the libraries' messages back for whoever hunts a sound problem. Only a
// machine with nothing to open is sure to produce some (the missing cards and servers).
TEST(AudioWithoutServer, DebugSwitchLetsTheLibrariesSpeak) {
  const Outcome outcome = OpenDevicesWithoutServer(true);
  ASSERT_TRUE(outcome.exited) << outcome.stderrText;
  if (outcome.captureOpen != 0) {
    GTEST_SKIP() << "a device opened without a server: nothing is sure to complain";
  }
  EXPECT_NE(outcome.stderrText, "");
}

}  // namespace
}  // namespace pumo
