// The microphone over PortAudio's blocking read, on the recording thread alone.
//
// Why the blocking read and not PortAudio's callback: PortAudio 19.6's ALSA thread, when the
// device vanishes under it (the sound server drops the source) right after an overrun, loops on
// the error for ever, printing a line each time, with cancellation off, so its stream can never
// be stopped. With the blocking interface no thread of PortAudio's polls the device: our own
// thread reads, and a read on a vanished device answers an error, which ends the reads.
#include "audio/portaudio_input.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pa_jack.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "audio/debug_line_filter.h"
#include "base/identity.h"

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

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error that cannot be written is nothing to report to
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// stderr's writer once DropSoundLibraryDebugLines has run. Called by glibc under the stream's
// lock, so one call at a time.
ssize_t WriteFiltered(void* cookie, const char* data, std::size_t size) {
  const std::string out = static_cast<DebugLineFilter*>(cookie)->Feed({data, size});
  WriteAll(STDERR_FILENO, out);
  return static_cast<ssize_t>(size);
}

// --- One PortAudio for the process -------------------------------------------------------------
// PortAudio's global state is not thread-safe and Pa_Initialize/Pa_Terminate must pair up, while
// a test may open several inputs: a count of users under one lock, which also covers opening and
// closing streams.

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

// How much sound the device may hold: the thread reads buffers of a sixth of a second, and
// nothing is ever heard from the game, so a roomy device buffer costs nothing in latency, rides
// out a busy machine, and wakes the sound server's client a few times a second, not hundreds.
constexpr double kDeviceLatencySeconds = 0.5;

// How much one step of a read asks of PortAudio: small enough that an interrupt is seen within
// about 21 ms, large enough that a buffer takes only eight calls.
constexpr int kStepFrames = 1024;

// The devices to try, best first: the ALSA default (on a desktop, the sound server), the
// server's own ALSA devices, then PortAudio's default input of its default host API. Raw
// hardware only comes in as that last default.
std::vector<PaDeviceIndex> CandidateDevices() {
  std::vector<PaDeviceIndex> devices;
  const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (const char* name : {"default", "pipewire", "pulse"}) {
    for (PaDeviceIndex d = 0; d < count; ++d) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
      if (info != nullptr && info->hostApi == alsa && info->maxInputChannels > 0 &&
          std::strcmp(info->name, name) == 0) {
        devices.push_back(d);
      }
    }
  }
  const PaDeviceIndex fallback = Pa_GetDefaultInputDevice();
  if (fallback != paNoDevice &&
      std::find(devices.begin(), devices.end(), fallback) == devices.end()) {
    devices.push_back(fallback);
  }
  return devices;
}

class PortAudioInput final : public SoundInput {
 public:
  ~PortAudioInput() override {
    // The recording thread closes what it opened; this is for an owner that never let it run.
    if (stream_ != nullptr) Close();
  }

  bool Open(int sampleRate, int maxFrames) override {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (!AcquirePortAudio()) return false;
    for (PaDeviceIndex device : CandidateDevices()) {
      if (OpenStream(device, sampleRate)) break;
    }
    if (stream_ == nullptr) {
      ReleasePortAudio();
      return false;
    }
    // A one-channel device is read into a buffer of its own, then spread over both channels.
    if (channels_ == 1) mono_.assign(static_cast<std::size_t>(std::min(maxFrames, kStepFrames)), 0);
    return true;
  }

