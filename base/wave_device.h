#pragma once
// A sound device with queued buffers, as the wave thread needs it: buffers are queued in order,
// the device fills (capture) or plays (playback) them in that order, and tells of each finished
// buffer with one notice, in queue order, on a thread of its own. The real device is PortAudio
// (sound/portaudio_wave, a layer of its own); tests use a scripted one.
//
// Every call may answer StillBusy, which means the device is still busy with a buffer and the
// step may be retried; Failed means it cannot be done at all (no device, a closed device).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pumo {

enum class WaveResult { Ok, StillBusy, Failed };
enum class WaveDirection { Playback, Capture };

// Linear PCM, interleaved, signed 16-bit; one frame is channels * 2 bytes.
struct WaveFormat {
  int sampleRate = 48000;
  int channels = 2;
  int bitsPerSample = 16;
  int BytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// A buffer the caller owns. Between Prepare and Unprepare the device may use it; between Queue
// and its notice it does (fills or plays `bytes` bytes of `data`), and the caller leaves it
// alone.
struct WaveBuffer {
  std::int16_t* data = nullptr;
  std::size_t bytes = 0;
  bool prepared = false;  // set by Prepare, cleared by Unprepare (the device's bookkeeping)
};

class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  // Whether the device was opened; a device that was not answers Failed to everything and never
  // gives a notice.
  virtual bool IsOpen() const = 0;
  // Registers and releases a buffer before and after each use. Unpreparing a buffer that was
  // never prepared does no harm.
  virtual WaveResult Prepare(WaveBuffer& buffer) = 0;
  virtual WaveResult Unprepare(WaveBuffer& buffer) = 0;
  // Queues a prepared buffer: capture fills it, playback plays it, in queue order.
  virtual WaveResult Queue(WaveBuffer& buffer) = 0;
  // Capture: begins recording into the queued buffers. Playback starts with its first Queue.
  virtual WaveResult Start() = 0;
  // Stops and returns every queued buffer as done (each with its notice); afterwards the device
  // uses no buffer.
  virtual WaveResult Reset() = 0;
  virtual WaveResult Close() = 0;
};

// Opens the system's default device of that direction in the format; `done` is called once per
// finished buffer, in queue order, from a thread of the device's (never from inside a call of
// the caller's). Never null: a device that could not be opened says so through IsOpen.
using WaveOpener = std::function<std::unique_ptr<WaveDevice>(
    WaveDirection direction, const WaveFormat& format, std::function<void()> done)>;

// A device that could not be opened.
class NoWaveDevice : public WaveDevice {
 public:
  bool IsOpen() const override { return false; }
  WaveResult Prepare(WaveBuffer&) override { return WaveResult::Failed; }
  WaveResult Unprepare(WaveBuffer&) override { return WaveResult::Failed; }
  WaveResult Queue(WaveBuffer&) override { return WaveResult::Failed; }
  WaveResult Start() override { return WaveResult::Failed; }
  WaveResult Reset() override { return WaveResult::Failed; }
  WaveResult Close() override { return WaveResult::Failed; }
};

}  // namespace pumo
