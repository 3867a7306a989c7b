#pragma once
// The microphone as the recording thread sees it: one device that the thread opens, reads whole
// buffers from with a blocking read, and closes, all on that thread, so nothing of the device
// ever runs on the window's thread. The real one is PortAudio's (audio/portaudio_input, a layer of
// its own); tests script one.
#include <cstdint>
#include <functional>
#include <memory>

namespace pumo {

enum class ReadResult {
  Ok,     // the buffer holds the next recorded frames
  Ended,  // no more sound: the device failed or vanished, or Interrupt was called
};

class SoundInput {
 public:
  virtual ~SoundInput() = default;
  // On the recording thread, first: opens the default input for signed 16-bit stereo frames at
  // sampleRate, to be read in buffers of at most maxFrames. False when there is no device; the
  // thread then neither reads nor closes.
  virtual bool Open(int sampleRate, int maxFrames) = 0;
  // On the recording thread, after a successful Open: fills `frames` interleaved frames (left,
  // right), waiting until they have been recorded. After Ended the buffer's contents are
  // undefined and every later Read answers Ended too. Never allocates.
  virtual ReadResult Read(std::int16_t* stereo, int frames) = 0;
  // On the recording thread, last, after a successful Open, whatever the reads answered.
  virtual void Close() = 0;
  // From any thread, at any time, also before Open: a Read under way, or the next one, answers
  // Ended soon. "Soon" is the device's own step: a read may finish the few milliseconds of sound
  // it is waiting for. A device stuck inside its library may not answer at all.
  virtual void Interrupt() = 0;
};

// Makes the game's microphone, unopened: cheap, and called on the owner's thread.
using SoundInputOpener = std::function<std::unique_ptr<SoundInput>()>;

// No microphone at all.
class NoSoundInput final : public SoundInput {
 public:
  bool Open(int, int) override { return false; }
  ReadResult Read(std::int16_t*, int) override { return ReadResult::Ended; }
  void Close() override {}
  void Interrupt() override {}
};

}  // namespace pumo