  ReadResult Read(std::int16_t* stereo, int frames) override {
    if (stream_ == nullptr || failed_) return ReadResult::Ended;
    for (int done = 0; done < frames;) {
      if (interrupted_.load(std::memory_order_acquire)) failed_ = true;
      if (failed_) return ReadResult::Ended;
      const int n = std::min(frames - done, kStepFrames);
      std::int16_t* into = stereo + 2 * static_cast<std::ptrdiff_t>(done);
      const PaError error = Pa_ReadStream(stream_, channels_ == 1 ? mono_.data() : into,
                                          static_cast<unsigned long>(n));
      // An overflow only says that sound was dropped before these frames, which are good.
      if (error != paNoError && error != paInputOverflowed) {
        failed_ = true;
        return ReadResult::Ended;
      }
      if (channels_ == 1) {
        for (int f = 0; f < n; ++f) into[2 * f] = into[2 * f + 1] = mono_[f];
      }
      done += n;
    }
    return ReadResult::Ok;
  }

  void Close() override {
    if (stream_ == nullptr) return;
    std::lock_guard<std::mutex> lock(PortAudioLock());
    // Abort, not stop: nothing recorded is wanted any more, and a stream on a vanished device
    // has nothing to drain.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
    ReleasePortAudio();
  }

  void Interrupt() override { interrupted_.store(true, std::memory_order_release); }

 private:
  // With PortAudioLock held. Opens and starts a stream on the device; false if it will not.
  bool OpenStream(PaDeviceIndex device, int sampleRate) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) return false;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = std::min(2, info->maxInputChannels);
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = std::max(info->defaultHighInputLatency, kDeviceLatencySeconds);
    PaStream* stream = nullptr;
    // No callback: the recording thread reads (see the top of the file).
    if (Pa_OpenStream(&stream, &parameters, nullptr, sampleRate, paFramesPerBufferUnspecified,
                      paClipOff, nullptr, nullptr) != paNoError) {
      return false;
    }
    if (Pa_StartStream(stream) != paNoError) {
      Pa_CloseStream(stream);
      return false;
    }
    stream_ = stream;
    channels_ = parameters.channelCount;
    return true;
  }

  // The recording thread's.
  PaStream* stream_ = nullptr;
  int channels_ = 2;
  bool failed_ = false;
  std::vector<std::int16_t> mono_;
  // Set from any thread, read by the recording thread.
  std::atomic<bool> interrupted_{false};
};

// Set once before any thread starts, then only read.
std::vector<std::string> nameVariables;

}  // namespace

std::unique_ptr<SoundInput> OpenPortAudioInput() { return std::make_unique<PortAudioInput>(); }

void NameSoundStreamsInEnvironment() {
  // Through ALSA the sound server would see "ALSA plug-in [pumo]" and no icon. PulseAudio
  // clients (the ALSA "pulse" plug-in among them) take PULSE_PROP_OVERRIDE_<key> into their
  // properties when they connect, and PipeWire streams take PIPEWIRE_PROPS when they are made.
  // The icon is the desktop entry's, named by the application id.
  const std::string pipewire = std::string("{ application.name = ") + kAppName +
                               " application.icon-name = " + kApplicationId + " }";
  const std::pair<const char*, std::string> wanted[] = {
      {"PULSE_PROP_OVERRIDE_application.name", kAppName},
      {"PULSE_PROP_OVERRIDE_application.icon_name", kApplicationId},
      {"PIPEWIRE_PROPS", pipewire},
  };
  for (const auto& [name, value] : wanted) {
    if (std::getenv(name) != nullptr) continue;
    if (setenv(name, value.c_str(), 0) == 0) nameVariables.emplace_back(name);
  }
}

const std::vector<std::string>& SoundStreamNameVariables() { return nameVariables; }

void DropSoundLibraryDebugLines() {
  static bool done = false;
  if (done || DebugWanted()) return;
  done = true;
  // The filter lives as long as the process: stderr is written until the very end.
  static DebugLineFilter filter;
  FILE* filtered = fopencookie(&filter, "w", {nullptr, &WriteFiltered, nullptr, nullptr});
  if (filtered == nullptr) return;
  setvbuf(filtered, nullptr, _IONBF, 0);  // as unbuffered as the stderr it replaces
  std::fflush(stderr);
  stderr = filtered;
}

}  // namespace pumo
