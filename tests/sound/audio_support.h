#pragma once
// Helpers for the tests that use the real sound devices inside a private sound server
// (tests/support/sound-session): the server's presence, notice counting, buffer sets and the
// server's command-line tools.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/wave_device.h"

namespace pumo::testing {

// Skips the test, saying why, when the session could not start a server.
#define PUMO_REQUIRE_SOUND_SERVER()                                                          \
  do {                                                                                       \
    if (std::getenv("PUMO_SOUND_SERVER") == nullptr) {                                       \
      const char* why = std::getenv("PUMO_SOUND_SKIP");                                      \
      GTEST_SKIP() << (why != nullptr ? why : "not run inside tests/support/sound-session"); \
    }                                                                                        \
  } while (false)

// How long a test waits for sound that should come within a fraction of a second: only a
// broken device takes this long, so a slow machine never fails for it.
inline constexpr std::chrono::seconds kPatience{10};

// Counts a device's notices and remembers whether any came on the thread that made the test's
// calls (which the device must never do).
class NoticeCounter {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard<std::mutex> lock(lock_);
      ++count_;
      if (std::this_thread::get_id() == caller_) onCallersThread_ = true;
      changed_.notify_all();
    };
  }
  // Waits until at least n notices have come; false if they did not within kPatience.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(lock_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= n; });
  }
  int count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return count_;
  }
  bool onCallersThread() const {
    std::lock_guard<std::mutex> lock(lock_);
    return onCallersThread_;
  }

 private:
  const std::thread::id caller_ = std::this_thread::get_id();
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
  bool onCallersThread_ = false;
};

// `count` zero-filled buffers of `frames` frames of `channels` samples each.
struct BufferSet {
  BufferSet(int count, int frames, int channels)
      : samples(count, std::vector<std::int16_t>(static_cast<std::size_t>(frames) * channels)),
        headers(count) {
    for (int i = 0; i < count; ++i) {
      headers[i].data = samples[i].data();
      headers[i].bytes = samples[i].size() * sizeof(std::int16_t);
    }
  }
  std::vector<std::vector<std::int16_t>> samples;
  std::vector<WaveBuffer> headers;
};

// Runs a shell command; its standard output (standard error goes to the test's).
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  return out;
}

}  // namespace pumo::testing
