// The wave device over a PortAudio stream. The wave thread wants whole buffers in queue order and
// one notice per buffer, while the device moves sound in its own block sizes. So a pump thread
// of the device's own moves what the stream has room or sound for between the stream and the
// head of a queue of the caller's buffers, and a finished buffer is counted for a notice thread,
// which calls `done`. That keeps every notice off the caller's thread, and lets Reset return
// buffers as done without calling back into its caller.
//
// Why a pump and not PortAudio's callback: PortAudio 19.6's ALSA thread, when the device
// vanishes under it (the sound server drops the sink) right after an overrun, loops on the error
// for ever, printing a line each time, with cancellation off, so its stream can never be
// stopped. With the blocking interface no thread of PortAudio's polls the device: the pump asks
// how much sound is ready, which on a vanished device simply fails, reads or writes only that
// much, and stops pumping once the device keeps failing.
#include "sound/portaudio_wave.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/identity.h"
#include "sound/background_stop.h"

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

// How much sound the device may hold.
constexpr double kDeviceLatencySeconds = 0.5;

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
    // The icon is the desktop entry's, named by the application id.
    Set("PULSE_PROP_OVERRIDE_application.name", kAppName);
    Set("PULSE_PROP_OVERRIDE_application.icon_name", kApplicationId);
    Set("PIPEWIRE_PROPS", (std::string("{ application.name = pumo application.icon-name = ") +
                           kApplicationId + " }").c_str());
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

// What the pump and the notice thread share with the device: kept apart from the device object,
// because a stream whose stop never returned is abandoned (see Abandon), and the pump may then
// still run after the device is gone.
struct Exchange {
  Exchange(WaveDirection direction, const WaveFormat& format)
      : direction(direction), format(format) {}

  // On the pump thread: moves `frames` frames between the stream and the queued buffers, head
  // first; playback fills what no buffer covers with silence.
  void Transfer(const std::int16_t* input, std::int16_t* output, std::size_t frames) {
    const bool capture = direction == WaveDirection::Capture;
    const std::size_t frameBytes = static_cast<std::size_t>(format.BytesPerFrame());
    std::size_t moved = 0;
    int finished = 0;
    std::lock_guard<std::mutex> hold(lock);
    while (moved < frames && !queue.empty()) {
      WaveBuffer& head = *queue.front();
      const std::size_t headFrames = head.bytes / frameBytes;
      const std::size_t n = std::min(frames - moved, headFrames - headFrame);
      std::int16_t* samples = head.data + headFrame * static_cast<std::size_t>(format.channels);
      if (capture && input != nullptr) {
        CopyFrames(input + moved * streamChannels, streamChannels, samples, format.channels, n);
      } else if (capture) {
        std::fill_n(samples, n * static_cast<std::size_t>(format.channels), std::int16_t{0});
      } else {
        CopyFrames(samples, format.channels, output + moved * streamChannels, streamChannels, n);
      }
      moved += n;
      headFrame += n;
      if (headFrame == headFrames) {
        queue.pop_front();
        headFrame = 0;
        ++finished;
      }
    }
    if (!capture && moved < frames) {
      std::fill_n(output + moved * streamChannels, (frames - moved) * streamChannels,
                  std::int16_t{0});
    }
    if (finished > 0) {
      pending += finished;
      wake.notify_one();
    }
  }

  // The pump thread, from Start until it is asked to end or the device is lost: moves all the
  // stream has ready, then sleeps kPumpInterval. Ends by setting pumpEnded. It sleeps after any
  // move short of a whole chunk, even when a few more frames have come meanwhile: chasing them
  // would keep the thread busy moving a frame or two at a time.
  void Pump(PaStream* stream) {
    ::pthread_setname_np(::pthread_self(), "pumo-pump");
    const bool capture = direction == WaveDirection::Capture;
    std::vector<std::int16_t> chunk(kChunkFrames * static_cast<std::size_t>(streamChannels));
    auto failingSince = std::chrono::steady_clock::time_point::max();
    std::unique_lock<std::mutex> hold(lock);
    while (!stopPump) {
      hold.unlock();
      bool more = false;  // a whole chunk moved: the stream may have more ready at once
      bool failed = false;
      const long ready = capture ? Pa_GetStreamReadAvailable(stream)
                                 : Pa_GetStreamWriteAvailable(stream);
      if (ready < 0) {
        failed = true;
      } else if (ready > 0) {
        const auto frames = static_cast<unsigned long>(std::min<long>(ready, kChunkFrames));
        if (capture) {
          const PaError error = Pa_ReadStream(stream, chunk.data(), frames);
          failed = error != paNoError && error != paInputOverflowed;
          if (!failed) Transfer(chunk.data(), nullptr, frames);
        } else {
          Transfer(nullptr, chunk.data(), frames);
          const PaError error = Pa_WriteStream(stream, chunk.data(), frames);
          failed = error != paNoError && error != paOutputUnderflowed;
        }
        more = !failed && frames == kChunkFrames;
      }
      const auto now = std::chrono::steady_clock::now();
      if (!failed) {
        failingSince = std::chrono::steady_clock::time_point::max();
      } else if (failingSince == std::chrono::steady_clock::time_point::max()) {
        failingSince = now;
      }
      hold.lock();
      if (failed && now - failingSince >= kLostAfter) break;  // lost: no more sound, no notices
      if (!more) pumpWake.wait_for(hold, kPumpInterval, [this] { return stopPump; });
    }
    pumpEnded = true;
    pumpWake.notify_all();
  }

