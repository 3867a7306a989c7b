// The view's enlargement for HiDPI screens: per-axis sample tables, then a copy or a blend per
// device pixel. Most device pixels are copies; only those across a picture pixel's edge blend.
#include "drawing/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pumo {
namespace {

// Channel by channel (a * (256 - f) + b * f) >> 8.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
  const std::uint32_t ag = (((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
  return rb | ag;
}

// Blend(a, b, 128) without multiplying: each channel (a + b) >> 1.
inline std::uint32_t Half(std::uint32_t a, std::uint32_t b) {
  return (a & b) + (((a ^ b) >> 1) & 0x7f7f7f7fu);
}

}  // namespace

ScaleAxis SharpScaleAxis(int pictureSize, int deviceSize, double ratio) {
  const int whole = std::max(1, static_cast<int>(std::ceil(ratio)));
  ScaleAxis axis;
  axis.from.resize(static_cast<std::size_t>(deviceSize));
  axis.weight.resize(static_cast<std::size_t>(deviceSize));
  const std::int64_t repeated = static_cast<std::int64_t>(pictureSize) * whole;
  for (int d = 0; d < deviceSize; ++d) {
    // The picture spans pictureSize * ratio device pixels, which the rounded deviceSize may not
    // be exactly; ratios such as 1.5 give exact halves here.
    const double u = (d + 0.5) * whole / ratio - 0.5;
    std::int64_t first = static_cast<std::int64_t>(std::floor(u));
    std::uint32_t fraction = static_cast<std::uint32_t>((u - std::floor(u)) * 256.0);
    std::int64_t second = first + 1;
    if (first < 0) first = 0, fraction = 0;
    if (second > repeated - 1) second = repeated - 1;
    if (first > repeated - 1) first = repeated - 1;
    const std::int32_t a = static_cast<std::int32_t>(first / whole);
    const std::int32_t b = static_cast<std::int32_t>(second / whole);
    axis.from[static_cast<std::size_t>(d)] = a;
    axis.weight[static_cast<std::size_t>(d)] =
        a == b ? 0 : static_cast<std::uint16_t>(fraction);  // a zero fraction is a copy too
  }
  return axis;
}

void ScreenScaler::Prepare(int width, int height, int deviceWidth, int deviceHeight,
                           double ratio) {
  if (width == width_ && height == height_ && ratio == ratio_ &&
      deviceWidth == this->deviceWidth() && deviceHeight == this->deviceHeight()) {
    return;
  }
  width_ = width, height_ = height, ratio_ = ratio;
  columns_ = SharpScaleAxis(width, deviceWidth, ratio);
  rows_ = SharpScaleAxis(height, deviceHeight, ratio);
  // The two commonest screens get loops of their own, where the table is exactly their pattern.
  auto matches = [&](int period, auto pattern) {
    if (deviceWidth % period != 0) return false;
    for (int d = 0; d < deviceWidth; ++d) {
      const auto [from, weight] = pattern(d);
      if (columns_.from[static_cast<std::size_t>(d)] != from ||
          columns_.weight[static_cast<std::size_t>(d)] != weight) {
        return false;
      }
    }
    return true;
  };
  if (matches(2, [](int d) { return std::pair<int, int>{d / 2, 0}; })) {
    columns_kind_ = Columns::Doubled;
  } else if (matches(3, [](int d) {
               return std::pair<int, int>{d / 3 * 2 + (d % 3 == 2), d % 3 == 1 ? 128 : 0};
             })) {
    columns_kind_ = Columns::ThreeForTwo;
  } else {
    columns_kind_ = Columns::Table;
  }
  for (auto& row : widened_) row.assign(static_cast<std::size_t>(deviceWidth), 0);
  widenedRow_[0] = widenedRow_[1] = -1;
}

const std::uint32_t* ScreenScaler::Widened(const Bitmap& picture, int row, int slot, int left,
                                           int right) {
  std::uint32_t* out = widened_[slot].data();
  if (widenedRow_[slot] == row) return out;
  widenedRow_[slot] = row;
  const std::uint32_t* in = picture.Row(row);
  const bool all = left == 0 && right == deviceWidth();
  if (all && columns_kind_ == Columns::Doubled) {
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= width_; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(four, four));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(four, four));
    }
#endif
    for (; x < width_; ++x) out[2 * x] = out[2 * x + 1] = in[x];
    return out;
  }
  if (all && columns_kind_ == Columns::ThreeForTwo) {
    for (int x = 0; x < deviceWidth() / 3; ++x) {
      const std::uint32_t a = in[2 * x], b = in[2 * x + 1];
      out[3 * x] = a;
      out[3 * x + 1] = Half(a, b);
      out[3 * x + 2] = b;
    }
    return out;
  }
  const std::int32_t* from = columns_.from.data();
  const std::uint16_t* weight = columns_.weight.data();
  for (int d = left; d < right; ++d) {
    const std::uint32_t f = weight[d];
    out[d] = f == 0 ? in[from[d]] : Blend(in[from[d]], in[from[d] + 1], f);
  }
  return out;
}

void ScreenScaler::Scale(const Bitmap& picture, std::uint32_t* into, std::ptrdiff_t stride,
                         Part part) {
  const int left = std::max(part.left, 0), right = std::min(part.right, deviceWidth());
  const int top = std::max(part.top, 0), bottom = std::min(part.bottom, deviceHeight());
  if (left >= right || top >= bottom) return;
  // A new frame or another part: what the slots hold is stale.
  widenedRow_[0] = widenedRow_[1] = -1;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  for (int d = top; d < bottom; ++d) {
    const int row = rows_.from[static_cast<std::size_t>(d)];
    const std::uint32_t f = rows_.weight[static_cast<std::size_t>(d)];
    // Rows come in order, so slot row % 2 keeps a row and the one after it side by side.
    const std::uint32_t* upper = Widened(picture, row, row & 1, left, right);
    std::uint32_t* out = into + stride * d;
    if (f == 0) {
      std::memcpy(out + left, upper + left, bytes);
      continue;
    }
    const std::uint32_t* lower = Widened(picture, row + 1, (row + 1) & 1, left, right);
    if (f == 128) {
      for (int x = left; x < right; ++x) out[x] = Half(upper[x], lower[x]);
    } else {
      for (int x = left; x < right; ++x) out[x] = Blend(upper[x], lower[x], f);
    }
  }
}

}  // namespace pumo
