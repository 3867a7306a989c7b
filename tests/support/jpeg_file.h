#pragma once
// Reading photographs back in tests, with libjpeg, as any other program would read them.
#include <array>
#include <string>

#include "base/bitmap.h"

namespace pumo::testing {

struct DecodedJpeg {
  bool ok = false;
  std::string error;  // libjpeg's message when it is no readable JPEG
  Bitmap picture;     // opaque pixels
  int components = 0;
  // The first quantisation table (luminance) in natural order, as stored in the file.
  std::array<int, 64> lumaTable{};
};

DecodedJpeg DecodeJpegFile(const std::string& path);

// The luminance table libjpeg makes for a quality (its standard table, scaled).
std::array<int, 64> LumaTableForQuality(int quality);

// How far two pictures of the same size lie apart, over their colour channels: the mean
// difference, and the share of values more than 32 apart. JPEG's error is small on average but
// large at sharp colour edges, where the chroma of two pixels is shared.
struct PictureDifference {
  double mean = 0;
  double farShare = 0;
};
PictureDifference Compare(const Bitmap& a, const Bitmap& b);

}  // namespace pumo::testing
