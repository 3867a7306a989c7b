// The two debug views of the analysis as grey pictures: diffMap scaled so that its mean shows
// as grey 64, and envMap as it is, so the ground the pet can stand on (128 and more) shows as
// the brighter half of the scale.
#include "vision/views.h"

#include <algorithm>
#include <cstdint>

#include "base/numeric.h"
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

void RenderDiffView(const std::vector<int>& diffMap, int width, int height, double meanE,
                    Bitmap& out) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (out.width != width || out.height != height || diffMap.size() != n) return;
  RenderDifferences(diffMap.data(), TruncInt(64 / meanE * 256), n, out.pixels.data());
}

void RenderEnvView(const std::vector<int>& envMap, int width, int height, Bitmap& out) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (out.width != width || out.height != height || envMap.size() != n) return;
  RenderGround(envMap.data(), n, out.pixels.data());
}

}  // namespace pumo
