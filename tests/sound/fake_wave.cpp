// Scripted sound devices and the virtual clock; see fake_wave.h for the rules they keep.
#include "tests/sound/fake_wave.h"

#include <algorithm>

namespace pumo::testing {

// Notifies after the lock is released, so waiters woken by notify_all can take the lock at once
// and re-check their predicate against the new event.
void WaveLog::Add(const std::string& event) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(event);
  }
  changed_.notify_all();
}

std::vector<std::string> WaveLog::Events() const {
  std::lock_guard<std::mutex> hold(lock_);
  return events_;
}

// The predicate is re-evaluated under the lock on every Add, and also once before any waiting, so
// a condition that already holds returns at once.
void WaveLog::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& pred) const {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return pred(events_); });
}

void WaveLog::WaitFor(const std::string& event, int times) const {
  WaitUntil([&](const std::vector<std::string>& events) {
    // Counts exact matches only: waiting for "capture done 0" twice needs two identical entries,
    // and times of 0 or less returns immediately.
    return std::count(events.begin(), events.end(), event) >= times;
  });
}

// The object the wave thread owns; every call goes to the script.
class FakeWave::Device : public WaveDevice {
 public:
  explicit Device(FakeWave& wave) : wave_(wave) {}
  ~Device() override {
    // Clearing done_ under the FakeWave's lock means a later Complete or Reset gives no notice to
    // the thread that owned this device.
    std::lock_guard<std::mutex> hold(wave_.lock_);
    wave_.done_ = nullptr;
  }
  bool IsOpen() const override { return true; }
  WaveResult Prepare(WaveBuffer& buffer) override { return wave_.Call("Prepare", &buffer); }
  WaveResult Unprepare(WaveBuffer& buffer) override { return wave_.Call("Unprepare", &buffer); }
  WaveResult Queue(WaveBuffer& buffer) override { return wave_.Call("Queue", &buffer); }
  WaveResult Start() override { return wave_.Call("Start", nullptr); }
  WaveResult Reset() override { return wave_.Call("Reset", nullptr); }
  WaveResult Close() override { return wave_.Call("Close", nullptr); }

 private:
  FakeWave& wave_;
};

FakeWave::FakeWave(WaveDirection direction, WaveLog& log)
    : side_(direction == WaveDirection::Playback ? "playback" : "capture"), log_(log) {}

// A positive count is used up one call at a time, while a negative one is never decremented, so it
// answers StillBusy indefinitely.
void FakeWave::AnswerBusy(const std::string& call, int times) {
  std::lock_guard<std::mutex> hold(lock_);
  busy_[call] = times;
}

std::unique_ptr<WaveDevice> FakeWave::Open(std::function<void()> done) {
  std::lock_guard<std::mutex> hold(lock_);
  // A later Open replaces the notice of an earlier one; the returned Device refers back to this
  // FakeWave, which must outlive it.
  done_ = std::move(done);
  return std::make_unique<Device>(*this);
}

void FakeWave::Log(const std::string& what) { log_.Add(side_ + " " + what); }

// Must be called with lock_ held; numbers buffers by first appearance, e.g. A, B, then A again
// gives 0, 1, 0.
int FakeWave::IndexOf(const WaveBuffer* buffer) {
  const auto found = std::find(seen_.begin(), seen_.end(), buffer);
  if (found != seen_.end()) return static_cast<int>(found - seen_.begin());
  seen_.push_back(buffer);
  return static_cast<int>(seen_.size()) - 1;
}

// Notices are gathered under the lock and run only after it is released, since a notice that calls
// back into this object would otherwise block on the non-recursive mutex.
WaveResult FakeWave::Call(const std::string& name, WaveBuffer* buffer) {
  std::vector<std::function<void()>> notices;
  WaveResult result = WaveResult::Ok;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Counted before every early return, so busy answers and calls after Close both appear in
    // Calls.
    ++calls_[name];
    const std::string what =
        buffer ? name + " " + std::to_string(IndexOf(buffer)) : name;
    // After Close, a call is only recorded as a fault, not logged, and changes no state.
    if (closed_) {
      faults_.push_back(what + " after Close");
      return WaveResult::Failed;
    }
    if (auto busy = busy_.find(name); busy != busy_.end() && busy->second != 0) {
      // A count of 1 answers once and then drops to 0, which the test above treats as no longer
      // busy.
      if (busy->second > 0) --busy->second;
      Log(what + " busy");
      return WaveResult::StillBusy;
    }
    const bool queued =
        buffer && std::find(queue_.begin(), queue_.end(), buffer) != queue_.end();
    if (name == "Prepare") {
      if (queued) faults_.push_back("Prepare of a queued buffer");
      // Recorded as a fault but still carried out, unlike Queue below, which refuses.
      buffer->prepared = true;
    } else if (name == "Unprepare") {
      // As the real devices: a buffer still queued is still busy.
      if (queued) {
        Log(what + " busy");
        return WaveResult::StillBusy;
      }
      buffer->prepared = false;
    } else if (name == "Queue") {
      if (!buffer->prepared) faults_.push_back("Queue of an unprepared buffer");
      if (queued) faults_.push_back("Queue of a queued buffer");
      // A refused Queue is not logged and leaves the queue unchanged.
      if (!buffer->prepared || queued) return WaveResult::Failed;
      queue_.push_back(buffer);
    } else if (name == "Start") {
      started_ = true;
    } else if (name == "Reset") {
      // Reset logs itself before its returned lines, which is why the final Log skips it: e.g.
      // "playback Reset", "playback returned 0", "playback returned 1".
      Log(what);
      started_ = false;
      for (WaveBuffer* returned : queue_) {
        Log("returned " + std::to_string(IndexOf(returned)));
        // One notice per returned buffer, even though all of them come back at once.
        if (done_) notices.push_back(done_);
      }
      queue_.clear();
    } else if (name == "Close") {
      // Refused while buffers are queued; the device stays open and a later Close can succeed
      // after a Reset.
      if (!queue_.empty()) {
        Log(what + " busy");
        return WaveResult::StillBusy;
      }
      closed_ = true;
    }
    if (name != "Reset") Log(what);
  }
  for (auto& notice : notices) notice();
  return result;
}

