#pragma once
// The wave thread: records from the default sound input and plays to the default output side by
// side, in lock step, and hands each recorded buffer with the playback buffer to be played next
// to ProcessBuffer, which a subclass supplies. Recording and playback pace each other: a cycle
// runs when one playback buffer has finished and one capture buffer has been filled.
//
// Six buffer pairs. The counters start at 6, so the first six cycles run at once, before
// recording starts (ProcessBuffer sees six silent buffers); then three playback buffers are
// queued and recording starts. Without one of the devices no notice ever comes for it, so
// ProcessBuffer runs exactly six times and the thread idles, polling every millisecond, until it
// is told to stop.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/wave_device.h"

namespace pumo {

// The clock of the teardown's deadline and the sleep of the thread's poll, injected so that tests
// never wait on the wall clock.
struct WaveClock {
  std::function<std::uint32_t()> milliseconds;  // wraps like a 32-bit counter
  // Given: the loop polls the counters, sleeping with this a millisecond at a time, and the
  // teardown waits with it too (tests count those milliseconds). Empty: the loop sleeps until a
  // notice or the stop request wakes it, so a thread with nothing to do costs nothing between
  // buffers (a poll every millisecond would wake it a thousand times a second); the teardown
  // then sleeps a real millisecond between its tries.
  std::function<void()> sleepMillisecond;
};

class TMMEIO {
 public:
  static constexpr int kBuffers = 6;
  static constexpr std::uint32_t kTeardownDeadlineMs = 2000;

  // Opens the default playback device, then the default capture device (2 channels, 16-bit,
  // sampleRate), and allocates the six zero-filled buffer pairs of bufferFrames frames. The
  // thread does not run until Start, which the subclass calls last in its constructor.
  TMMEIO(int sampleRate, int bufferFrames, const WaveOpener& open, WaveClock clock);
  // Teardown within one deadline of 2000 ms from its start: stops the loop (if the subclass has
  // not), resets both devices, unprepares and frees the buffers, closes playback then capture;
  // each step that answers StillBusy is retried every millisecond until the deadline, then
  // skipped. The subclass's destructor must call StopLoop first, so ProcessBuffer never runs on
  // a half-destroyed object.
  virtual ~TMMEIO();
  TMMEIO(const TMMEIO&) = delete;
  TMMEIO& operator=(const TMMEIO&) = delete;

  int sampleRate() const { return sampleRate_; }
  int bufferFrames() const { return bufferFrames_; }
  // Whether the loop has ended.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Asks the loop to end and waits, a millisecond at a time, until it has or 2000 ms have
  // passed. Returns whether it ended.
  bool StopLoop();

 protected:
  // Starts the thread; the loop calls ProcessBuffer from it.
  void Start();
  // input: the recorded frames of one buffer; output: the playback buffer of the same pair,
  // which must be filled. Both hold frames * channels samples, left then right.
  virtual void ProcessBuffer(const std::int16_t* input, std::int16_t* output, int frames) = 0;

 private:
  struct Pair {
    std::vector<std::int16_t> outSamples, inSamples;
    WaveBuffer out, in;
  };
  void Execute();
  bool StopLoopBy(std::uint32_t start);
  // The loop's pause when no cycle can run: see WaveClock.
  void Idle();
  // A millisecond of the teardown's waiting.
  void SleepMillisecond();
  // A notice, or the stop request: wakes an idle loop.
  void Wake();
  // Runs step until it answers other than StillBusy or the deadline from `start` passes.
  void Retry(std::uint32_t start, const std::function<WaveResult()>& step);

  int sampleRate_, bufferFrames_;
  WaveClock clock_;
  // Written by the device's notice thread (+1) and by the loop (-1).
  std::atomic<int> outDone_{kBuffers}, inReady_{kBuffers};
  // Set by the owner's thread, read by the loop.
  std::atomic<bool> terminate_{false};
  // An idle loop waits here for Wake (only without a poll sleep).
  std::mutex wakeLock_;
  std::condition_variable wake_;
  // Set by the loop when it ends, read by the owner's thread.
  std::atomic<bool> finished_{false};
  // The loop's alone while it runs; the owner's once it has ended.
  int bufferIndex_ = 0;
  std::vector<Pair> pairs_;
  // Opened in the constructor, closed by the destructor; used by the loop in between.
  std::unique_ptr<WaveDevice> outDevice_, inDevice_;
  std::thread thread_;
};

}  // namespace pumo
