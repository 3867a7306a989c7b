/*
 * Builds a Platform with real clocks and random numbers, but with outputs that do nothing:
 * canvases that paint nothing, a capture with no frames, a silent sound input, no diary store, and
 * documents never opened. Both random sources are seeded from one system-clock reading: a PCG32
 * for random, from the clock's raw count, and the 15-bit generator for rand, from whole seconds.
 */
#include "base/platform.h"

#include <chrono>
#include <memory>

#include "base/datetime.h"
#include "base/null_canvas.h"

namespace pumo {

namespace {

// WaitUntilReady returns at once; CopyFrame leaves the picture as it was.
class NoFrames : public FrameSource {
 public:
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap&) override {}
};

// PCG32: small, fast and uniform; a catch-up after a long absence draws two numbers a minute.
class Pcg32 {
 public:
  // The state starts at zero; a step, the seed added, and another step mix the seed in before the
  // first output.
  explicit Pcg32(std::uint64_t seed) {
    Next();
    state_ += seed;
    Next();
  }
  std::uint32_t Next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The top five bits of the old state choose a rotation of 0..31; & 31 keeps the left shift
    // below 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
  // Uniform in 0..n-1 without modulo bias (Lemire's multiply-and-reject).
  std::uint32_t Below(std::uint32_t n) {
    std::uint64_t m = static_cast<std::uint64_t>(Next()) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
      // 2^32 mod n in 32-bit unsigned arithmetic: for n = 3, 4294967293 % 3 = 1.
      const std::uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        m = static_cast<std::uint64_t>(Next()) * n;
        low = static_cast<std::uint32_t>(m);
      }
    }
    // The high half of the product lies in 0..n-1.
    return static_cast<std::uint32_t>(m >> 32);
  }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace

Platform DefaultPlatform() {
  Platform p;
  p.now = LocalNow;
  p.milliseconds = MillisecondClock;
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  // Shared, because std::function needs a copyable lambda: every copy of the Platform draws from
  // the one sequence.
  auto uniform = std::make_shared<Pcg32>(static_cast<std::uint64_t>(now.count()));
  // rand() is seeded with the time in seconds, as the game always did.
  p.random = [uniform](int n) {
    // An n of 1, 0 or less answers 0 without a draw, so Below never gets 0.
    return n <= 1 ? 0 : static_cast<int>(uniform->Below(static_cast<std::uint32_t>(n)));
  };
  p.rand = RandSource::Lcg15(static_cast<std::uint32_t>(duration_cast<seconds>(now).count()));
  p.openDocument = [](const std::string&) { return false; };
  p.canvasFor = [](Bitmap&) -> std::unique_ptr<Canvas> { return std::make_unique<NullCanvas>(); };
  p.openCapture = [](const CaptureRequest&) -> std::unique_ptr<FrameSource> {
    return std::make_unique<NoFrames>();
  };
  p.openSoundInput = []() -> std::unique_ptr<SoundInput> {
    return std::make_unique<NoSoundInput>();
  };
  p.openDiary = [](const DiaryOpening&) -> std::unique_ptr<DiaryStore> { return nullptr; };
  return p;
}

}  // namespace pumo
