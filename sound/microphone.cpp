// The recording thread. It owns the device from open to close; the owner only ever interrupts a
// read, so no device call crosses threads. What the thread still touches after an abandoning
// stop (the device and the buffer) lives in a block it shares, and the analyser, which the owner
// frees next, is reached only under a lock that the stop takes to cut it off.
#include "sound/microphone.h"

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

Microphone::Microphone(VoiceAnalyser& analyser, const SoundInputOpener& open, RecordingClock clock)
    : clock_(std::move(clock)), shared_(std::make_shared<Shared>()) {
  shared_->input = open ? open() : nullptr;
  if (!shared_->input) shared_->input = std::make_unique<NoSoundInput>();
  shared_->buffer.assign(static_cast<std::size_t>(kBufferFrames) * 2, 0);
  shared_->analyser = &analyser;
  thread_ = std::thread([shared = shared_] { Run(shared); });
}

Microphone::~Microphone() { Stop(); }

bool Microphone::Hand(Shared& shared, const std::int16_t* samples) {
  std::lock_guard<std::mutex> hold(shared.handOff);
  if (shared.analyser == nullptr) return false;
  shared.analyser->AnalyzeSound(samples, kBufferFrames);
  return true;
}

void Microphone::Run(const std::shared_ptr<Shared>& shared) {
  ::pthread_setname_np(::pthread_self(), "pumo-wave");
  RaiseOwnPriority();
  try {
    // The buffer is still all zeros: the silent buffers of the priming.
    bool going = true;
    for (int i = 0; i < kPrimingBuffers && going; ++i) going = Hand(*shared, shared->buffer.data());
    SoundInput& input = *shared->input;  // the thread alone resets it, below
    if (going && input.Open(kSampleRate, kBufferFrames)) {
      while (input.Read(shared->buffer.data(), kBufferFrames) == ReadResult::Ok &&
             Hand(*shared, shared->buffer.data())) {
      }
      input.Close();
    }
  } catch (...) {
    // A failing analysis or device ends the thread quietly: the game goes on without sound, as
    // it does without a microphone.
  }
  // From here on the owner has nothing to interrupt. The device goes on the thread that opened
  // it; an owner that learns of the end joins the thread, so it is gone by then too.
  std::unique_ptr<SoundInput> input;
  {
    std::lock_guard<std::mutex> hold(shared->endLock);
    input = std::move(shared->input);
    shared->ended = true;
    shared->endedCv.notify_all();
  }
  input.reset();
}

bool Microphone::finished() const {
  std::lock_guard<std::mutex> hold(shared_->endLock);
  return shared_->ended;
}

bool Microphone::Stop() {
  if (stopped_) return stopResult_;
  stopped_ = true;
  const std::uint32_t start = clock_.milliseconds();
  {
    std::lock_guard<std::mutex> hold(shared_->endLock);
    if (shared_->input) shared_->input->Interrupt();
  }
  {
    std::lock_guard<std::mutex> hold(shared_->handOff);
    shared_->analyser = nullptr;
  }
  {
    std::unique_lock<std::mutex> hold(shared_->endLock);
    while (!shared_->ended && clock_.milliseconds() - start < kStopDeadlineMs) {
      if (clock_.waitMillisecond) {
        hold.unlock();
        clock_.waitMillisecond();
        hold.lock();
      } else {
        shared_->endedCv.wait_for(hold, std::chrono::milliseconds(1));
      }
    }
    stopResult_ = shared_->ended;
  }
  // Stuck inside the device: the thread keeps its block (through its own reference) and ends,
  // closing the device, should the device ever let go.
  if (stopResult_) thread_.join();
  else thread_.detach();
  return stopResult_;
}

}  // namespace pumo
