// The view's enlargement for HiDPI screens: per-axis sample tables, then a copy or a blend per
// device pixel. Most device pixels are copies; only those across a picture pixel's edge blend.
#include "drawing/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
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

#ifdef __SSE2__
// Blend for four pixels at once, each with its own weight: `weights` holds each pixel's f
// repeated over its four channels, as 16-bit lanes (pixels 0-1, then 2-3). Exact to Blend: a
// channel times its weight never passes 255 * 256.
inline __m128i Blend4(__m128i a, __m128i b, __m128i fLow, __m128i fHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i low = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(whole, fLow)),
                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fLow)),
      8);
  const __m128i high = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(whole, fHigh)),
                    _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), fHigh)),
      8);
  return _mm_packus_epi16(low, high);
}
#endif

// out[x] = Blend(a[x], b[x], f) for x in [left, right).
void BlendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int left,
               int right, std::uint32_t f) {
  int x = left;
#ifdef __SSE2__
  const __m128i weight = _mm_set1_epi16(static_cast<short>(f));
  for (; x + 4 <= right; x += 4) {
    const __m128i four =
        Blend4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), weight, weight);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
  }
#endif
  for (; x < right; ++x) out[x] = Blend(a[x], b[x], f);
}

// out[x] = in[x] for x in [left, right). The rows go to the window's memory, far larger than
// the caches and read next by the window system, not by us: where SSE2 has them, streaming
// stores write them without first reading each line into the cache.
void CopyRow(const std::uint32_t* in, std::uint32_t* out, int left, int right) {
  int x = left;
#ifdef __SSE2__
  for (; x < right && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0; ++x) out[x] = in[x];
  for (; x + 4 <= right; x += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
  }
#endif
  for (; x < right; ++x) out[x] = in[x];
}

}  // namespace

ScaleAxis SharpScaleAxis(int pictureSize, int deviceSize, double ratio) {
  const int whole = std::max(1, static_cast<int>(std::ceil(ratio)));
  ScaleAxis axis;
  axis.from.resize(static_cast<std::size_t>(deviceSize));
  axis.weight.resize(static_cast<std::size_t>(deviceSize));
  const std::int64_t repeated = static_cast<std::int64_t>(pictureSize) * whole;
  // The step between device pixels, in repeated pixels, 16.16, cut as the painter cuts it: the
  // picture spans pictureSize * ratio device pixels, which the rounded deviceSize may not be
  // exactly.
  const std::int64_t step = static_cast<std::int64_t>(whole / ratio * 65536.0);
  for (int d = 0; d < deviceSize; ++d) {
    const std::int64_t u = step * d + step / 2 - (1 << 15);
    std::int64_t first = u >> 16;  // floor, also for the small negative u of the first pixel
    std::uint32_t fraction = static_cast<std::uint32_t>((u & 0xffff) >> 8);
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

void ScreenScaler::Prepare(int width, int height, int deviceWidth, int deviceHeight, double ratio) {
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
  } else if (
      matches(3, [&](int d) {
        // The blend's weight is the table's: about a half, less what the step's cut loses.
        const int weight = columns_.weight[static_cast<std::size_t>(d)];
        return std::pair<int, int>{d / 3 * 2 + (d % 3 == 2), d % 3 == 1 && weight > 0 ? weight : 0};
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
  const std::uint16_t* weight = columns_.weight.data();
  if (all && columns_kind_ == Columns::ThreeForTwo) {
    const int periods = deviceWidth() / 3;
    int x = 0;
#ifdef __SSE2__
    // Four periods at a time: the four blends in one go, then shuffled in among their pixels.
    for (; x + 4 <= periods; x += 4) {
      const __m128 first =
          _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x)));
      const __m128 second =
          _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + 4)));
      const __m128i a = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i b = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
      const std::uint16_t* f = weight + 3 * x + 1;
      const __m128i fLow = _mm_setr_epi16(f[0], f[0], f[0], f[0], f[3], f[3], f[3], f[3]);
      const __m128i fHigh = _mm_setr_epi16(f[6], f[6], f[6], f[6], f[9], f[9], f[9], f[9]);
      const __m128 middle = _mm_castsi128_ps(Blend4(a, b, fLow, fHigh));
      // Twelve pixels in three stores: a0 m0 b0 a1 | m1 b1 a2 m2 | b2 a3 m3 b3.
      const __m128 a0b0m0m1 = _mm_shuffle_ps(first, middle, _MM_SHUFFLE(1, 0, 1, 0));
      const __m128 m1m2b1b1 = _mm_shuffle_ps(middle, first, _MM_SHUFFLE(3, 3, 2, 1));
      const __m128 a2a2m2m2 = _mm_shuffle_ps(second, middle, _MM_SHUFFLE(2, 2, 0, 0));
      const __m128 m3m3b3b3 = _mm_shuffle_ps(middle, second, _MM_SHUFFLE(3, 3, 3, 3));
      auto* to = reinterpret_cast<__m128i*>(out + 3 * x);
      _mm_storeu_si128(to,
                       _mm_castps_si128(_mm_shuffle_ps(a0b0m0m1, first, _MM_SHUFFLE(2, 1, 2, 0))));
      _mm_storeu_si128(
          to + 1, _mm_castps_si128(_mm_shuffle_ps(m1m2b1b1, a2a2m2m2, _MM_SHUFFLE(2, 0, 2, 0))));
      _mm_storeu_si128(to + 2,
                       _mm_castps_si128(_mm_shuffle_ps(second, m3m3b3b3, _MM_SHUFFLE(2, 0, 2, 1))));
    }
#endif
    for (; x < periods; ++x) {
      const std::uint32_t a = in[2 * x], b = in[2 * x + 1];
      out[3 * x] = a;
      out[3 * x + 1] = Blend(a, b, weight[3 * x + 1]);
      out[3 * x + 2] = b;
    }
    return out;
  }
  const std::int32_t* from = columns_.from.data();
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
  for (int d = top; d < bottom; ++d) {
    const int row = rows_.from[static_cast<std::size_t>(d)];
    const std::uint32_t f = rows_.weight[static_cast<std::size_t>(d)];
    // Rows come in order, so slot row % 2 keeps a row and the one after it side by side.
    const std::uint32_t* upper = Widened(picture, row, row & 1, left, right);
    std::uint32_t* out = into + stride * d;
    if (f == 0) {
      CopyRow(upper, out, left, right);
      continue;
    }
    const std::uint32_t* lower = Widened(picture, row + 1, (row + 1) & 1, left, right);
    BlendRows(upper, lower, out, left, right, f);
  }
#ifdef __SSE2__
  _mm_sfence();  // the streamed rows are in memory before the window system reads them
#endif
}

}  // namespace pumo
