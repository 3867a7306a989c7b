// The picture's memory over a frame's refills, and the nearest-neighbour stretch that mirrors the
// camera picture onto the view and shrinks the view to the working size, against its rule
// written out pixel by pixel: destination column x of
// a span of dw columns shows source column (2 * offset + 1) * sw / (2 * dw), counted from the
// right when mirrored, rows alike, every pixel opaque.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bitmap.h"

namespace pumo {
namespace {

TEST(Stretch, EverySpanShowsTheSourcePixelItsRuleNames) {
  Bitmap source(64, 6);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x)
      source.Row(y)[x] = static_cast<std::uint32_t>(y << 8 | x);  // no alpha: it must be added
  const struct {
    int left, right;  // right < left mirrors
  } spans[] = {
      {0, 64},   {63, -1}, {0, 32}, {31, -1},  // the same width and half of it, both ways
      {0, 96},   {95, -1}, {0, 21}, {-7, 50},  // three for two, a third, reaching out left
      {0, 16},   {15, -1},                     // a quarter: every fourth pixel, both ways
      {70, -10},                               // mirrored past both edges
  };
  for (const auto& s : spans) {
    SCOPED_TRACE(std::to_string(s.left) + ".." + std::to_string(s.right));
    Bitmap out(60, 9);
    out.Fill(MakeColour(1, 2, 3));
    const std::vector<std::uint32_t> before = out.pixels;
    StretchDraw(out, s.left, 0, s.right, 9, source);
    const bool mirror = s.left > s.right;
    const int x0 = mirror ? s.right + 1 : s.left, x1 = mirror ? s.left + 1 : s.right;
    const long long dw = x1 - x0;
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < out.width; ++x) {
        std::uint32_t expected = before[y * out.width + x];
        if (x >= x0 && x < x1) {
          const long long offset = mirror ? x1 - 1 - x : x - x0;
          const int sx = static_cast<int>((2 * offset + 1) * source.width / (2 * dw));
          const int sy = (2 * y + 1) * source.height / 18;
          expected = source.Row(sy)[sx] | 0xFF000000u;
        }
        wrong += out.Row(y)[x] != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The tick forgets its frame before each copy; the next frame of the same size reuses the memory
// as it is (the copy writes every pixel), and one of another size gets a buffer of its own.
TEST(Bitmap, AForgottenPictureIsRefilledInItsOwnMemory) {
  Bitmap frame(4, 3);
  frame.Fill(MakeColour(9, 9, 9));
  const std::uint32_t* memory = frame.pixels.data();
  frame.Forget();
  EXPECT_TRUE(frame.Empty());
  frame.SetSizeToOverwrite(6, 2);  // the same number of pixels, another shape
  EXPECT_EQ(frame.width, 6);
  EXPECT_EQ(frame.height, 2);
  EXPECT_EQ(frame.pixels.data(), memory);
  EXPECT_EQ(frame.PixelColour(5, 1), MakeColour(9, 9, 9));  // not cleared
  frame.SetSizeToOverwrite(5, 5);
  EXPECT_EQ(frame.pixels.size(), 25u);
  EXPECT_EQ(frame.width, 5);
}

}  // namespace
}  // namespace pumo
