#include "drawing/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pumo::raster {

namespace {

// Far enough outside any picture to stand for "unbounded" while staying exact in doubles and
// free of overflow in 64-bit arithmetic.
constexpr long long kFar = 1LL << 40;
constexpr double kEps = 1e-9;

constexpr double kFarD = static_cast<double>(kFar);

// Floor and ceiling as integers, within +-kFar; not a number gives the end that selects
// nothing. (Written out because the library calls are not inlined on the baseline target.)
inline long long Floor(double v) {
  if (!(v > -kFarD)) return -kFar;
  if (v > kFarD) return kFar;
  const long long i = static_cast<long long>(v);
  return i - (static_cast<double>(i) > v);
}
inline long long Ceil(double v) {
  if (!(v < kFarD)) return kFar;
  if (v < -kFarD) return -kFar;
  const long long i = static_cast<long long>(v);
  return i + (static_cast<double>(i) < v);
}

// Inclusive runs of columns; at most a few per row.
struct Run {
  long long lo, hi;
};
struct Runs {
  int n = 0;
  Run r[3];
  void Add(long long lo, long long hi) {
    if (lo <= hi && n < 3) r[n++] = {lo, hi};
  }
};

void PlotRun(Bitmap& dst, int y, long long lo, long long hi, std::uint32_t pixel) {
  if (y < 0 || y >= dst.height) return;
  lo = std::max<long long>(lo, 0);
  hi = std::min<long long>(hi, dst.width - 1);
  if (lo > hi) return;
  std::uint32_t* row = dst.Row(y);
  std::fill(row + lo, row + hi + 1, pixel);
}

// The pixels of an ellipse inscribed in a box, optionally cut to a sector, row by row.
class Shape {
 public:
  Shape(int left, int top, int right, int bottom) {
    l_ = std::min(left, right);
    r_ = std::max(left, right);
    t_ = std::min(top, bottom);
    b_ = std::max(top, bottom);
    cx_ = (static_cast<double>(l_) + r_) / 2;
    cy_ = (static_cast<double>(t_) + b_) / 2;
    a_ = (static_cast<double>(r_) - l_) / 2;
    const double bRadius = (static_cast<double>(b_) - t_) / 2;
    inverseB_ = bRadius > 0 ? 1 / bRadius : 0;
  }

  // Cuts the shape to the sector from the ray toward (x1, y1) counter-clockwise on screen to
  // the ray toward (x2, y2).
  void SetSector(int x1, int y1, int x2, int y2) {
    ax_ = x1 - cx_;
    ay_ = y1 - cy_;
    bx_ = x2 - cx_;
    by_ = y2 - cy_;
    // Cross product with the y axis pointing up, so that positive means counter-clockwise on
    // screen.
    const double cross = ay_ * bx_ - ax_ * by_;
    const double dot = ax_ * bx_ + ay_ * by_;
    const bool degenerate = (ax_ == 0 && ay_ == 0) || (bx_ == 0 && by_ == 0);
    start_ = HalfPlaneOf(ay_, ax_);
    end_ = HalfPlaneOf(-by_, -bx_);
    if (degenerate || (cross == 0 && dot > 0)) {
      sector_ = Sector::Full;  // both rays the same: the whole ellipse
    } else if (cross < 0) {
      sector_ = Sector::Wide;  // more than half the ellipse
    } else {
      sector_ = Sector::Narrow;  // up to half the ellipse (exactly half for opposite rays)
    }
  }

  // The rows the shape can cover, [top, bottom): the whole box for an ellipse; for a pie,
  // the rows its sector meets, so that each of the two pies of a disc walks only its own half.
  long long Top() const {
    if (sector_ == Sector::Full) return t_;
    return std::max<long long>(t_, Floor(SectorExtreme(-1)) - 1);
  }
  long long Bottom() const {
    if (sector_ == Sector::Full) return b_;
    return std::min<long long>(b_, Ceil(SectorExtreme(1)) + 2);
  }

