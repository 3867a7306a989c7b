// The copy of a mapped capture buffer into the tick's picture: rows found by the stride, the
// padding between them never read into the picture, every pixel made opaque.
#include "video/frame_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pumo {
namespace {

TEST(FrameCopy, RowsFollowTheStrideAndEveryPixelBecomesOpaque) {
  struct Case {
    const char* name;
    int width, height, padding;  // padding: bytes after each row but the last
  };
  const Case cases[] = {
      {"packed", 3, 2, 0},
      {"padded rows", 3, 3, 8},
      {"one pixel", 1, 1, 0},
      {"an odd width padded to a multiple of 16", 5, 2, 12},
  };
  for (const Case& c : cases) {
    const std::ptrdiff_t stride = 4 * c.width + c.padding;
    // Exactly as large as the rows need, so a read past the frame is a read past the buffer.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(stride * (c.height - 1) + 4 * c.width), 0xEE);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* p = buffer.data() + y * stride + 4 * x;
        p[0] = static_cast<std::uint8_t>(x);      // blue
        p[1] = static_cast<std::uint8_t>(y);      // green
        p[2] = static_cast<std::uint8_t>(x + y);  // red
        p[3] = 0x00;                              // undefined in BGRx
      }
    Bitmap picture;
    picture.hasAlpha = true;
    CopyBgrxFrame(buffer.data(), c.width, c.height, stride, picture);
    ASSERT_EQ(picture.width, c.width) << c.name;
    ASSERT_EQ(picture.height, c.height) << c.name;
    EXPECT_FALSE(picture.hasAlpha) << c.name;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(picture.Row(y)[x],
                  0xFF000000u | static_cast<std::uint32_t>((x + y) << 16 | y << 8 | x))
            << c.name << " at " << x << "," << y;
  }
}

TEST(FrameCopy, AFrameWithoutPixelsLeavesAPictureWithoutPixels) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    Bitmap picture(4, 4);
    CopyBgrxFrame(nullptr, w, h, 0, picture);
    EXPECT_TRUE(picture.Empty()) << w << "x" << h;
    EXPECT_TRUE(picture.pixels.empty()) << w << "x" << h;
  }
}

}  // namespace
}  // namespace pumo