  // Asks the pump to end and waits until it has.
  void EndPump() {
    std::unique_lock<std::mutex> hold(lock);
    stopPump = true;
    pumpWake.notify_all();
    pumpWake.wait(hold, [this] { return pumpEnded; });
  }

  // How much the pump moves at a time, and how long it sleeps between moves:
  // the device holds half a second, so a tenth of a second between wakes rides out a busy
  // machine, and the thread wakes ten times a second, not hundreds.
  static constexpr long kChunkFrames = 8192;
  static constexpr std::chrono::milliseconds kPumpInterval{100};
  // A device that answers nothing but errors for this long is gone.
  static constexpr std::chrono::seconds kLostAfter{1};

  const WaveDirection direction;
  const WaveFormat format;
  int streamChannels = 0;  // set before the stream starts, then only read

  std::mutex lock;
  std::condition_variable wake;      // the notice thread's
  std::condition_variable pumpWake;  // the pump's, and its ending
  std::deque<WaveBuffer*> queue;  // guarded by lock
  std::size_t headFrame = 0;      // frames of queue.front() done; guarded by lock
  int pending = 0;                // notices not yet delivered; guarded by lock
  bool closing = false;           // guarded by lock
  bool stopPump = false;          // guarded by lock
  bool pumpEnded = false;         // guarded by lock
};

// How long Reset and Close wait for a stream to stop before they answer StillBusy. Stopping a
// healthy stream takes milliseconds.
constexpr std::chrono::milliseconds kStopWait{250};

class PortAudioWave final : public WaveDevice {
 public:
  PortAudioWave(WaveDirection direction, const WaveFormat& format, std::function<void()> done)
      : exchange_(std::make_shared<Exchange>(direction, format)), done_(std::move(done)) {}

  ~PortAudioWave() override {
    if (open_ && Close() == WaveResult::StillBusy) Abandon();
  }
  PortAudioWave(const PortAudioWave&) = delete;
  PortAudioWave& operator=(const PortAudioWave&) = delete;