  Runs Row(long long y) const {
    Runs out;
    if (y < t_ || y >= b_ || r_ == l_) return out;
    long long lo, hi;
    EllipseColumns(y, lo, hi);
    if (lo > hi) return out;
    if (sector_ == Sector::Full) {
      out.Add(lo, hi);
      return out;
    }
    // The sector is decided at the pixel's own coordinates (x, y), as the radii are drawn: a
    // pixel whose coordinates lie on a ray belongs to the pie.
    const double sy = y - cy_;
    const Run h1 = Columns(start_, sy);
    const Run h2 = Columns(end_, sy);
    if (sector_ == Sector::Narrow) {
      out.Add(std::max({lo, h1.lo, h2.lo}), std::min({hi, h1.hi, h2.hi}));
      return out;
    }
    // Union of the two half-planes, within the ellipse.
    Run a{std::max(lo, h1.lo), std::min(hi, h1.hi)};
    Run b{std::max(lo, h2.lo), std::min(hi, h2.hi)};
    if (a.lo > a.hi) {
      a = b;
      b = {1, 0};
    }
    if (b.lo > b.hi) {
      out.Add(a.lo, a.hi);
      return out;
    }
    if (b.lo < a.lo) std::swap(a, b);
    if (b.lo <= a.hi + 1) {
      out.Add(a.lo, std::max(a.hi, b.hi));
    } else {
      out.Add(a.lo, a.hi);
      out.Add(b.lo, b.hi);
    }
    return out;
  }

 private:
  enum class Sector { Full, Narrow, Wide };

  // The columns of row y (within the box) whose pixel centres lie in the ellipse.
  void EllipseColumns(long long y, long long& lo, long long& hi) const {
    const double py = y + 0.5 - cy_;
    const double q = py * inverseB_;
    const double half = a_ * std::sqrt(std::max(0.0, 1 - q * q));
    lo = std::max<long long>(Ceil(cx_ - half - 0.5 - kEps), l_);
    hi = std::min<long long>(Floor(cx_ + half - 0.5 + kEps), r_ - 1LL);
  }

  bool InSector(double px, double py) const {
    const bool afterStart = ay_ * px - ax_ * py >= 0;
    const bool beforeEnd = bx_ * py - by_ * px >= 0;
    return sector_ == Sector::Narrow ? afterStart && beforeEnd : afterStart || beforeEnd;
  }
  // A pixel (x, y) belongs to the pie when its centre lies in the ellipse and the point
  // (x, y) itself in the sector: the points (x, y) that can belong to it lie in the ellipse
  // moved half a pixel up and left. SectorExtreme gives the highest (direction -1) or lowest
  // (+1) y of the sector within that moved ellipse: the apex, where the rays leave it, or its
  // top or bottom when the sector holds them. Without the apex inside (a speck of an
  // ellipse), the whole box.
  double SectorExtreme(int direction) const {
    const double bRadius = inverseB_ > 0 ? 1 / inverseB_ : 0;
    if (a_ < 1 || bRadius < 1) return direction < 0 ? t_ : b_;
    const double ex = cx_ - 0.5, ey = cy_ - 0.5;
    // The apex in the moved ellipse's unit coordinates.
    const double u0 = (cx_ - ex) / a_, v0 = (cy_ - ey) / bRadius;
    auto exit = [&](double dx, double dy) {
      const double du = dx / a_, dv = dy / bRadius;
      const double qa = du * du + dv * dv, qb = 2 * (u0 * du + v0 * dv);
      const double qc = u0 * u0 + v0 * v0 - 1;
      if (!(qa > 0)) return cy_;
      const double t = (-qb + std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc))) / (2 * qa);
      return cy_ + t * dy;
    };
    const double pole = ey + direction * bRadius;
    if (InSector(ex - cx_, pole - cy_)) return pole;
    const double ends[3] = {cy_, exit(ax_, ay_), exit(bx_, by_)};
    return direction < 0 ? *std::min_element(ends, ends + 3) : *std::max_element(ends, ends + 3);
  }

  // The half-plane k * px >= c * py of the pixels (px, py) relative to the centre.
  struct HalfPlane {
    int sign;      // of k
    double ratio;  // c / k, when k is not 0
    double c;
  };
  static HalfPlane HalfPlaneOf(double k, double c) {
    if (k > 0) return {1, c / k, c};
    if (k < 0) return {-1, c / k, c};
    return {0, 0, c};
  }
  // Its columns on the row at py: left of the start ray (counter-clockwise from it) is
  // ay * px >= ax * py; right of the end ray is -by * px >= -bx * py.
  Run Columns(const HalfPlane& h, double py) const {
    if (h.sign > 0) return {Ceil(h.ratio * py + cx_ - kEps), kFar};
    if (h.sign < 0) return {-kFar, Floor(h.ratio * py + cx_ + kEps)};
    if (h.c * py > 0) return {1, 0};  // nowhere on this row
    return {-kFar, kFar};
  }

  int l_, t_, r_, b_;
  double cx_, cy_, a_, inverseB_;
  Sector sector_ = Sector::Full;
  double ax_ = 0, ay_ = 0, bx_ = 0, by_ = 0;
  HalfPlane start_{0, 0, 0}, end_{0, 0, 0};
};

