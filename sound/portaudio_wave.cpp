// The wave device over a PortAudio stream. PortAudio pulls and pushes samples in its own callback
// with its own block sizes; the wave thread wants whole buffers in queue order and one notice per
// buffer. So the callback copies between the stream and the head of a queue of the caller's
// buffers, and a finished buffer is counted for a notice thread of the device's own, which calls
// `done`. That keeps every notice off the caller's thread and out of the audio callback, and lets
// Reset return buffers as done without calling back into its caller.
#include "sound/portaudio_wave.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pumo {
namespace {

constexpr const char* kAppName = "pumo";

// --- Quiet libraries -------------------------------------------------------------------------
// Pa_Initialize probes every ALSA device the configuration names and tries to reach a JACK
// server; on a machine without a sound card or server that prints about a hundred lines of
// complaints to standard error, on every start of the game. They say nothing a player can act
// on, so they go unless PUMO_AUDIO_DEBUG asks for them.

bool DebugWanted() {
  const char* value = std::getenv("PUMO_AUDIO_DEBUG");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}

// libjack comes with PortAudio; its setters are looked up rather than linked, so the game does
// not need JACK's development files, and a PortAudio without JACK costs nothing.
void SilenceJack() {
  using Setter = void (*)(void (*)(const char*));
  void* lib = dlopen("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD);
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    void* setter = dlsym(lib != nullptr ? lib : RTLD_DEFAULT, name);
    if (setter != nullptr) reinterpret_cast<Setter>(setter)(&SilentJack);
  }
  if (lib != nullptr) dlclose(lib);
}

void QuietLibrariesOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (DebugWanted()) return;
    snd_lib_error_set_handler(&SilentAlsa);
    SilenceJack();
  });
}

// --- One PortAudio for the process -------------------------------------------------------------
// PortAudio's global state is not thread-safe and Pa_Initialize/Pa_Terminate must pair up, while
// the game opens a playback and a capture device and a test may open more: a count of users
// under one lock, which also covers opening and closing streams.

std::mutex& PortAudioLock() {
  static std::mutex lock;
  return lock;
}
int portAudioUsers = 0;  // guarded by PortAudioLock()

// With the lock held.
bool AcquirePortAudio() {
  if (portAudioUsers == 0) {
    QuietLibrariesOnce();
    PaJack_SetClientName(kAppName);
    if (Pa_Initialize() != paNoError) return false;
  }
  ++portAudioUsers;
  return true;
}

// With the lock held.
void ReleasePortAudio() {
  if (--portAudioUsers == 0) Pa_Terminate();
}

// How much sound the device may hold, and how much each callback moves.
constexpr double kDeviceLatencySeconds = 0.5;
constexpr unsigned long kFramesPerCallback = 8192;

// --- The game's name on its streams ------------------------------------------------------------
// Through ALSA the sound server would see "ALSA plug-in [pumo]" and no icon. PulseAudio clients
// (the ALSA "pulse" plug-in among them) take PULSE_PROP_OVERRIDE_<key> into their properties
// when they connect, and PipeWire streams take PIPEWIRE_PROPS when they are made; both happen
// while a stream opens. The variables are set only for that moment, so that nothing the game
// starts later (the help's browser) inherits the game's name, and left alone where the player
// set them. Another thread reading the environment meanwhile sees the variables or not; the
// game opens two devices, so that comes twice a run.
class StreamNameInEnvironment {
 public:
  StreamNameInEnvironment() {
    Set("PULSE_PROP_OVERRIDE_application.name", kAppName);
    Set("PULSE_PROP_OVERRIDE_application.icon_name", kAppName);
    Set("PIPEWIRE_PROPS", "{ application.name = pumo application.icon-name = pumo }");
  }
  ~StreamNameInEnvironment() {
    for (const std::string& name : set_) unsetenv(name.c_str());
  }
  StreamNameInEnvironment(const StreamNameInEnvironment&) = delete;
  StreamNameInEnvironment& operator=(const StreamNameInEnvironment&) = delete;

 private:
  void Set(const char* name, const char* value) {
    if (std::getenv(name) != nullptr) return;
    if (setenv(name, value, 0) == 0) set_.emplace_back(name);
  }
  std::vector<std::string> set_;
};

int Channels(const PaDeviceInfo& info, WaveDirection direction) {
  return direction == WaveDirection::Capture ? info.maxInputChannels : info.maxOutputChannels;
}

