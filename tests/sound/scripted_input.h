#pragma once
// A scripted microphone for the recording thread's tests and the game's tests of the voice in
// the tick. The test hands it buffers; the thread's reads take them in order and otherwise wait,
// as a device's blocking read does, until a buffer comes, the device vanishes (the script says
// so) or the thread's owner interrupts. A step can be made to stick, deaf to Interrupt, as a
// device stuck inside its library is. Waiting on it never involves a clock.
//
// The device object the thread gets shares the script's state, so it may outlive the script's
// owner when a stop leaves the thread behind. Its reads allocate nothing.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/sound_input.h"
#include "sound/microphone.h"

namespace pumo::testing {

class InputScript {
 public:
  using Buffer = std::vector<std::int16_t>;  // stereo frames, left then right
  enum class Step { Open, Read };

  InputScript();

  // Set before the thread opens the device: Open answers false.
  void SetMissing();
  // Queues a buffer for the reads; a read of a different size is a fault.
  void Add(Buffer buffer);
  // Queues a buffer and waits until the thread has handed it to the analysis and come back for
  // the next one (or has ended).
  void Hear(Buffer buffer);
  // Reads past the queued buffers answer Ended: the device vanished.
  void Vanish();
  // The next call of that step blocks, deaf to Interrupt, until Release.
  void Stick(Step step);
  void Release();
  // Blocks until a step is stuck.
  void WaitUntilStuck() const;

  // Blocks until the thread has begun `n` reads in all.
  void WaitForReads(int n) const;
  // Blocks until the device object handed to the thread has been destroyed.
  void WaitUntilGone() const;
  int reads() const;
  bool opened() const;
  bool closed() const;
  // The thread Open ran on (a default id before it ran), and Close.
  std::thread::id openThread() const;
  std::thread::id closeThread() const;
  // Broken rules, e.g. "Read before Open".
  std::vector<std::string> faults() const;

  // For the thread's owner: makes the device object (once).
  SoundInputOpener opener();

 private:
  struct State;
  class Device;
  std::shared_ptr<State> state_;
};

}  // namespace pumo::testing