// Plots the part of each run of `cur` that is not covered by `other`.
void PlotDifference(Bitmap& dst, int y, const Runs& cur, const Runs& other, std::uint32_t pixel) {
  for (int i = 0; i < cur.n; ++i) {
    long long lo = cur.r[i].lo;
    const long long hi = cur.r[i].hi;
    // `other` runs are sorted and disjoint.
    for (int j = 0; j < other.n && lo <= hi; ++j) {
      const Run& o = other.r[j];
      if (o.hi < lo) continue;
      if (o.lo > hi) break;
      if (o.lo > lo) PlotRun(dst, y, lo, o.lo - 1, pixel);
      lo = o.hi + 1;
    }
    if (lo <= hi) PlotRun(dst, y, lo, hi, pixel);
  }
}

void PaintShape(Bitmap& dst, const Shape& shape, const ShapePaint& paint) {
  if (dst.Empty()) return;
  const long long y0 = std::max<long long>(shape.Top(), 0);
  const long long y1 = std::min<long long>(shape.Bottom(), dst.height);
  if (y0 >= y1) return;
  const std::uint32_t penPixel = PixelOf(paint.pen);
  const std::uint32_t brushPixel = PixelOf(paint.brush);
  // With the rim in the brush's colour the shape is one flat area.
  const bool rimOnly = paint.brushClear;
  const bool flat = !paint.brushClear && paint.pen == paint.brush;

  if (flat) {
    for (long long y = y0; y < y1; ++y) {
      const Runs cur = shape.Row(y);
      for (int i = 0; i < cur.n; ++i)
        PlotRun(dst, static_cast<int>(y), cur.r[i].lo, cur.r[i].hi, penPixel);
    }
    return;
  }
  Runs above = shape.Row(y0 - 1);
  Runs cur = shape.Row(y0);
  for (long long y = y0; y < y1; ++y) {
    const Runs below = shape.Row(y + 1);
    const int row = static_cast<int>(y);
    {
      if (!rimOnly)
        for (int i = 0; i < cur.n; ++i) PlotRun(dst, row, cur.r[i].lo, cur.r[i].hi, brushPixel);
      // The rim: the ends of every run, and what the rows above and below do not cover.
      for (int i = 0; i < cur.n; ++i) {
        PlotRun(dst, row, cur.r[i].lo, cur.r[i].lo, penPixel);
        PlotRun(dst, row, cur.r[i].hi, cur.r[i].hi, penPixel);
      }
      PlotDifference(dst, row, cur, above, penPixel);
      PlotDifference(dst, row, cur, below, penPixel);
    }
    above = cur;
    cur = below;
  }
}

// Clips the segment to the rectangle [x0, x1] x [y0, y1] (Liang-Barsky); false when outside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1,
                 double y1) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const double nax = ax + t0 * dx, nay = ay + t0 * dy;
  bx = ax + t1 * dx;
  by = ay + t1 * dy;
  ax = nax;
  ay = nay;
  return true;
}

