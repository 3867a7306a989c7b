#pragma once
// Helpers for the tests that use the real microphone inside a private sound server
// (tests/support/sound-session): the server's presence, counting the buffers recorded, and the
// server's command-line tools.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/sound_input.h"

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

// Counts the buffers a microphone recorded, seen from the thread that reads it.
class ReadCounter {
 public:
  // Waits until at least n buffers have been read; false if they were not within kPatience.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(lock_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= n; });
  }
  int count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return count_;
  }
  // The microphone `open` makes, with its good reads counted here.
  SoundInputOpener Counting(SoundInputOpener open) {
    return [this, open = std::move(open)]() -> std::unique_ptr<SoundInput> {
      return std::make_unique<Counted>(open(), *this);
    };
  }

 private:
  class Counted final : public SoundInput {
   public:
    Counted(std::unique_ptr<SoundInput> input, ReadCounter& counter)
        : input_(std::move(input)), counter_(counter) {}
    bool Open(int sampleRate, int maxFrames) override {
      return input_->Open(sampleRate, maxFrames);
    }
    ReadResult Read(std::int16_t* stereo, int frames) override {
      const ReadResult result = input_->Read(stereo, frames);
      if (result == ReadResult::Ok) counter_.Count();
      return result;
    }
    void Close() override { input_->Close(); }
    void Interrupt() override { input_->Interrupt(); }

   private:
    std::unique_ptr<SoundInput> input_;
    ReadCounter& counter_;
  };
  void Count() {
    std::lock_guard<std::mutex> lock(lock_);
    ++count_;
    changed_.notify_all();
  }

  mutable std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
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
