#include "base/bitmap.h"

#include <algorithm>

namespace pumo {

void Bitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == width && h == height && pixels.size() == static_cast<std::size_t>(w) * h) return;
  width = w;
  height = h;
  pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
}

void Bitmap::SetSizeToOverwrite(int w, int h) {
  if (w > 0 && h > 0 &&
      pixels.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    width = w;
    height = h;
    return;
  }
  SetSize(w, h);
}

void Bitmap::FillRect(int left, int top, int right, int bottom, Colour c) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  if (left >= right || top >= bottom) return;
  const std::uint32_t p = PixelOf(c);
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, p);
}

void StretchDraw(Bitmap& dst, int left, int top, int right, int bottom, const Bitmap& src) {
  if (src.Empty() || dst.Empty()) return;
  const bool mirror = left > right;
  // Destination columns covered, as a half-open range [x0, x1).
  const int x0 = mirror ? right + 1 : left;
  const int x1 = mirror ? left + 1 : right;
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(top, bottom);
  const long long dw = x1 - x0;
  const long long dh = y1 - y0;
  if (dw <= 0 || dh <= 0) return;
  const int cx0 = std::max(x0, 0), cx1 = std::min(x1, dst.width);
  const int cy0 = std::max(y0, 0), cy1 = std::min(y1, dst.height);
  if (cx0 >= cx1 || cy0 >= cy1) return;

  // Source column for every destination column, computed once per call.
  thread_local std::vector<int> columns;
  columns.resize(static_cast<std::size_t>(cx1 - cx0));
  for (int x = cx0; x < cx1; ++x) {
    const long long offset = mirror ? (x1 - 1 - x) : (x - x0);
    columns[static_cast<std::size_t>(x - cx0)] =
        static_cast<int>((2 * offset + 1) * src.width / (2 * dw));
  }
  // Where the columns step evenly through the source (the same width, mirrored or not, or a
  // whole fraction of it), the row loop needs no table; the compiler turns the unit steps into
  // vector code.
  const int first = columns.front();
  const int step = columns.size() > 1 ? columns[1] - columns[0] : 1;
  bool even = true;
  for (std::size_t i = 0; even && i < columns.size(); ++i)
    even = columns[i] == first + step * static_cast<int>(i);
  const int n = cx1 - cx0;
  // Otherwise, where three columns advance two source columns (the 640 picture on the 960 view,
  // mirrored or not), each run of three reads from a fixed pattern: no table either.
  bool threeForTwo = false;
  int advance = 0, pattern[3] = {0, 0, 0};
  if (!even && n >= 6) {
    advance = columns[3] - columns[0];
    threeForTwo = advance == 2 || advance == -2;
    for (int j = 0; j < 3; ++j) pattern[j] = columns[static_cast<std::size_t>(j)] - first;
    for (int i = 3; threeForTwo && i < n; ++i)
      threeForTwo = columns[static_cast<std::size_t>(i)] ==
                    columns[static_cast<std::size_t>(i - 3)] + advance;
  }
  int lastSy = -1;
  for (int y = cy0; y < cy1; ++y) {
    const int sy = static_cast<int>((2LL * (y - y0) + 1) * src.height / (2 * dh));
    std::uint32_t* out = dst.Row(y) + cx0;
    if (sy == lastSy) {  // the same source row: repeat the row just written
      std::copy(dst.Row(y - 1) + cx0, dst.Row(y - 1) + cx1, out);
      continue;
    }
    const std::uint32_t* in = src.Row(sy);
    if (threeForTwo) {
      int i = 0;
      for (const std::uint32_t* at = in + first; i + 3 <= n; i += 3, at += advance) {
        out[i] = at[pattern[0]] | 0xFF000000u;
        out[i + 1] = at[pattern[1]] | 0xFF000000u;
        out[i + 2] = at[pattern[2]] | 0xFF000000u;
      }
      for (; i < n; ++i) out[i] = in[columns[static_cast<std::size_t>(i)]] | 0xFF000000u;
    } else if (!even) {
      for (std::size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]] | 0xFF000000u;
    } else if (step == 1) {
      for (int i = 0; i < n; ++i) out[i] = in[first + i] | 0xFF000000u;
    } else if (step == -1) {
      for (int i = 0; i < n; ++i) out[i] = in[first - i] | 0xFF000000u;
    } else {
      for (int i = 0; i < n; ++i) out[i] = in[first + step * i] | 0xFF000000u;
    }
    lastSy = sy;
  }
}

}  // namespace pumo
