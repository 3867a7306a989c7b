#include "video/frame_copy.h"

#include <cstring>

namespace pumo {

void CopyBgrxFrame(const std::uint8_t* data, int width, int height, std::ptrdiff_t stride,
                   Bitmap& bitmap) {
  bitmap.SetSizeToOverwrite(width, height);  // every pixel is written below
  bitmap.hasAlpha = false;
  if (bitmap.Empty()) return;
  for (int y = 0; y < height; ++y) {
    // BGRx in memory is our pixel word with an undefined top byte: make it opaque.
    const std::uint8_t* in = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* out = bitmap.Row(y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t word;
      std::memcpy(&word, in + 4 * x, 4);
      out[x] = word | 0xFF000000u;
    }
  }
}

}  // namespace pumo
