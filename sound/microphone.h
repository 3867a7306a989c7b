#pragma once
// The game's recording thread: one stream from the microphone, read a buffer at a time with a
// blocking read and handed to the voice analysis. Reading blocks, so the thread needs no other
// pace and no playback to keep it; the device is opened on the thread, so a slow or missing sound
// server never holds up the window's thread.
//
// The analysis sees 8192-frame buffers at 48000 Hz: first six silent ones, at once, so that its
// history and sample ring start as they always have, then every buffer the device records, in
// order, until the device ends or the owner stops the thread. No device: the six silent buffers
// alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/sound_input.h"
#include "sound/voice.h"

namespace pumo {

// The clock of the stop's deadline, injected so that tests never wait on the wall clock.
struct RecordingClock {
  std::function<std::uint32_t()> milliseconds;  // wraps like a 32-bit counter
  // Given: the stop waits with this between its looks at the thread (tests move a virtual clock
  // in it). Empty: the stop sleeps until the thread ends, looking at the clock every millisecond.
  std::function<void()> waitMillisecond;
};

class Microphone {
 public:
  static constexpr int kSampleRate = 48000, kBufferFrames = 8192, kPrimingBuffers = 6;
  static constexpr std::uint32_t kStopDeadlineMs = 2000;

  // Makes the input with `open` (unopened) and starts the thread, which opens it.
  Microphone(VoiceAnalyser& analyser, const SoundInputOpener& open, RecordingClock clock);
  // Stop.
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Ends the recording within 2000 ms of the call: interrupts the read, cuts the thread off from
  // the analyser (waiting for an analysis under way, which is bounded work) and waits for the
  // thread to end. True when it ended. False when it is still stuck inside the device at the
  // deadline: it is then left to end, and close the device, by itself if the device ever lets
  // go; it owns all it still touches. Either way the analyser is never called again once Stop
  // returns. A second call returns the first one's answer at once.
  bool Stop();
  // Whether the thread has ended (by itself, when the device ended or never opened).
  bool finished() const;

 private:
  // What the thread uses, kept alive by the thread past an abandoning Stop.
  struct Shared {
    // Made by the owner; then the thread's, which destroys it at its end. The owner only calls
    // Interrupt, under endLock, while it is there.
    std::unique_ptr<SoundInput> input;
    std::vector<std::int16_t> buffer;  // the thread's; allocated before it starts
    // Held by the thread while it calls the analyser; the owner takes it to clear `analyser`.
    std::mutex handOff;
    VoiceAnalyser* analyser = nullptr;  // guarded by handOff; null once stopping
    // Set by the thread, with the device taken out, as it ends; the owner waits on it.
    mutable std::mutex endLock;
    std::condition_variable endedCv;
    bool ended = false;  // guarded by endLock
  };
  static void Run(const std::shared_ptr<Shared>& shared);
  // Hands one buffer to the analyser; false once the owner has cut it off.
  static bool Hand(Shared& shared, const std::int16_t* samples);

  RecordingClock clock_;
  std::shared_ptr<Shared> shared_;            // the owner's reference
  std::thread thread_;                        // the owner's
  bool stopped_ = false, stopResult_ = true;  // the owner's
};

}  // namespace pumo