// The devices to try, best first: the ALSA default (on a desktop, the sound server), the
// server's own ALSA devices, then PortAudio's default of its default host API. Raw hardware
// only comes in as that last default.
std::vector<PaDeviceIndex> CandidateDevices(WaveDirection direction) {
  std::vector<PaDeviceIndex> devices;
  const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (const char* name : {"default", "pipewire", "pulse"}) {
    for (PaDeviceIndex d = 0; d < count; ++d) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
      if (info != nullptr && info->hostApi == alsa && Channels(*info, direction) > 0 &&
          std::strcmp(info->name, name) == 0) {
        devices.push_back(d);
      }
    }
  }
  const PaDeviceIndex fallback = direction == WaveDirection::Capture ? Pa_GetDefaultInputDevice()
                                                                     : Pa_GetDefaultOutputDevice();
  if (fallback != paNoDevice &&
      std::find(devices.begin(), devices.end(), fallback) == devices.end()) {
    devices.push_back(fallback);
  }
  return devices;
}

// Copies n frames, channel c of the target taken from channel c of the source, or from its last
// channel where the source has fewer (a mono microphone fills both sides).
void CopyFrames(const std::int16_t* from, int fromChannels, std::int16_t* to, int toChannels,
                std::size_t frames) {
  if (fromChannels == toChannels) {
    std::memcpy(to, from, frames * static_cast<std::size_t>(toChannels) * sizeof(std::int16_t));
    return;
  }
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < toChannels; ++c) to[c] = from[std::min(c, fromChannels - 1)];
    from += fromChannels;
    to += toChannels;
  }
}

class PortAudioWave final : public WaveDevice {
 public:
  PortAudioWave(WaveDirection direction, const WaveFormat& format, std::function<void()> done)
      : direction_(direction), format_(format), done_(std::move(done)) {}

  ~PortAudioWave() override {
    if (open_) Close();
  }
  PortAudioWave(const PortAudioWave&) = delete;
  PortAudioWave& operator=(const PortAudioWave&) = delete;

  // Opens the first candidate device that takes the format; false if none does.
  bool Open() {
    {
      std::lock_guard<std::mutex> lock(PortAudioLock());
      if (!AcquirePortAudio()) return false;
      StreamNameInEnvironment name;
      for (PaDeviceIndex device : CandidateDevices(direction_)) {
        if (OpenStream(device)) break;
      }
      if (stream_ == nullptr) {
        ReleasePortAudio();
        return false;
      }
    }
    notices_ = std::thread([this] { DeliverNotices(); });
    open_ = true;
    return true;
  }

  bool IsOpen() const override { return open_; }

  WaveResult Prepare(WaveBuffer& buffer) override {
    if (!open_ || buffer.data == nullptr) return WaveResult::Failed;
    buffer.prepared = true;
    return WaveResult::Ok;
  }

  WaveResult Unprepare(WaveBuffer& buffer) override {
    if (!open_) return WaveResult::Failed;
    std::lock_guard<std::mutex> lock(lock_);
    if (std::find(queue_.begin(), queue_.end(), &buffer) != queue_.end()) {
      return WaveResult::StillBusy;
    }
    buffer.prepared = false;
    return WaveResult::Ok;
  }

