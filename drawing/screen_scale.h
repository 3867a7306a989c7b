#pragma once
// The view enlarged for a screen whose device pixels are smaller than its logical ones (a
// "HiDPI" screen scaled by 1.25, 1.5, 2...), in one pass, straight into the window's memory.
//
// The look: every picture pixel becomes the same block of device pixels, sharp inside, so the
// pet's outline does not wobble as it moves. At a whole ratio that is plain repetition. At a
// fractional ratio no whole block fits, so the picture is taken as repeated up to the next whole
// ratio and then sampled bilinearly down to the screen's: only a device pixel that straddles two
// picture pixels is blended, at most one at each edge.
//
// Exactly: for device column d of a picture on a screen of `ratio` device pixels to a logical
// one, the sample lies at u = (d + 0.5) * (k / ratio) - 0.5 in the picture repeated
// k = ceil(ratio) times, in 16.16 fixed point with the step cut to 1/65536 (as QPainter's
// bilinear sampler cuts it), clamped to the picture; it falls between repeated columns floor(u)
// and floor(u) + 1, which are picture columns floor(u) / k and (floor(u) + 1) / k, weighted by
// the top 8 bits of u's fraction. Rows alike. Channels blend as (a * (256 - f) + b * f) >> 8, the
// columns first, then the rows. Where both columns (rows) are one picture pixel, it is copied.
#include <cstdint>
#include <vector>

#include "base/bitmap.h"

namespace pumo {

// Where the samples of one direction fall: for each device pixel, the picture pixel it starts
// from, and the weight of the next one (0: a copy).
struct ScaleAxis {
  std::vector<std::int32_t> from;
  std::vector<std::uint16_t> weight;  // 0..255
};

// The axes and the row buffers for one picture size on one device size, kept between frames so
// that a steady view allocates nothing.
class ScreenScaler {
 public:
  // Prepares for a picture of `width` x `height` shown on `deviceWidth` x `deviceHeight` device
  // pixels (each at least 1; the picture's size times `ratio`, rounded) with `ratio` device
  // pixels to a logical one (whole or not, >= 1). Device pixels past the picture's exact extent
  // repeat its last column or row.
  // Does nothing when all of them are as last time.
  void Prepare(int width, int height, int deviceWidth, int deviceHeight, double ratio);

  // The device pixels to write: left <= x < right, top <= y < bottom, clipped to the device size.
  struct Part {
    int left, top, right, bottom;
  };

  // Writes `part` of the enlarged `picture` (of the prepared size): device pixel (x, y) goes to
  // into[y * stride + x]. The alpha bytes blend like the colours, which keeps an opaque picture
  // opaque. Allocates nothing.
  void Scale(const Bitmap& picture, std::uint32_t* into, std::ptrdiff_t stride, Part part);
  // All of it.
  void Scale(const Bitmap& picture, std::uint32_t* into, std::ptrdiff_t stride) {
    Scale(picture, into, stride, {0, 0, deviceWidth(), deviceHeight()});
  }

  int deviceWidth() const { return static_cast<int>(columns_.from.size()); }
  int deviceHeight() const { return static_cast<int>(rows_.from.size()); }

 private:
  // Picture row `row` widened to device columns [left, right), indexed by device column; each
  // of the two slots remembers the row it holds.
  const std::uint32_t* Widened(const Bitmap& picture, int row, int slot, int left, int right);

  // How a row is widened: by the table, or by a loop of its own where the table is exactly
  // each pixel doubled (a ratio of 2) or two pixels made three with a blend of about half and
  // half between them (1.5).
  enum class Columns { Table, Doubled, ThreeForTwo };
  Columns columns_kind_ = Columns::Table;
  int width_ = 0, height_ = 0;
  double ratio_ = 0;
  ScaleAxis columns_, rows_;
  std::vector<std::uint32_t> widened_[2];  // two widened rows, each remembered by its row
  int widenedRow_[2] = {-1, -1};
};

// The sample positions of one direction, as described at the top of this file.
ScaleAxis SharpScaleAxis(int pictureSize, int deviceSize, double ratio);

}  // namespace pumo
