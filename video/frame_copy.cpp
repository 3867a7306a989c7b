#include "video/frame_copy.h"

#include <cstring>

namespace pumo {

void CopyBgrxFrame(const std::uint8_t* data, int width, int height, std::ptrdiff_t stride,
                   Bitmap& bitmap) {
  // Every pixel is written below: memory of the right size is taken as it is, not cleared
  // first (the tick empties its frame before each copy but keeps the memory).
  if (width > 0 && height > 0 &&
      bitmap.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    bitmap.width = width;
    bitmap.height = height;
  } else {
    bitmap.SetSize(width, height);
  }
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