  // Opens the first candidate device that takes the format; false if none does.
  bool Open() {
    {
      std::lock_guard<std::mutex> lock(PortAudioLock());
      if (!AcquirePortAudio()) return false;
      StreamNameInEnvironment name;
      for (PaDeviceIndex device : CandidateDevices(exchange_->direction)) {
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
    std::lock_guard<std::mutex> lock(exchange_->lock);
    const auto& queue = exchange_->queue;
    if (std::find(queue.begin(), queue.end(), &buffer) != queue.end()) {
      return WaveResult::StillBusy;
    }
    buffer.prepared = false;
    return WaveResult::Ok;
  }

  WaveResult Queue(WaveBuffer& buffer) override {
    const std::size_t frameBytes = static_cast<std::size_t>(exchange_->format.BytesPerFrame());
    if (!open_ || !buffer.prepared || buffer.data == nullptr || buffer.bytes == 0 ||
        buffer.bytes % frameBytes != 0) {
      return WaveResult::Failed;
    }
    if (stop_.Pending()) return WaveResult::StillBusy;
    {
      std::lock_guard<std::mutex> lock(exchange_->lock);
      auto& queue = exchange_->queue;
      if (std::find(queue.begin(), queue.end(), &buffer) != queue.end()) {
        return WaveResult::Failed;
      }
      queue.push_back(&buffer);
    }
    if (exchange_->direction == WaveDirection::Playback && !running_ && !StartStream()) {
      std::lock_guard<std::mutex> lock(exchange_->lock);
      auto& queue = exchange_->queue;
      queue.erase(std::find(queue.begin(), queue.end(), &buffer));
      return WaveResult::Failed;
    }
    return WaveResult::Ok;
  }

  WaveResult Start() override {
    if (!open_) return WaveResult::Failed;
    if (stop_.Pending()) return WaveResult::StillBusy;
    // Playback runs from its first Queue on.
    if (exchange_->direction == WaveDirection::Playback || running_) return WaveResult::Ok;
    return StartStream() ? WaveResult::Ok : WaveResult::Failed;
  }

  WaveResult Reset() override {
    if (!open_) return WaveResult::Failed;
    if (!StopStream()) return WaveResult::StillBusy;
    ReturnQueued(false);
    return WaveResult::Ok;
  }

  WaveResult Close() override {
    if (!open_) return WaveResult::Failed;
    if (!StopStream()) return WaveResult::StillBusy;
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
    const bool capture = exchange_->direction == WaveDirection::Capture;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount =
        std::min(exchange_->format.channels, Channels(*info, exchange_->direction));
    parameters.sampleFormat = paInt16;
    // The wave thread works in buffers of a sixth of a second or so, and nothing is ever heard
    // from the game: a roomy device buffer costs nothing in latency, rides out a busy machine,
    // and wakes the sound threads (ours and the sound server's client) a few dozen times a
    // second instead of hundreds.
    const double defaultLatency =
        capture ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    parameters.suggestedLatency = std::max(defaultLatency, kDeviceLatencySeconds);
    PaStream* stream = nullptr;
    // No callback: the pump reads and writes (see the top of the file).
    const PaError error = Pa_OpenStream(&stream, capture ? &parameters : nullptr,
                                        capture ? nullptr : &parameters,
                                        exchange_->format.sampleRate,
                                        paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (error != paNoError) return false;
    stream_ = stream;
    exchange_->streamChannels = parameters.channelCount;
    return true;
  }

  bool StartStream() {
    if (Pa_StartStream(stream_) != paNoError) return false;
    {
      std::lock_guard<std::mutex> lock(exchange_->lock);
      exchange_->stopPump = false;
      exchange_->pumpEnded = false;
    }
    std::thread([exchange = exchange_, stream = stream_] { exchange->Pump(stream); }).detach();
    running_ = true;
    return true;
  }

  // True once the pump has ended and the stream stopped, so that no buffer is in the device's
  // hands; false while that has not happened within kStopWait (it goes on, and a later call asks
  // again).
  bool StopStream() {
    if (!running_) return true;
    stop_.Begin([exchange = exchange_, stream = stream_] {
      exchange->EndPump();
      Pa_AbortStream(stream);
    });
    if (!stop_.Wait(kStopWait)) return false;
    running_ = false;
    return true;
  }

  // The device goes while its stream's stop has not returned. The queue is emptied, so that a
  // pump that still moves sound touches no buffer of the caller's, and the notice thread
  // delivers what is left and ends; the stream, and the exchange the pump uses, are left to the
  // stop's thread, which closes the stream should the stop ever return. PortAudio stays
  // initialised meanwhile.
  void Abandon() {
    ReturnQueued(true);
    notices_.join();
    stop_.Abandon([stream = stream_, keep = exchange_] {
      std::lock_guard<std::mutex> lock(PortAudioLock());
      Pa_CloseStream(stream);
      ReleasePortAudio();
    });
    stream_ = nullptr;
    open_ = false;
  }

  // Every buffer still queued is done; `last` also ends the notice thread once it has
  // delivered them.
  void ReturnQueued(bool last) {
    Exchange& x = *exchange_;
    std::lock_guard<std::mutex> lock(x.lock);
    x.pending += static_cast<int>(x.queue.size());
    x.queue.clear();
    x.headFrame = 0;
    if (last) x.closing = true;
    x.wake.notify_one();
  }

  // The notice thread: one `done` per finished buffer, in the order they finished, which is
  // the queue order; `done` runs without the lock so that it may queue again.
  void DeliverNotices() {
    Exchange& x = *exchange_;
    std::unique_lock<std::mutex> lock(x.lock);
    for (;;) {
      x.wake.wait(lock, [&x] { return x.pending > 0 || x.closing; });
      if (x.pending == 0) return;
      --x.pending;
      lock.unlock();
      if (done_) done_();
      lock.lock();
    }
  }

  const std::shared_ptr<Exchange> exchange_;
  const std::function<void()> done_;

  // The caller's thread alone.
  bool open_ = false;
  bool running_ = false;
  PaStream* stream_ = nullptr;
  std::thread notices_;
  BackgroundStop stop_;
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
