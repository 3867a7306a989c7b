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

PUMO_VECTOR_CLONES
void RenderDifferences(const int* __restrict map, int f, std::size_t n,
                       std::uint32_t* __restrict out) {
  for (std::size_t p = 0; p < n; ++p) out[p] = GreyPixel(Mul32(map[p], f) >> 8);
}

PUMO_VECTOR_CLONES
void RenderGround(const int* __restrict map, std::size_t n, std::uint32_t* __restrict out) {
  for (std::size_t p = 0; p < n; ++p) out[p] = GreyPixel(map[p]);
}

}  // namespace

void Game::RenderDiffView(double meanE) {
  const std::size_t n = static_cast<std::size_t>(workWidth) * workHeight;
  if (diffBitmap.width != workWidth || diffBitmap.height != workHeight || diffMap.size() != n)
    return;
  RenderDifferences(diffMap.data(), TruncInt(64 / meanE * 256), n, diffBitmap.pixels.data());
}

void Game::RenderEnvView() {
  const std::size_t n = static_cast<std::size_t>(workWidth) * workHeight;
  if (envBitmap.width != workWidth || envBitmap.height != workHeight || envMap.size() != n)
    return;
  RenderGround(envMap.data(), n, envBitmap.pixels.data());
}

}  // namespace pumo
