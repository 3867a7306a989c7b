#pragma once
// A platform for tests: a clock that only moves when told, generators that replay scripted
// values (then fall back to a fixed-seed sequence), a recording canvas, and on request a log of
// the order in which the platform was used. Beside the platform, a scripted player for the
// window: message boxes that answer at once and remember what they showed, and a name dialog.
#include <sys/stat.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/support/recording_canvas.h"

namespace pumo::testing {

struct ShownMessage {
  std::string text, caption;
  MsgButtons buttons;
};

class TestPlatform {
 public:
  TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  Platform platform;

  double clock = 40000.5;  // day time returned by now()
  std::uint32_t milliseconds = 0;
  // Scripted values, used first: Random(n) returns the next value (taken mod n).
  std::deque<int> randomValues;
  std::deque<int> randValues;
  // When set, every Random(n) without a scripted value returns this (clamped to n - 1).
  int randomConstant = -1;
  int randConstant = -1;
  // The player as the window's dialogs (PlayerDialogs) see it: messageBox answers from
  // `answers`, in order, and afterwards OK/Yes, recording each box in `messages`; askPetName
  // answers petName and counts the questions in nameAsked. Neither is part of `platform`: the
  // core never asks the player anything.
  std::function<MsgResult(const std::string& text, const std::string& caption, MsgButtons)>
      messageBox;
  std::function<std::string()> askPetName;
  std::deque<MsgResult> answers;
  std::vector<ShownMessage> messages;
  std::string petName = "ぷも";
  int nameAsked = 0;
  // Documents handed to the desktop, and whether the desktop had a handler for them.
  std::vector<std::string> opened;
  bool openSucceeds = true;
  // The microphone the game's recording thread opens; none when unset.
  SoundInputOpener soundInput;
  // Frames the capture source hands out, one per CopyFrame; none once empty.
  std::deque<Bitmap> frames;
  std::vector<CaptureRequest> captureRequests;
  // Every canvas canvasFor handed out, oldest first, with what was drawn on it; each stays
  // here after the code that asked for it let it go. Clear it to start a new stretch.
  std::deque<RecordingCanvas> canvases;
  // The calls of all kept canvases, in the order the canvases were handed out.
  std::vector<CanvasCall> Drawn() const;

  // The order in which a stretch of code used the platform, off until a test sets logEvents.
  // Each call appends its tag: "now", "milliseconds", "random", "rand", "messageBox",
  // "askPetName", "open <file name>", "canvas", "capture" or "CopyFrame"; a run of the same
  // tag is kept once, so a loop of draws reads as one step.
  bool logEvents = false;
  std::vector<std::string> events;
  // Steps that make no platform call (a save, a change of state) show up in the log through
  // watches: before each call is logged, a watch whose condition has become true for the first
  // time appends its name. A step thus appears just before the first call made after it.
  // Watches are asked in the order they were added.
  struct Watch {
    std::string name;
    std::function<bool()> happened;
    bool seen = false;
  };
  std::vector<Watch> watches;
  // Asks the watches without logging a call: at the end of the recorded stretch.
  void CheckWatches();
  void Log(const std::string& tag);

 private:
  unsigned lcg_ = 12345;
  unsigned lcg2_ = 67890;
};

// A fresh folder under the test temp directory, removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }  // with a trailing '/'

 private:
  std::string path_;
};

// Sets the process's umask for one test and puts the old one back afterwards.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names in folder (not below it); none when it cannot be read.
std::set<std::string> Entries(const std::string& folder);

}  // namespace pumo::testing
