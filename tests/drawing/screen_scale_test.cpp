// The view's enlargement for HiDPI screens, without Qt: where the samples fall, repetition at
// whole ratios, and a part written alone. Its look against the painter's is pinned by the
// application's HiDPI test, which runs at real screen scales.
#include "drawing/screen_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pumo {
namespace {

Bitmap Numbered(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.Row(y)[x] = 0xff000000u | (y << 8) | x;
  return picture;
}

// Four pixels on six device pixels (a ratio of 1.5): each pixel keeps one and a half device
// pixels, the half shared with its neighbour as a blend of the two, half and half.
TEST(ScreenScale, AtOneAndAHalfEveryOtherPixelIsSharedHalfAndHalf) {
  const ScaleAxis axis = SharpScaleAxis(4, 6, 1.5);
  EXPECT_EQ(axis.from, (std::vector<std::int32_t>{0, 0, 1, 2, 2, 3}));
  ASSERT_EQ(axis.weight.size(), 6u);
  for (int d : {0, 2, 3, 5}) EXPECT_EQ(axis.weight[d], 0) << d;
  for (int d : {1, 4}) EXPECT_NEAR(axis.weight[d], 128, 1) << d;
}

TEST(ScreenScale, AtWholeRatiosEachPixelIsRepeated) {
  const Bitmap picture = Numbered(7, 5);
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    ScreenScaler scaler;
    scaler.Prepare(7, 5, 7 * k, 5 * k, k);
    std::vector<std::uint32_t> out(7 * k * 5 * k, 0);
    scaler.Scale(picture, out.data(), 7 * k);
    int wrong = 0;
    for (int y = 0; y < 5 * k; ++y)
      for (int x = 0; x < 7 * k; ++x) wrong += out[y * 7 * k + x] != picture.Row(y / k)[x / k];
    EXPECT_EQ(wrong, 0);
  }
}

// Fractional ratios: a device pixel wholly inside one picture pixel is that pixel; one across
// an edge is a blend of exactly the two (or four) pixels it straddles.
TEST(ScreenScale, AtFractionalRatiosOnlyEdgesBlend) {
  // Sizes that each ratio enlarges to whole device pixels.
  Bitmap picture(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) picture.Row(y)[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
  for (double ratio : {1.25, 1.5, 1.75, 2.5}) {
    SCOPED_TRACE(ratio);
    const int w = static_cast<int>(8 * ratio), h = static_cast<int>(4 * ratio);
    ScreenScaler scaler;
    scaler.Prepare(8, 4, w, h, ratio);
    std::vector<std::uint32_t> out(w * h, 0);
    scaler.Scale(picture, out.data(), w);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int x0 = static_cast<int>(std::floor(x / ratio)),
                  y0 = static_cast<int>(std::floor(y / ratio));
        const bool inside =
            std::ceil((x + 1) / ratio) - 1 <= x0 && std::ceil((y + 1) / ratio) - 1 <= y0;
        const std::uint32_t got = out[y * w + x];
        const bool bad = inside ? got != picture.Row(y0)[x0]
                                : (got >> 24) != 0xff || ((got >> 16) & 0xff) != (got & 0xff);
        wrong += bad;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Channel by channel (a * (256 - f) + b * f) >> 8, as the header gives it.
std::uint32_t Mixed(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t x = (a >> shift) & 255, y = (b >> shift) & 255;
    out |= ((x * (256 - f) + y * f) >> 8) << shift;
  }
  return out;
}

// Every ratio, the commonest with loops of their own among them, gives exactly what the sample
// tables say, on a picture of many colours wide enough for those loops' steps of four.
TEST(ScreenScale, EveryRatioGivesWhatItsTablesSay) {
  const int width = 46, height = 10;
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.Row(y)[x] = 0x9e3779b9u * (y * width + x + 1);
  for (double ratio : {1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
    SCOPED_TRACE(ratio);
    const int w = static_cast<int>(std::lround(width * ratio));
    const int h = static_cast<int>(std::lround(height * ratio));
    ScreenScaler scaler;
    scaler.Prepare(width, height, w, h, ratio);
    std::vector<std::uint32_t> out(w * h, 0);
    scaler.Scale(picture, out.data(), w);
    const ScaleAxis columns = SharpScaleAxis(width, w, ratio),
                    rows = SharpScaleAxis(height, h, ratio);
    auto widened = [&](int row, int x) {
      const std::uint32_t* in = picture.Row(row);
      const int a = columns.from[x];
      return columns.weight[x] == 0 ? in[a] : Mixed(in[a], in[a + 1], columns.weight[x]);
    };
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int r = rows.from[y];
        const std::uint32_t expected =
            rows.weight[y] == 0 ? widened(r, x)
                                : Mixed(widened(r, x), widened(r + 1, x), rows.weight[y]);
        wrong += out[y * w + x] != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ScreenScale, APartIsWrittenAloneAndAsInTheWhole) {
  const Bitmap picture = Numbered(20, 10);
  ScreenScaler scaler;
  scaler.Prepare(20, 10, 30, 15, 1.5);
  std::vector<std::uint32_t> whole(30 * 15, 0), part(30 * 15, 0x12345678u);
  scaler.Scale(picture, whole.data(), 30);
  const ScreenScaler::Part inside{7, 4, 19, 11};
  scaler.Scale(picture, part.data(), 30, inside);
  int wrong = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      wrong += part[y * 30 + x] != (in ? whole[y * 30 + x] : 0x12345678u);
    }
  EXPECT_EQ(wrong, 0);
  // A part beyond the device's pixels is clipped to them.
  scaler.Scale(picture, part.data(), 30, {-5, -5, 100, 100});
  EXPECT_EQ(part, whole);
}

}  // namespace
}  // namespace pumo
