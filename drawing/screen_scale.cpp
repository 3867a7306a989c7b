// The view's enlargement for HiDPI screens: per-axis sample tables, then a copy or a blend per
// device pixel. Most device pixels are copies; only those across a picture pixel's edge blend.
#include "drawing/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pumo {
namespace {

inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
  const std::uint32_t ag = (((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
  return rb | ag;
}

}  // namespace

ScaleAxis SharpScaleAxis(int pictureSize, int deviceSize, double ratio) {
  const int whole = std::max(1, static_cast<int>(std::ceil(ratio)));
  ScaleAxis axis;
  axis.from.resize(static_cast<std::size_t>(deviceSize));
  axis.weight.resize(static_cast<std::size_t>(deviceSize));
  const std::int64_t repeated = static_cast<std::int64_t>(pictureSize) * whole;
  // The step between device pixels, in repeated pixels, 16.16: the picture spans
  // pictureSize * ratio device pixels, which the rounded deviceSize may not be exactly.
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

void ScreenScaler::Prepare(int width, int height, int deviceWidth, int deviceHeight,
                           double ratio) {
  if (width == width_ && height == height_ && ratio == ratio_ &&
      deviceWidth == this->deviceWidth() && deviceHeight == this->deviceHeight()) {
    return;
  }
  width_ = width, height_ = height, ratio_ = ratio;
  columns_ = SharpScaleAxis(width, deviceWidth, ratio);
  rows_ = SharpScaleAxis(height, deviceHeight, ratio);
  for (auto& row : widened_) row.assign(static_cast<std::size_t>(deviceWidth), 0);
  widenedRow_[0] = widenedRow_[1] = -1;
}

const std::uint32_t* ScreenScaler::Widened(const Bitmap& picture, int row, int slot, int left,
                                           int right) {
  std::uint32_t* out = widened_[slot].data();
  if (widenedRow_[slot] == row) return out;
  const std::uint32_t* in = picture.Row(row);
  const std::int32_t* from = columns_.from.data();
  const std::uint16_t* weight = columns_.weight.data();
  for (int d = left; d < right; ++d) {
    const std::uint32_t f = weight[d];
    out[d] = f == 0 ? in[from[d]] : Blend(in[from[d]], in[from[d] + 1], f);
  }
  widenedRow_[slot] = row;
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
    for (int x = left; x < right; ++x) out[x] = Blend(upper[x], lower[x], f);
  }
}

}  // namespace pumo