bool FakeWave::Complete() {
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Capture only finishes buffers after Start, while playback finishes whatever is queued.
    if (queue_.empty() || (side_ == "capture" && !started_)) return false;
    WaveBuffer* buffer = queue_.front();
    queue_.pop_front();
    // Samples are 16-bit, e.g. 4096 bytes gives 2048 samples.
    const std::size_t samples = buffer->bytes / sizeof(std::int16_t);
    if (side_ == "capture") {
      // streamPos_ keeps advancing past the end, so the stream carries on across buffers and
      // everything after it is zeros.
      for (std::size_t i = 0; i < samples; ++i, ++streamPos_) {
        buffer->data[i] = streamPos_ < stream.size() ? stream[streamPos_] : 0;
      }
    } else {
      // An empty buffer is recorded as 0.
      played_.push_back(samples ? buffer->data[0] : 0);
    }
    Log("done " + std::to_string(IndexOf(buffer)));
    // Copied under the lock and called outside it, for the same reason as in Call.
    notice = done_;
  }
  if (notice) notice();
  return true;
}

int FakeWave::Calls(const std::string& call) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = calls_.find(call);
  return found == calls_.end() ? 0 : found->second;
}

int FakeWave::queued() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(queue_.size());
}

bool FakeWave::started() const {
  std::lock_guard<std::mutex> hold(lock_);
  return started_;
}

bool FakeWave::closed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return closed_;
}

bool FakeWave::Holds(const std::int16_t* data) const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(queue_.begin(), queue_.end(),
                     [data](const WaveBuffer* b) { return b->data == data; });
}

std::vector<int> FakeWave::played() const {
  std::lock_guard<std::mutex> hold(lock_);
  return played_;
}

std::vector<std::string> FakeWave::faults() const {
  std::lock_guard<std::mutex> hold(lock_);
  return faults_;
}

// The lambda captures this, so the WaveScript must outlive every use of the opener; the format and
// a log line are recorded even for a missing side.
WaveOpener WaveScript::opener() {
  return [this](WaveDirection direction, const WaveFormat& format,
                std::function<void()> done) -> std::unique_ptr<WaveDevice> {
    FakeWave& side = direction == WaveDirection::Playback ? playback : capture;
    formats.push_back(format);
    log.Add(std::string(direction == WaveDirection::Playback ? "playback" : "capture") +
            (side.missing ? " missing" : " open"));
    // No notice is stored for a missing side, so done is dropped.
    if (side.missing) return std::make_unique<NoWaveDevice>();
    return side.Open(std::move(done));
  };
}

// Counts a thread other than the owner's from its first sleep until it ends.
struct FakeWaveClock::Participation {
  FakeWaveClock* clock = nullptr;
  // Runs at the exit of the thread that slept, through its thread_local, and removes that thread
  // from the count.
  ~Participation() {
    if (clock) clock->Leave();
  }
};

FakeWaveClock::FakeWaveClock() : owner_(std::this_thread::get_id()) {}

WaveClock FakeWaveClock::clock() {
  return WaveClock{[this] { return now(); }, [this] { Sleep(); }};
}

std::uint32_t FakeWaveClock::now() const {
  std::lock_guard<std::mutex> hold(lock_);
  return now_;
}

long FakeWaveClock::loopSleeps() const {
  std::lock_guard<std::mutex> hold(lock_);
  return loopSleeps_;
}

void FakeWaveClock::WaitForLoopSleeps(long count) const {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return loopSleeps_ >= count; });
}

void FakeWaveClock::WaitForOwnerAsleep() const {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return ownerAsleep_; });
}

void FakeWaveClock::Sleep() {
  std::unique_lock<std::mutex> hold(lock_);
  if (std::this_thread::get_id() == owner_) {
    ownerAsleep_ = true;
    changed_.notify_all();
    // Time moves only once every other thread that takes part is asleep too (or has ended).
    changed_.wait(hold, [&] { return loopAsleep_ == loopThreads_; });
    ++now_;
    loopAsleep_ = 0;
    ownerAsleep_ = false;
    changed_.notify_all();
    return;
  }
  // The thread takes part from its first sleep until it ends.
  thread_local Participation participation;
  // The thread_local is shared by all clocks on the thread, so it is registered only with the
  // clock it last slept on.
  if (participation.clock != this) {
    participation.clock = this;
    ++loopThreads_;
  }
  ++loopSleeps_;
  if (!ownerAsleep_) {
    ++now_;
    changed_.notify_all();
    return;
  }
  // Resumes only after the owner's sleep has moved now_ by one.
  const std::uint32_t wake = now_ + 1;
  ++loopAsleep_;
  changed_.notify_all();
  changed_.wait(hold, [&] { return now_ >= wake; });
}

void FakeWaveClock::Leave() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    --loopThreads_;
  }
  // Wakes an owner that is waiting for every loop thread to be asleep, since a thread that has
  // ended no longer counts.
  changed_.notify_all();
}

}  // namespace pumo::testing