void ThinLine(Bitmap& dst, long long x0, long long y0, long long x1, long long y1,
              std::uint32_t pixel) {
  bool plotEnd = false;
  const long long limit = 4LL * (dst.width + dst.height) + 16;
  if (std::llabs(x1 - x0) > limit || std::llabs(y1 - y0) > limit) {
    // A line far longer than the picture: walk only the part near it.
    double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
    double bx = static_cast<double>(x1), by = static_cast<double>(y1);
    if (!ClipSegment(ax, ay, bx, by, -2, -2, dst.width + 1.0, dst.height + 1.0)) return;
    const long long nx1 = std::llround(bx), ny1 = std::llround(by);
    plotEnd = nx1 != x1 || ny1 != y1;
    x0 = std::llround(ax), y0 = std::llround(ay), x1 = nx1, y1 = ny1;
  }
  const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  long long x = x0, y = y0;
  auto plot = [&](long long px, long long py) {
    if (px >= 0 && py >= 0 && px < dst.width && py < dst.height)
      dst.Row(static_cast<int>(py))[px] = pixel;
  };
  while (x != x1 || y != y1) {
    plot(x, y);
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (plotEnd) plot(x, y);
}

void WideLine(Bitmap& dst, long long x0, long long y0, long long x1, long long y1, int width,
              std::uint32_t pixel) {
  const double r = width / 2.0;
  const double r2 = r * r;
  const long long left = std::max<long long>(Floor(std::min(x0, x1) - r - 1), 0);
  const long long right = std::min<long long>(Ceil(std::max(x0, x1) + r + 1), dst.width - 1LL);
  const long long top = std::max<long long>(Floor(std::min(y0, y1) - r - 1), 0);
  const long long bottom = std::min<long long>(Ceil(std::max(y0, y1) + r + 1), dst.height - 1LL);
  if (left > right || top > bottom) return;
  const double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
  const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
  const double len2 = dx * dx + dy * dy;
  const double inverseLen2 = len2 > 0 ? 1 / len2 : 0;
  for (long long y = top; y <= bottom; ++y) {
    std::uint32_t* row = dst.Row(static_cast<int>(y));
    const double qy = y + 0.5 - ay;
    for (long long x = left; x <= right; ++x) {
      const double qx = x + 0.5 - ax;
      double t = (qx * dx + qy * dy) * inverseLen2;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = qx - t * dx, ey = qy - t * dy;
      const double d2 = ex * ex + ey * ey;
      // A centre exactly on the edge belongs to the pixel when the edge is at its right or
      // bottom (the pen covers left <= x < right, like a filled shape).
      if (d2 < r2 - kEps || (d2 <= r2 + kEps && (ex < 0 || (ex == 0 && ey < 0)))) row[x] = pixel;
    }
  }
}

}  // namespace

void Ellipse(Bitmap& dst, int left, int top, int right, int bottom, const ShapePaint& paint) {
  PaintShape(dst, Shape(left, top, right, bottom), paint);
}

void Pie(Bitmap& dst, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2,
         const ShapePaint& paint) {
  Shape shape(left, top, right, bottom);
  shape.SetSector(x1, y1, x2, y2);
  PaintShape(dst, shape, paint);
}

void Line(Bitmap& dst, int x0, int y0, int x1, int y1, Colour colour, int width) {
  if (dst.Empty()) return;
  const std::uint32_t pixel = PixelOf(colour);
  if (width <= 1) ThinLine(dst, x0, y0, x1, y1, pixel);
  else WideLine(dst, x0, y0, x1, y1, width, pixel);
}

void Draw(Bitmap& dst, int x, int y, const Bitmap& picture, bool transparent) {
  if (dst.Empty() || picture.Empty()) return;
  const long long cx0 = std::max<long long>(x, 0);
  const long long cy0 = std::max<long long>(y, 0);
  const long long cx1 = std::min<long long>(static_cast<long long>(x) + picture.width, dst.width);
  const long long cy1 = std::min<long long>(static_cast<long long>(y) + picture.height, dst.height);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const std::uint32_t key = picture.Row(picture.height - 1)[0] & 0x00FFFFFFu;
  for (long long dy = cy0; dy < cy1; ++dy) {
    const std::uint32_t* in = picture.Row(static_cast<int>(dy - y)) + (cx0 - x);
    std::uint32_t* out = dst.Row(static_cast<int>(dy)) + cx0;
    const long long n = cx1 - cx0;
    if (picture.hasAlpha) {
      for (long long i = 0; i < n; ++i) {
        const std::uint32_t s = in[i];
        const std::uint32_t a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
          out[i] = s;
          continue;
        }
        const std::uint32_t d = out[i];
        auto mix = [a](std::uint32_t sc, std::uint32_t dc) {
          return (sc * a + dc * (255 - a) + 127) / 255;
        };
        const std::uint32_t r = mix((s >> 16) & 0xFF, (d >> 16) & 0xFF);
        const std::uint32_t g = mix((s >> 8) & 0xFF, (d >> 8) & 0xFF);
        const std::uint32_t b = mix(s & 0xFF, d & 0xFF);
        out[i] = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
    } else if (transparent) {
      for (long long i = 0; i < n; ++i)
        if ((in[i] & 0x00FFFFFFu) != key) out[i] = in[i] | 0xFF000000u;
    } else {
      for (long long i = 0; i < n; ++i) out[i] = in[i] | 0xFF000000u;
    }
  }
}

}  // namespace pumo::raster
