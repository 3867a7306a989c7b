// A camera frame of any size and row stride, as the capture layer could hand it over: the copy
// out of the mapped buffer, then a few ticks that stretch it mirrored into the view, shrink it
// to the working size, analyse the motion between the frames and move and draw the pet on it.
//
// Input: 2 bytes width, 2 bytes height (each 0..4095, their product held to a quarter of a million
// 1 byte of padding per row in 4-byte steps, 1 byte of controls, then the pixel bytes, repeated
// as often as the frame needs. Each tick reads the pixels from a different offset, so the
// frames differ and the analysis has motion to find.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "tests/support/test_platform.h"
#include "ui/qpainter_canvas.h"
#include "video/frame_copy.h"

namespace {

using pumo::fuzz::InputReader;

// A quarter of a million pixels (a 640 x 400 frame, or any other shape of that area) keeps the
// eight ticks of one input within a second or two under the sanitizers; the frames above that
// size are the strange videos' tests' to judge.
constexpr long long kMaxPixels = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pumo::fuzz::EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  int width = input.Take<std::uint16_t>() % 4096;
  int height = input.Take<std::uint16_t>() % 4096;
  const int padding = 4 * (input.Take<std::uint8_t>() % 64);
  const std::uint8_t controls = input.Take<std::uint8_t>();
  if (static_cast<long long>(width) * height > kMaxPixels) height = kMaxPixels / width;
  const std::ptrdiff_t stride = 4 * static_cast<std::ptrdiff_t>(width) + padding;
  const std::vector<std::uint8_t> pixels(input.rest(), input.rest() + input.restSize());

  pumo::testing::TestPlatform tp;
  tp.platform.canvasFor = [](pumo::Bitmap& bitmap) -> std::unique_ptr<pumo::Canvas> {
    return std::make_unique<pumo::QPainterCanvas>(bitmap);
  };
  const std::string folder = pumo::fuzz::ScratchFolder();
  // A pet from a fresh start each time: an input is about the frames alone.
  std::remove((folder + "pumo.dat").c_str());
  pumo::Game game(tp.platform, folder + "pumo.dat", folder);
  static constexpr int kSizes[4] = {320, 640, 960, 320};
  game.controls.viewSize = kSizes[controls & 3];
  game.controls.preview = game.controls.debugDown = controls & 4;
  game.controls.stealth = controls & 8;
  game.Start();
  if (controls & 16) game.HoldFood(0, true);

  const int ticks = 1 + (controls >> 5);  // 1..8
  // The mapped buffer holds exactly the rows the stride places, the last one without padding,
  // so a read past the frame is a read past the buffer.
  const std::size_t bytes =
      height > 0 && width > 0 ? static_cast<std::size_t>(stride) * (height - 1) + 4 * width : 0;
  std::vector<std::uint8_t> buffer(bytes);
  for (int t = 0; t < ticks; ++t) {
    // The pixel bytes from this tick's offset, repeated by doubling what is already there.
    const std::size_t n = pixels.size();
    std::size_t filled = std::min(n, bytes);
    for (std::size_t i = 0; i < filled; ++i)
      buffer[i] = pixels[(i + static_cast<std::size_t>(t) * 7) % n];
    if (n == 0) std::fill(buffer.begin(), buffer.end(), 0);
    else
      while (filled < bytes) {
        const std::size_t chunk = std::min(filled, bytes - filled);
        std::memcpy(buffer.data() + filled, buffer.data(), chunk);
        filled += chunk;
      }
    pumo::Bitmap frame;
    pumo::CopyBgrxFrame(buffer.data(), width, height, stride, frame);
    if (frame.width != std::max(width, 0) ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height)
      std::abort();
    tp.frames.push_back(std::move(frame));
    game.Tick();
    // The view keeps its size whatever the frame's.
    if (game.view.display.width != game.view.width ||
        game.view.work.width != pumo::Game::kWorkWidth ||
        game.view.composed.height != game.view.height)
      std::abort();
  }
  return 0;
}
