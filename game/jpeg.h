#pragma once
// Photographs as JPEG files, encoded with libjpeg(-turbo) in memory, so that the file itself is
// written in one piece (see pet/safe_file) and a failure never leaves half a picture behind.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bitmap.h"

namespace pumo {

struct JpegResult {
  std::vector<std::uint8_t> bytes;  // the whole file; empty when encoding failed
  std::string error;                // libjpeg's message when it failed
};

// Encodes the picture's colours (alpha is ignored) as a baseline JFIF file: the library's
// defaults (YCbCr with 2x2 chroma subsampling, standard Huffman tables) with the given quality
// (1..100) and the accurate integer DCT, the "best quality" choice of the encoder.
JpegResult EncodeJpeg(const Bitmap& picture, int quality);

}  // namespace pumo
