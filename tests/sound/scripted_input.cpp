// The scripted microphone: one state under one lock, shared by the script and its device.
#include "tests/sound/scripted_input.h"

#include <algorithm>
#include <utility>

namespace pumo::testing {

// Shared through a shared_ptr by the script and the device it makes, so it lives until the last of
// them is gone; every field is read and written under lock, and changed is notified whenever a
// waiter's condition may have turned.
struct InputScript::State {
  mutable std::mutex lock;
  mutable std::condition_variable changed;
  std::vector<Buffer> buffers;
  std::size_t next = 0;  // the next buffer a read takes
  bool missing = false, vanished = false, interrupted = false;
  // stuck is true only while a step is blocked in StickIf, which is what WaitUntilStuck waits for.
  bool stickOpen = false, stickRead = false, stuck = false;
  bool opened = false, closed = false, made = false, gone = false;
  bool openedOnce = false;
  // Counted as each Read begins, before it can block, so waiters can tell a read has started even
  // if it has not returned.
  int reads = 0;
  std::thread::id openThread, closeThread;
  std::vector<std::string> faults;

  // With the lock held: blocks while the step is marked to stick.
  void StickIf(std::unique_lock<std::mutex>& hold, bool& stick) {
    if (!stick) return;
    // Announces the blocked step so WaitUntilStuck wakes, then sleeps until Release clears the
    // flag.
    stuck = true;
    changed.notify_all();
    changed.wait(hold, [&] { return !stick; });
    stuck = false;
  }
};

class InputScript::Device final : public SoundInput {
 public:
  explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // Marks the device destroyed so WaitUntilGone returns once the code under test has dropped it.
  ~Device() override {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->gone = true;
    state_->changed.notify_all();
  }

  bool Open(int sampleRate, int maxFrames) override {
    State& s = *state_;
    std::unique_lock<std::mutex> hold(s.lock);
    // Recorded before a possible stick, so a test sees the opening thread even while Open is held.
    s.openThread = std::this_thread::get_id();
    s.StickIf(hold, s.stickOpen);
    if (s.openedOnce) s.faults.push_back("Open twice");
    s.openedOnce = true;
    // Only 48000 Hz with at most 8192 frames passes without a fault; the open itself still
    // succeeds unless SetMissing was called.
    if (sampleRate != 48000 || maxFrames != 8192) s.faults.push_back("Open of another format");
    s.opened = !s.missing;
    s.changed.notify_all();
    return s.opened;
  }

  ReadResult Read(std::int16_t* stereo, int frames) override {
    State& s = *state_;
    std::unique_lock<std::mutex> hold(s.lock);
    if (!s.opened || s.closed) s.faults.push_back("Read without an open device");
    ++s.reads;
    s.changed.notify_all();
    s.StickIf(hold, s.stickRead);
    // Waits for a scripted buffer, a vanish or an interrupt; an interrupt ends the read even with
    // buffers left, while a vanished device still hands out what was scripted before ending.
    s.changed.wait(hold, [&] { return s.next < s.buffers.size() || s.vanished || s.interrupted; });
    if (s.interrupted || s.next == s.buffers.size()) return ReadResult::Ended;
    const Buffer& buffer = s.buffers[s.next++];
    // Each buffer must hold exactly two samples per frame, e.g. 8 samples for a 4-frame read; any
    // other size is a fault and ends the stream, and that buffer is used up.
    if (buffer.size() != 2 * static_cast<std::size_t>(frames)) {
      s.faults.push_back("Read of another size");
      return ReadResult::Ended;
    }
    std::copy(buffer.begin(), buffer.end(), stereo);
    return ReadResult::Ok;
  }

  // A second Close, or one before a successful Open, is logged as a fault; the close still takes
  // effect.
  void Close() override {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!state_->opened || state_->closed) state_->faults.push_back("Close without an open device");
    state_->closed = true;
    state_->closeThread = std::this_thread::get_id();
    state_->changed.notify_all();
  }

  void Interrupt() override {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->interrupted = true;
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<State> state_;
};

InputScript::InputScript() : state_(std::make_shared<State>()) {}

void InputScript::SetMissing() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->missing = true;
}

void InputScript::Add(Buffer buffer) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->buffers.push_back(std::move(buffer));
  state_->changed.notify_all();
}

void InputScript::Hear(Buffer buffer) {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->buffers.push_back(std::move(buffer));
  // The read that takes it is already counted, or is the next one; the one after it begins
  // once the analysis of this buffer is over.
  const int after = static_cast<int>(state_->buffers.size()) + 1;
  state_->changed.notify_all();
  // Also gives up once the device is closed, so Hear cannot block for ever; e.g. the first buffer
  // makes the size 1, so Hear returns when the second read has started.
  state_->changed.wait(hold, [&] { return state_->reads >= after || state_->closed; });
}

void InputScript::Vanish() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->vanished = true;
  state_->changed.notify_all();
}

void InputScript::Stick(Step step) {
  std::lock_guard<std::mutex> hold(state_->lock);
  (step == Step::Open ? state_->stickOpen : state_->stickRead) = true;
}

void InputScript::Release() {
  std::lock_guard<std::mutex> hold(state_->lock);
  // Clears both flags and wakes any step blocked in StickIf.
  state_->stickOpen = state_->stickRead = false;
  state_->changed.notify_all();
}

void InputScript::WaitUntilStuck() const {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->changed.wait(hold, [&] { return state_->stuck; });
}

void InputScript::WaitForReads(int n) const {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->changed.wait(hold, [&] { return state_->reads >= n; });
}

void InputScript::WaitUntilGone() const {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->changed.wait(hold, [&] { return state_->gone; });
}

int InputScript::reads() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->reads;
}
bool InputScript::opened() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->opened;
}
bool InputScript::closed() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->closed;
}
std::thread::id InputScript::openThread() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->openThread;
}
std::thread::id InputScript::closeThread() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->closeThread;
}
std::vector<std::string> InputScript::faults() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->faults;
}

SoundInputOpener InputScript::opener() {
  // The opener holds its own reference to the state, so the devices it makes stay usable after the
  // script is gone; making a second device is logged as a fault.
  return [state = state_]() -> std::unique_ptr<SoundInput> {
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->made) state->faults.push_back("device made twice");
    state->made = true;
    return std::make_unique<Device>(state);
  };
}

}  // namespace pumo::testing