  WaveResult Queue(WaveBuffer& buffer) override {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.BytesPerFrame());
    if (!open_ || !buffer.prepared || buffer.data == nullptr || buffer.bytes == 0 ||
        buffer.bytes % frameBytes != 0) {
      return WaveResult::Failed;
    }
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (std::find(queue_.begin(), queue_.end(), &buffer) != queue_.end()) {
        return WaveResult::Failed;
      }
      queue_.push_back(&buffer);
    }
    if (direction_ == WaveDirection::Playback && !running_ && !StartStream()) {
      std::lock_guard<std::mutex> lock(lock_);
      queue_.erase(std::find(queue_.begin(), queue_.end(), &buffer));
      return WaveResult::Failed;
    }
    return WaveResult::Ok;
  }

  WaveResult Start() override {
    if (!open_) return WaveResult::Failed;
    // Playback runs from its first Queue on.
    if (direction_ == WaveDirection::Playback || running_) return WaveResult::Ok;
    return StartStream() ? WaveResult::Ok : WaveResult::Failed;
  }

  WaveResult Reset() override {
    if (!open_) return WaveResult::Failed;
    StopStream();
    ReturnQueued(false);
    return WaveResult::Ok;
  }

  WaveResult Close() override {
    if (!open_) return WaveResult::Failed;
    StopStream();
    ReturnQueued(true);
    notices_.join();
    {
      std::lock_guard<std::mutex> lock(PortAudioLock());
      Pa_CloseStream(stream_);
      stream_ = nullptr;
      ReleasePortAudio();
    }
    open_ = false;
    return WaveResult::Ok;
  }

 private:
  // With PortAudioLock held.
  bool OpenStream(PaDeviceIndex device) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) return false;
    const bool capture = direction_ == WaveDirection::Capture;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = std::min(format_.channels, Channels(*info, direction_));
    parameters.sampleFormat = paInt16;
    // The wave thread works in buffers of a sixth of a second or so, and nothing is ever heard
    // from the game: a roomy device buffer moved in large periods costs nothing in latency,
    // rides out a busy machine, and wakes the sound threads (ours and the sound server's
    // client) a few dozen times a second instead of hundreds.
    const double defaultLatency =
        capture ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    parameters.suggestedLatency = std::max(defaultLatency, kDeviceLatencySeconds);
    PaStream* stream = nullptr;
    const PaError error =
        Pa_OpenStream(&stream, capture ? &parameters : nullptr, capture ? nullptr : &parameters,
                      format_.sampleRate, kFramesPerCallback, paClipOff, &Callback, this);
    if (error != paNoError) return false;
    stream_ = stream;
    streamChannels_ = parameters.channelCount;
    return true;
  }

  bool StartStream() {
    if (Pa_StartStream(stream_) != paNoError) return false;
    running_ = true;
    return true;
  }

  // Once this returns the callback no longer runs, so no buffer is in the device's hands.
  void StopStream() {
    if (!running_) return;
    Pa_AbortStream(stream_);
    running_ = false;
  }

  // Every buffer still queued is done; `last` also ends the notice thread once it has
  // delivered them.
  void ReturnQueued(bool last) {
    std::lock_guard<std::mutex> lock(lock_);
    pending_ += static_cast<int>(queue_.size());
    queue_.clear();
    headFrame_ = 0;
    if (last) closing_ = true;
    wake_.notify_one();
  }

  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
    static_cast<PortAudioWave*>(self)->Transfer(static_cast<const std::int16_t*>(input),
                                                static_cast<std::int16_t*>(output), frames);
    return paContinue;
  }

  // On PortAudio's thread: moves `frames` frames between the stream and the queued buffers, head
  // first; playback fills what no buffer covers with silence.
  void Transfer(const std::int16_t* input, std::int16_t* output, std::size_t frames) {
    const bool capture = direction_ == WaveDirection::Capture;
    const std::size_t frameBytes = static_cast<std::size_t>(format_.BytesPerFrame());
    std::size_t moved = 0;
    int finished = 0;
    std::lock_guard<std::mutex> lock(lock_);
    while (moved < frames && !queue_.empty()) {
      WaveBuffer& head = *queue_.front();
      const std::size_t headFrames = head.bytes / frameBytes;
      const std::size_t n = std::min(frames - moved, headFrames - headFrame_);
      std::int16_t* samples = head.data + headFrame_ * static_cast<std::size_t>(format_.channels);
      if (capture && input != nullptr) {
        CopyFrames(input + moved * streamChannels_, streamChannels_, samples, format_.channels, n);
      } else if (capture) {
        std::fill_n(samples, n * static_cast<std::size_t>(format_.channels), std::int16_t{0});
      } else {
        CopyFrames(samples, format_.channels, output + moved * streamChannels_, streamChannels_, n);
      }
      moved += n;
      headFrame_ += n;
      if (headFrame_ == headFrames) {
        queue_.pop_front();
        headFrame_ = 0;
        ++finished;
      }
    }
    if (!capture && moved < frames) {
      std::fill_n(output + moved * streamChannels_, (frames - moved) * streamChannels_,
                  std::int16_t{0});
    }
    if (finished > 0) {
      pending_ += finished;
      wake_.notify_one();
    }
  }

  // The notice thread: one `done` per finished buffer, in the order they finished, which is
  // the queue order; `done` runs without the lock so that it may queue again.
  void DeliverNotices() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ > 0 || closing_; });
      if (pending_ == 0) return;
      --pending_;
      lock.unlock();
      if (done_) done_();
      lock.lock();
    }
  }

  const WaveDirection direction_;
  const WaveFormat format_;
  const std::function<void()> done_;

  // The caller's thread alone.
  bool open_ = false;
  bool running_ = false;
  PaStream* stream_ = nullptr;
  int streamChannels_ = 0;  // set before the stream starts, then only read
  std::thread notices_;

  // Shared by the caller, the callback and the notice thread.
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<WaveBuffer*> queue_;  // guarded by lock_
  std::size_t headFrame_ = 0;      // frames of queue_.front() done; guarded by lock_
  int pending_ = 0;                // notices not yet delivered; guarded by lock_
  bool closing_ = false;           // guarded by lock_
};

}  // namespace

std::unique_ptr<WaveDevice> OpenPortAudioWave(WaveDirection direction, const WaveFormat& format,
                                              std::function<void()> done) {
  if (format.bitsPerSample != 16 || format.channels < 1 || format.sampleRate <= 0) {
    return std::make_unique<NoWaveDevice>();
  }
  auto device = std::make_unique<PortAudioWave>(direction, format, std::move(done));
  if (!device->Open()) return std::make_unique<NoWaveDevice>();
  return device;
}

}  // namespace pumo
