// The wave thread. Recording and playback run side by side over six buffer pairs and pace each
// other: the loop polls two counters that the devices' notices raise, and runs a cycle whenever
// one playback buffer has finished and one capture buffer has been filled. Everything the loop
// touches is allocated here in the constructor, so a cycle never allocates; the notices only
// count, so nothing of the device is called from the device's own thread.
#include "sound/mmeio.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace pumo {

namespace {

// The analysis must keep up with the microphone while the user interface draws at 24 frames a
// second on the same cores, so the thread asks for a little more of the processor than the
// rest; it never asks for real-time scheduling, which could starve the desktop if the analysis
// ever ran long.
constexpr int kNiceStep = 5;

void RaiseOwnPriority() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, tid);
  if (current == -1 && errno != 0) return;
  int wanted = current - kNiceStep;
  // Without the right to raise priority at will, the soft limit says how far an unprivileged
  // thread may go (nice down to 20 - limit); a superuser is not held to it.
  rlimit limit{};
  if (::geteuid() != 0 && ::getrlimit(RLIMIT_NICE, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY) {
    const int floor = 20 - static_cast<int>(limit.rlim_cur);
    if (wanted < floor) wanted = floor;
  }
  if (wanted >= current) return;
  // Refused (no permission in this environment): the thread runs at the ordinary priority.
  (void)::setpriority(PRIO_PROCESS, tid, wanted);
}

}  // namespace

TMMEIO::TMMEIO(int sampleRate, int bufferFrames, const WaveOpener& open, WaveClock clock)
    : sampleRate_(sampleRate), bufferFrames_(bufferFrames), clock_(std::move(clock)) {
  WaveFormat format;
  format.sampleRate = sampleRate;
  format.channels = 2;
  format.bitsPerSample = 16;
  const std::size_t bytes = static_cast<std::size_t>(bufferFrames) * format.BytesPerFrame();
  const std::size_t samples = static_cast<std::size_t>(bufferFrames) * format.channels;

  // The pairs first: a device may give a notice as soon as it is open, and the counters it
  // raises are already in place.
  pairs_.resize(kBuffers);
  for (Pair& pair : pairs_) {
    pair.outSamples.assign(samples, 0);
    pair.inSamples.assign(samples, 0);
    pair.out.data = pair.outSamples.data();
    pair.out.bytes = bytes;
    pair.in.data = pair.inSamples.data();
    pair.in.bytes = bytes;
  }
  outDevice_ = open(WaveDirection::Playback, format, [this] {
    outDone_.fetch_add(1, std::memory_order_acq_rel);
    Wake();
  });
  inDevice_ = open(WaveDirection::Capture, format, [this] {
    inReady_.fetch_add(1, std::memory_order_acq_rel);
    Wake();
  });
  if (!outDevice_) outDevice_ = std::make_unique<NoWaveDevice>();
  if (!inDevice_) inDevice_ = std::make_unique<NoWaveDevice>();
}

void TMMEIO::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TMMEIO::Execute() {
  ::pthread_setname_np(::pthread_self(), "pumo-wave");
  RaiseOwnPriority();
  const std::size_t bytes = static_cast<std::size_t>(bufferFrames_) * 4;
  bool priming = true;
  try {
    while (!terminate_.load(std::memory_order_acquire)) {
      // Once termination is asked for, no new cycle starts: the owner may be past waiting and
      // about to free what ProcessBuffer uses.
      while (outDone_.load(std::memory_order_acquire) > 0 &&
             inReady_.load(std::memory_order_acquire) > 0 &&
             !terminate_.load(std::memory_order_acquire)) {
        outDone_.fetch_sub(1, std::memory_order_acq_rel);
        inReady_.fetch_sub(1, std::memory_order_acq_rel);
        Pair& pair = pairs_[bufferIndex_];
        // Both buffers are done (or, while priming, were never prepared).
        inDevice_->Unprepare(pair.in);
        outDevice_->Unprepare(pair.out);
        ProcessBuffer(pair.inSamples.data(), pair.outSamples.data(), bufferFrames_);
        pair.in.bytes = bytes;
        inDevice_->Prepare(pair.in);
        inDevice_->Queue(pair.in);
        pair.out.bytes = bytes;
        outDevice_->Prepare(pair.out);
        // While priming, playback waits until all six buffers have been handed out, so that
        // three of them can start at once, a buffer ahead of the capture side.
        if (!priming) outDevice_->Queue(pair.out);
        bufferIndex_ = (bufferIndex_ + 1) % kBuffers;
      }
      if (priming) {
        priming = false;
        for (int i = 0; i < 3; ++i) outDevice_->Queue(pairs_[i].out);
        inDevice_->Start();
      }
      Idle();
    }
  } catch (...) {
    // A failing analysis ends the thread quietly: the game goes on without sound, as it does
    // without a microphone.
  }
  finished_.store(true, std::memory_order_release);
}

void TMMEIO::Wake() {
  // Taking the lock orders this against an Idle between its check and its wait, so no wake is
  // lost.
  { std::lock_guard<std::mutex> lock(wakeLock_); }
  wake_.notify_one();
}

void TMMEIO::Idle() {
  if (clock_.sleepMillisecond) {
    clock_.sleepMillisecond();
    return;
  }
  std::unique_lock<std::mutex> lock(wakeLock_);
  wake_.wait(lock, [this] {
    return terminate_.load(std::memory_order_acquire) ||
           (outDone_.load(std::memory_order_acquire) > 0 &&
            inReady_.load(std::memory_order_acquire) > 0);
  });
}

void TMMEIO::SleepMillisecond() {
  if (clock_.sleepMillisecond) clock_.sleepMillisecond();
  else std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TMMEIO::StopLoop() { return StopLoopBy(clock_.milliseconds()); }

bool TMMEIO::StopLoopBy(std::uint32_t start) {
  terminate_.store(true, std::memory_order_release);
  Wake();
  if (!thread_.joinable()) return true;
  while (!finished() && clock_.milliseconds() - start < kTeardownDeadlineMs) SleepMillisecond();
  return finished();
}

void TMMEIO::Retry(std::uint32_t start, const std::function<WaveResult()>& step) {
  while (step() == WaveResult::StillBusy && clock_.milliseconds() - start < kTeardownDeadlineMs) {
    SleepMillisecond();
  }
}

TMMEIO::~TMMEIO() {
  const std::uint32_t start = clock_.milliseconds();
  StopLoopBy(start);
  // The devices and the buffers belong to the loop until it has ended: a ProcessBuffer that
  // outlives the deadline is waited for here rather than having its buffers freed under it.
  // The device steps below then get their single try each.
  if (thread_.joinable()) thread_.join();

  Retry(start, [this] { return outDevice_->Reset(); });
  Retry(start, [this] { return inDevice_->Reset(); });
  for (Pair& pair : pairs_) {
    Retry(start, [&] { return outDevice_->Unprepare(pair.out); });
    Retry(start, [&] { return inDevice_->Unprepare(pair.in); });
  }
  Retry(start, [this] { return outDevice_->Close(); });
  Retry(start, [this] { return inDevice_->Close(); });
  // The sample memory goes with the members, after the devices: a device that was still busy
  // at the deadline may hold a buffer until it is destroyed itself.
}

}  // namespace pumo
