/*
 * Builds a Platform that answers every hook without a user interface. Clocks come from
 * pet/datetime, random numbers come from two time-seeded generators, and the dialogs, documents,
 * drawing and capture hooks do nothing or give fixed answers.
 */
#include "app/platform.h"

#include <chrono>
#include <memory>
#include <random>

#include "pet/datetime.h"

namespace pumo {

namespace {

class NoFrames : public FrameSource {
 public:
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap&) override {}
};

}  // namespace

Platform DefaultPlatform() {
  Platform p;
  p.now = LocalNow;
  p.milliseconds = MillisecondClock;
  const auto seed = static_cast<std::uint32_t>(
      std::chrono::system_clock::now().time_since_epoch().count());
  auto uniform = std::make_shared<std::mt19937>(seed);
  // rand() is seeded with the time in seconds, as the game always did.
  const Rand15 second(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count()));
  p.random = [uniform](int n) {
    // An n of 1 or less has only one possible answer, and uniform_int_distribution(0, n - 1) needs
    // n - 1 >= 0, so these calls return 0 without drawing.
    if (n <= 1) return 0;
    return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(*uniform));
  };
  p.rand = second;  // 15 bits: 0..32767
  p.messageBox = [](const std::string&, const std::string&, MsgButtons b) {
    // Every question is declined: a Yes/No box answers No and any other box answers Ok.
    return b == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
  };
  p.askPetName = [] { return std::string("ぷも"); };
  p.openDocument = [](const std::string&) {};
  // Callers get an empty pointer, so no Canvas is available to draw with.
  p.canvasFor = [](Bitmap&) { return std::unique_ptr<Canvas>(); };
  p.openCapture = [](const CaptureRequest&) -> std::unique_ptr<FrameSource> {
    return std::make_unique<NoFrames>();
  };
  return p;
}

}  // namespace pumo
