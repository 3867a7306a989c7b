#pragma once
// Scripted sound devices and a virtual millisecond clock for the wave thread's tests.
//
// The devices keep the queue rules of the real ones (buffers are finished in queue order, a
// queued buffer cannot be unprepared, a device with queued buffers cannot be closed) and note
// every broken rule as a fault. Nothing finishes on its own: the test finishes the oldest queued
// buffer of a side with Complete, which fills a capture buffer from a scripted sample stream and
// gives the notice from the test's thread. Chosen calls can answer StillBusy.
//
// The clock never looks at real time. While the test's thread is not sleeping on it, the wave
// thread's sleeps each move it on by a millisecond at once; while the test's thread sleeps on it
// (in StopLoop or the teardown), time moves only when the wave thread sleeps too, so a
// millisecond of the teardown is a millisecond of the loop, however the threads are scheduled.
// The wave thread takes part from its first sleep, which ends the priming: a test waits for it
// (WaitForLoopSleeps(1)) before it stops the loop.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/wave_device.h"
#include "sound/mmeio.h"

namespace pumo::testing {

// The events of both devices and of the thread under test, in the order they happened, e.g.
// "capture Queue 3", "playback Reset", "process". Waiting on it never involves a clock.
class WaveLog {
 public:
  void Add(const std::string& event);
  std::vector<std::string> Events() const;
  // Blocks until pred holds for the events so far.
  void WaitUntil(const std::function<bool(const std::vector<std::string>&)>& pred) const;
  // Blocks until `event` has been logged at least `times` times.
  void WaitFor(const std::string& event, int times = 1) const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::string> events_;
};

// One direction's device, as the test scripts and inspects it. The device object the wave thread
// gets works on this; it outlives that object.
class FakeWave {
 public:
  FakeWave(WaveDirection direction, WaveLog& log);

  // Set before the thread opens its devices: the open then fails.
  bool missing = false;
  // Capture: the interleaved samples recorded into the buffers, in order; silence after them.
  std::vector<std::int16_t> stream;

  // The next `times` calls named `call` ("Prepare", "Unprepare", "Queue", "Start", "Reset",
  // "Close") answer StillBusy without doing anything; a negative count: every call from now on.
  void AnswerBusy(const std::string& call, int times = -1);
  // Finishes the oldest queued buffer (capture: only once started; the buffer is filled from the
  // stream) and gives its notice. False when there is nothing to finish.
  bool Complete();

  // Calls made by that name, busy answers included.
  int Calls(const std::string& call) const;
  int queued() const;
  bool started() const;
  bool closed() const;
  // Whether the device holds the buffer whose samples begin at data (queued).
  bool Holds(const std::int16_t* data) const;
  // Playback: the first sample of each buffer played, in order.
  std::vector<int> played() const;
  // Broken rules, e.g. "Queue of an unprepared buffer".
  std::vector<std::string> faults() const;

  // For the opener: the device object handed to the thread.
  std::unique_ptr<WaveDevice> Open(std::function<void()> done);

 private:
  class Device;
  friend class Device;
  WaveResult Call(const std::string& name, WaveBuffer* buffer);
  int IndexOf(const WaveBuffer* buffer);  // by order of first sight
  void Log(const std::string& what);

  const std::string side_;
  WaveLog& log_;
  mutable std::mutex lock_;
  std::function<void()> done_;  // empty once the device object is gone
  std::deque<WaveBuffer*> queue_;
  std::vector<const WaveBuffer*> seen_;
  std::map<std::string, int> busy_, calls_;
  std::size_t streamPos_ = 0;
  bool started_ = false, closed_ = false;
  std::vector<int> played_;
  std::vector<std::string> faults_;
};

// A playback and a capture device over one log, and the opener that hands them out (or a device
// that could not be opened, for a side marked missing).
struct WaveScript {
  WaveLog log;
  FakeWave playback{WaveDirection::Playback, log};
  FakeWave capture{WaveDirection::Capture, log};
  // The formats asked for, in the order of the opens.
  std::vector<WaveFormat> formats;
  WaveOpener opener();
};

class FakeWaveClock {
 public:
  // The thread that creates the clock is the test's (owner's) thread.
  FakeWaveClock();
  FakeWaveClock(const FakeWaveClock&) = delete;
  FakeWaveClock& operator=(const FakeWaveClock&) = delete;

  WaveClock clock();
  std::uint32_t now() const;
  // Sleeps taken by threads other than the owner's (the wave thread, and a ProcessBuffer that
  // models its work as sleeps).
  long loopSleeps() const;
  // Blocks until the wave thread has slept `count` times in all.
  void WaitForLoopSleeps(long count) const;
  // Called on the wave thread: blocks until the owner's thread sleeps on the clock, so that the
  // wave thread's next sleeps run in step with it.
  void WaitForOwnerAsleep() const;

 private:
  struct Participation;
  void Sleep();
  void Leave();

  const std::thread::id owner_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::uint32_t now_ = 0;
  int loopThreads_ = 0;  // other threads that have slept and not yet ended
  int loopAsleep_ = 0;   // of them, those waiting for the owner's sleep to move time on
  bool ownerAsleep_ = false;
  long loopSleeps_ = 0;
};

}  // namespace pumo::testing
