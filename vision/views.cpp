// The two debug views of the analysis as grey pictures: diffMap scaled so that its mean shows
// as grey 64, and envMap as it is, so the ground the pet can stand on (128 and more) shows as
// the brighter half of the scale.
#include <algorithm>

#include "app/game.h"
#include "vision/fixed.h"

namespace pumo {

namespace {

inline std::uint32_t GreyPixel(int level) {
  return PixelOf(Grey(static_cast<int>(std::clamp(level, 0, 255))));
}

}  // namespace

void Game::RenderDiffView(double meanE) {
  const std::size_t n = static_cast<std::size_t>(workWidth) * workHeight;
  if (diffBitmap.width != workWidth || diffBitmap.height != workHeight || diffMap.size() != n)
    return;
  const int f = TruncInt(64 / meanE * 256);
  std::uint32_t* out = diffBitmap.pixels.data();
  for (std::size_t p = 0; p < n; ++p) out[p] = GreyPixel(Mul32(diffMap[p], f) >> 8);
}

void Game::RenderEnvView() {
  const std::size_t n = static_cast<std::size_t>(workWidth) * workHeight;
  if (envBitmap.width != workWidth || envBitmap.height != workHeight || envMap.size() != n)
    return;
  std::uint32_t* out = envBitmap.pixels.data();
  for (std::size_t p = 0; p < n; ++p) out[p] = GreyPixel(envMap[p]);
}

}  // namespace pumo
