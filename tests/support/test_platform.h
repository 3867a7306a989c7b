#pragma once
// A platform for tests: a clock that only moves when told, generators that replay scripted
// values (then fall back to a fixed-seed sequence), message boxes that answer at once and
// remember what they showed, and a recording canvas.
#include <deque>
#include <string>
#include <vector>

#include "app/platform.h"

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

  double clock = 40000.5;  // TDateTime returned by now()
  std::uint32_t milliseconds = 0;
  // Scripted values, used first: Random(n) returns the next value (taken mod n).
  std::deque<int> randomValues;
  std::deque<int> randValues;
  // When set, every Random(n) without a scripted value returns this (clamped to n - 1).
  int randomConstant = -1;
  int randConstant = -1;
  // Answers given by the message boxes, in order; afterwards OK/Yes.
  std::deque<MsgResult> answers;
  std::vector<ShownMessage> messages;
  std::string petName = "ぷも";
  int nameAsked = 0;
  // Documents handed to the desktop, and whether the desktop had a handler for them.
  std::vector<std::string> opened;
  bool openSucceeds = true;
  // Frames the capture source hands out, one per CopyFrame; none once empty.
  std::deque<Bitmap> frames;
  std::vector<CaptureRequest> captureRequests;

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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace pumo::testing
