#pragma once
// Everything the core asks of the platform, as one struct of callbacks. The Qt front end fills
// it with the real clock, generators and devices; tests fill it with scripted ones, so a test
// never sleeps and always draws the same numbers. The core never asks the player anything
// through it: what the player is to see or answer comes back from the core as values (Notice
// and the commands' results), and the window shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/bitmap.h"
#include "base/canvas.h"
#include "base/diary.h"
#include "base/sound_input.h"
#include "base/translate.h"

namespace pumo {

// The buttons of a box the window shows, and the one the player chose (a box closed without a
// choice answers Cancel, or No for Yes/No).
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

// An OK box that a step or a command hands back instead of showing it: nothing waits on its
// answer, so the window shows it once the code that produced it has returned. A question (a
// command's Yes/No or OK/Cancel) comes back the same way, and the window calls the command's
// second half with the answer.
struct Notice {
  std::string text, caption;
};

// Why the capture source delivers no picture, for the caution drawn on the fallback picture.
// The file values stand for a video file named on the command line, which replaces the camera:
// a mistyped path must not send the player looking for a camera fault.
enum class CaptureStatus {
  Running,           // frames flow
  Starting,          // the source has been started and its first frame has not come yet
  NoSource,          // no device, device switched off, no device at that position, or a
                     // started source that gave no picture in time
  Busy,              // the camera exists but another program holds it
  Denied,            // the camera exists but may not be opened
  Disconnected,      // the camera went away while running (and has not come back yet)
  FileMissing,       // no file at the path given
  FileUnreadable,    // the file exists but cannot be read or decoded: no permission, a folder
                     // or other non-regular file, a damaged file, no decoder for its pictures
  FileWithoutVideo,  // the file holds no pictures: empty, not a video at all, or sound only
};

// The capture thread as the tick sees it.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Returns once the capture chain has been built and started, or has failed to be; it never
  // waits for the first frame, which comes later (Status() says Starting until then). A file
  // that is missing or unreadable is known by then.
  virtual void WaitUntilReady() = 0;
  // Copies the newest frame into bitmap with the frame's size; leaves bitmap untouched when
  // there is none, as before the first frame.
  virtual void CopyFrame(Bitmap& bitmap) = 0;
  virtual CaptureStatus Status() const { return CaptureStatus::NoSource; }
};

struct CaptureRequest {
  int deviceIndex = -1;    // position in the device list; -1: no device
  std::string sourceFile;  // a video file to play instead of a camera; empty: none
  bool loopPlayback = false;
};

// The generator behind rand(): 15-bit values, 0..32767. The game's own (Lcg15) is a linear
// congruential generator as C runtimes' rand() is, and it exposes its state, so that a loop
// drawing thousands of values (the motion analysis) can step a copy in a register with Step
// and store it back. Any other generator, such as a test's scripted one, is assigned as a
// callable and exposes no state; such a loop calls it value by value. Either way the values
// come in the same order. Copies share the generator and its state.
class RandSource {
 public:
  RandSource() = default;
  template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, RandSource> &&
                                          std::is_invocable_r_v<int, F&>,
                                      int> = 0>
  RandSource(F next) : next_(std::move(next)) {}

  static RandSource Lcg15(std::uint32_t seed) {
    RandSource source;
    source.state_ = std::make_shared<std::uint32_t>(seed);
    return source;
  }
  static int Step(std::uint32_t& state) {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }

  int operator()() const { return state_ ? Step(*state_) : next_(); }
  // The generator's state when it is the game's own; null otherwise.
  std::uint32_t* lcgState() const { return state_.get(); }

 private:
  std::function<int()> next_;
  std::shared_ptr<std::uint32_t> state_;
};

struct Platform {
  // Local date and time as a day count since 1899-12-30 00:00 (fraction = time of day).
  std::function<double()> now;
  // Millisecond counter that wraps like a 32-bit unsigned value.
  std::function<std::uint32_t()> milliseconds;
  // Random(n): uniform in 0..n-1.
  std::function<int(int)> random;
  // rand(): uniform in 0..32767; a generator of its own.
  RandSource rand;
  // Hands a document to the desktop's default handler. False when there is nothing to hand it
  // to or the handler could not be started; whether the document exists is not checked.
  std::function<bool(const std::string& path)> openDocument;
  // A canvas painting into the given picture for as long as the canvas lives; never null (the
  // default platform's is a NullCanvas, which paints nothing).
  std::function<std::unique_ptr<Canvas>(Bitmap&)> canvasFor;
  // Starts a capture thread for the request; never null.
  std::function<std::unique_ptr<FrameSource>(const CaptureRequest&)> openCapture;
  // Makes the microphone the recording thread opens (the default platform has none).
  SoundInputOpener openSoundInput;
  // Opens the pet's diary; null when there is none to keep (the default platform's). Returns at
  // once: the store opens the file on its own thread and reports trouble through TakeTrouble.
  std::function<std::unique_ptr<DiaryStore>(const DiaryOpening&)> openDiary;
  // The core's texts in the player's language (base/translate.h); the default platform's gives
  // the game's own Japanese back.
  Translate translate = Untranslated;
};

// Clock, generators and shell that need no user interface; the front end's platform and the
// benchmarks start from these and add their devices.
Platform DefaultPlatform();

}  // namespace pumo
