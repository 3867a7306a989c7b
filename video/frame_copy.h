#pragma once
// The copy of a capture frame into the tick's picture, apart from GStreamer so that it can be
// run on any frame a test or a fuzzer makes up: the capture layer maps a buffer and hands its
// plane over as it found it.
#include <cstddef>
#include <cstdint>

#include "base/bitmap.h"

namespace pumo {

// Copies a BGRx frame of width x height pixels into bitmap, which takes that size; rows start
// `stride` bytes apart at data and each holds at least 4 * width bytes. The fourth byte of each
// pixel is not defined by the format, so every pixel becomes opaque. A frame with no pixels
// (a width or a height of 0 or less) leaves bitmap with no pixels.
void CopyBgrxFrame(const std::uint8_t* data, int width, int height, std::ptrdiff_t stride,
                   Bitmap& bitmap);

}  // namespace pumo
