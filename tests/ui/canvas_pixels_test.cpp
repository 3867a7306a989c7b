// Pixel rules of the canvas the game draws through, on small pictures.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ui/qpainter_canvas.h"

namespace pumo {
namespace {

constexpr Colour kBackground = 0x123456;
constexpr Colour kPen = 0x0000FF;    // red
constexpr Colour kBrush = 0x00FF00;  // green

Bitmap Picture(int w, int h) {
  Bitmap b(w, h);
  b.Fill(kBackground);
  return b;
}

// The picture as rows of characters, for readable failures: '.' background, 'p' pen,
// 'b' brush, '?' anything else.
std::string Art(const Bitmap& b) {
  std::string s;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const Colour c = b.PixelColour(x, y);
      s += c == kBackground ? '.' : c == kPen ? 'p' : c == kBrush ? 'b' : '?';
    }
    s += '\n';
  }
  return s;
}

// Bounding box of the pixels that differ from the background: {left, top, right, bottom},
// right and bottom inclusive.
std::array<int, 4> Extent(const Bitmap& b) {
  std::array<int, 4> e{INT_MAX, INT_MAX, -1, -1};
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.PixelColour(x, y) != kBackground) {
        e[0] = std::min(e[0], x);
        e[1] = std::min(e[1], y);
        e[2] = std::max(e[2], x);
        e[3] = std::max(e[3], y);
      }
  return e;
}

TEST(CanvasPixels, ColoursArePackedRedInTheLowByte) {
  Bitmap b = Picture(2, 1);
  {
    QPainterCanvas c(b);
    c.SetBrush(0x0000FF);
    c.FillRect(0, 0, 1, 1);
    c.SetBrush(0xFF0000);
    c.FillRect(1, 0, 2, 1);
  }
  EXPECT_EQ(b.Row(0)[0], 0xFFFF0000u);  // red
  EXPECT_EQ(b.Row(0)[1], 0xFF0000FFu);  // blue
  EXPECT_EQ(b.PixelColour(0, 0), 0x0000FFu);
}

TEST(CanvasPixels, FillRectIsHalfOpen) {
  Bitmap b = Picture(10, 10);
  {
    QPainterCanvas c(b);
    c.SetBrush(kBrush);
    c.FillRect(2, 3, 5, 7);
  }
  EXPECT_EQ(Extent(b), (std::array<int, 4>{2, 3, 4, 6})) << Art(b);
  // An empty or inverted rectangle fills nothing.
  Bitmap e = Picture(10, 10);
  {
    QPainterCanvas c(e);
    c.SetBrush(kBrush);
    c.FillRect(5, 5, 5, 9);
    c.FillRect(6, 6, 4, 4);
  }
  EXPECT_EQ(Extent(e)[2], -1) << Art(e);
}

TEST(CanvasPixels, EllipseExcludesRightAndBottomEdges) {
  for (const auto& box : {std::array<int, 4>{1, 1, 9, 7}, std::array<int, 4>{2, 0, 13, 11},
                          std::array<int, 4>{0, 3, 20, 13}}) {
    Bitmap b = Picture(24, 16);
    {
      QPainterCanvas c(b);
      c.SetPen(kPen);
      c.SetBrush(kBrush);
      c.Ellipse(box[0], box[1], box[2], box[3]);
    }
    SCOPED_TRACE(Art(b));
    EXPECT_EQ(Extent(b), (std::array<int, 4>{box[0], box[1], box[2] - 1, box[3] - 1}));
    const int cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    EXPECT_EQ(b.PixelColour(cx, cy), kBrush);    // filled with the brush
    EXPECT_EQ(b.PixelColour(box[0], cy), kPen);  // outlined with the pen
    EXPECT_EQ(b.PixelColour(box[2] - 1, cy), kPen);
    EXPECT_EQ(b.PixelColour(cx, box[1]), kPen);
    EXPECT_EQ(b.PixelColour(cx, box[3] - 1), kPen);
    EXPECT_EQ(b.PixelColour(box[0], box[1]), kBackground);  // round, not square
  }
}

TEST(CanvasPixels, EllipseWithAClearBrushIsOnlyItsOutline) {
  Bitmap b = Picture(12, 12);
  {
    QPainterCanvas c(b);
    c.SetPen(kPen);
    c.SetBrush(kBrush, BrushStyle::Clear);
    c.Ellipse(1, 1, 11, 11);
  }
  EXPECT_EQ(b.PixelColour(6, 6), kBackground) << Art(b);
  EXPECT_EQ(b.PixelColour(1, 6), kPen);
  // The outline is one closed ring: every row it crosses has exactly two ends in the middle.
  EXPECT_EQ(b.PixelColour(2, 6), kBackground);
}

TEST(CanvasPixels, PieRunsCounterClockwiseFromStartRayToEndRay) {
  // Box 0..19 square, centre (10, 10). Start ray to the right, end ray upward.
  auto pie = [](int x1, int y1, int x2, int y2) {
    Bitmap b = Picture(24, 24);
    QPainterCanvas c(b);
    c.SetPen(kBrush);
    c.SetBrush(kBrush);
    c.Pie(0, 0, 20, 20, x1, y1, x2, y2);
    return b;
  };
  const Bitmap quarter = pie(30, 10, 10, -30);
  SCOPED_TRACE(Art(quarter));
  EXPECT_EQ(quarter.PixelColour(15, 4), kBrush);        // upper right
  EXPECT_EQ(quarter.PixelColour(4, 4), kBackground);    // upper left
  EXPECT_EQ(quarter.PixelColour(4, 15), kBackground);   // lower left
  EXPECT_EQ(quarter.PixelColour(15, 15), kBackground);  // lower right
  EXPECT_EQ(Extent(quarter), (std::array<int, 4>{10, 0, 19, 10}));

  // The other way round: three quarters.
  const Bitmap three = pie(10, -30, 30, 10);
  SCOPED_TRACE(Art(three));
  EXPECT_EQ(three.PixelColour(15, 4), kBackground);
  EXPECT_EQ(three.PixelColour(4, 4), kBrush);
  EXPECT_EQ(three.PixelColour(4, 15), kBrush);
  EXPECT_EQ(three.PixelColour(15, 15), kBrush);

  // The points only give directions: far away or close to the centre, the same pie.
  const Bitmap nearPoints = pie(11, 10, 10, 9);
  EXPECT_EQ(Art(nearPoints), Art(quarter));

  // Start equal to end: the whole ellipse.
  Bitmap whole = Picture(24, 24);
  {
    QPainterCanvas c(whole);
    c.SetPen(kBrush);
    c.SetBrush(kBrush);
    c.Ellipse(0, 0, 20, 20);
  }
  EXPECT_EQ(Art(pie(3, 25, 3, 25)), Art(whole));
}

TEST(CanvasPixels, PieFollowsTheRaysOnAFlatEllipse) {
  // Centre (20, 5) of a 40 x 10 box; the start ray points at the top-right corner, 14 degrees
  // above the horizontal; the end ray points left.
  Bitmap b = Picture(40, 10);
  {
    QPainterCanvas c(b);
    c.SetPen(kBrush);
    c.SetBrush(kBrush);
    c.Pie(0, 0, 40, 10, 40, 0, 0, 5);
  }
  SCOPED_TRACE(Art(b));
  EXPECT_EQ(b.PixelColour(30, 1), kBrush);       // 18 degrees: inside the sector
  EXPECT_EQ(b.PixelColour(36, 2), kBackground);  // 9 degrees: below the start ray
  EXPECT_EQ(b.PixelColour(20, 8), kBackground);  // below the centre
}

TEST(CanvasPixels, TwoPiesSplitAtTheSameRaysMakeTheWholeEllipse) {
  // As the figure draws a disc: a lit upper sector and a dark lower one, split at two rays.
  const int box[4] = {3, 2, 23, 21};
  Bitmap ellipse = Picture(26, 24);
  {
    QPainterCanvas c(ellipse);
    c.SetPen(kBrush);
    c.SetBrush(kBrush);
    c.Ellipse(box[0], box[1], box[2], box[3]);
  }
  Bitmap pies = Picture(26, 24);
  {
    QPainterCanvas c(pies);
    c.SetPen(kBrush);
    c.SetBrush(kBrush);
    c.Pie(box[0], box[1], box[2], box[3], 25, 0, -5, 12);
    c.SetPen(kPen);
    c.SetBrush(kPen);
    c.Pie(box[0], box[1], box[2], box[3], -5, 12, 25, 0);
  }
  SCOPED_TRACE(Art(pies));
  int lit = 0, dark = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 26; ++x) {
      const bool inside = ellipse.PixelColour(x, y) != kBackground;
      EXPECT_EQ(pies.PixelColour(x, y) != kBackground, inside) << x << "," << y;
      lit += pies.PixelColour(x, y) == kBrush;
      dark += pies.PixelColour(x, y) == kPen;
    }
  EXPECT_GT(lit, 100);
  EXPECT_GT(dark, 100);
  EXPECT_EQ(pies.PixelColour(13, 3), kBrush);  // top
  EXPECT_EQ(pies.PixelColour(13, 19), kPen);   // bottom
}

TEST(CanvasPixels, ComplementaryPiesCoverTheirEllipseForAnyBoxAndRays) {
  // Boxes of every shape and rays in every direction, points near and far: the pie and its
  // complement together are exactly the ellipse.
  unsigned seed = 1;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 3000; ++round) {
    const int l = next(10), t = next(10);
    // Every third box is a sliver, tall or wide.
    const int kind = round % 3;
    const int r = l + 1 + (kind == 1 ? next(3) : next(45));
    const int b = t + 1 + (kind == 2 ? next(3) : next(45));
    const int x1 = next(80) - 15, y1 = next(80) - 15, x2 = next(80) - 15, y2 = next(80) - 15;
    Bitmap ellipse = Picture(60, 60), pies = Picture(60, 60);
    {
      QPainterCanvas c(ellipse);
      c.SetPen(kBrush);
      c.SetBrush(kBrush);
      c.Ellipse(l, t, r, b);
      QPainterCanvas p(pies);
      p.SetPen(kBrush);
      p.SetBrush(kBrush);
      p.Pie(l, t, r, b, x1, y1, x2, y2);
      p.SetPen(kPen);
      p.SetBrush(kPen);
      p.Pie(l, t, r, b, x2, y2, x1, y1);
    }
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(pies.PixelColour(x, y) != kBackground, ellipse.PixelColour(x, y) != kBackground)
            << "box " << l << "," << t << "-" << r << "," << b << " rays " << x1 << "," << y1 << " "
            << x2 << "," << y2 << " at " << x << "," << y << "\n"
            << Art(pies);
  }
}

TEST(CanvasPixels, PieIsOutlinedAlongItsArcAndBothRadii) {
  Bitmap b = Picture(24, 24);
  {
    QPainterCanvas c(b);
    c.SetPen(kPen);
    c.SetBrush(kBrush);
    c.Pie(0, 0, 20, 20, 30, 10, 10, -30);  // upper right quarter
  }
  SCOPED_TRACE(Art(b));
  EXPECT_EQ(b.PixelColour(15, 10), kPen);   // along the horizontal radius
  EXPECT_EQ(b.PixelColour(10, 4), kPen);    // along the vertical radius
  EXPECT_EQ(b.PixelColour(19, 9), kPen);    // on the arc
  EXPECT_EQ(b.PixelColour(14, 6), kBrush);  // inside
}

TEST(CanvasPixels, LineToLeavesOutTheEndPixelAndMovesThePen) {
  Bitmap b = Picture(10, 10);
  {
    QPainterCanvas c(b);
    c.SetPen(kPen, 1);
    c.MoveTo(1, 1);
    c.LineTo(6, 1);
    c.LineTo(6, 5);  // continues from the end of the last line
    c.MoveTo(0, 9);
    c.LineTo(3, 6);
  }
  SCOPED_TRACE(Art(b));
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(b.PixelColour(x, 1), kPen) << x;
  EXPECT_EQ(b.PixelColour(6, 1), kPen);  // drawn by the second line, which starts there
  for (int y = 2; y <= 4; ++y) EXPECT_EQ(b.PixelColour(6, y), kPen) << y;
  EXPECT_EQ(b.PixelColour(6, 5), kBackground);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.PixelColour(k, 9 - k), kPen) << k;
  EXPECT_EQ(b.PixelColour(3, 6), kBackground);
  // A line to where the pen stands draws nothing.
  Bitmap e = Picture(4, 4);
  {
    QPainterCanvas c(e);
    c.MoveTo(2, 2);
    c.LineTo(2, 2);
  }
  EXPECT_EQ(Extent(e)[2], -1);
}

TEST(CanvasPixels, WidePenHasRoundEnds) {
  Bitmap b = Picture(24, 20);
  {
    QPainterCanvas c(b);
    c.SetPen(kPen, 5);
    c.MoveTo(5, 10);
    c.LineTo(15, 10);
  }
  SCOPED_TRACE(Art(b));
  // Five rows thick along its length.
  int rows = 0;
  for (int y = 0; y < 20; ++y) rows += b.PixelColour(10, y) == kPen;
  EXPECT_EQ(rows, 5);
  // The ends reach past both points (the end point is not left out)...
  EXPECT_EQ(b.PixelColour(16, 10), kPen);
  EXPECT_EQ(b.PixelColour(3, 10), kPen);
  // ...and are round: the corners of a square end stay empty.
  EXPECT_EQ(b.PixelColour(17, 7), kBackground);
  EXPECT_EQ(b.PixelColour(2, 7), kBackground);
  EXPECT_EQ(b.PixelColour(10, 7), kPen);

  // A two-pixel pen makes a dot of a line one pixel long.
  Bitmap d = Picture(8, 8);
  {
    QPainterCanvas c(d);
    c.SetPen(kPen, 2);
    c.MoveTo(3, 4);
    c.LineTo(4, 4);
  }
  const auto e = Extent(d);
  EXPECT_GE(e[2] - e[0] + 1, 2) << Art(d);
  EXPECT_LE(e[2] - e[0] + 1, 4) << Art(d);
  EXPECT_EQ(e[3] - e[1] + 1, 2) << Art(d);
}

TEST(CanvasPixels, ShapesFarOutsideThePictureAreClippedQuickly) {
  Bitmap b = Picture(16, 16);
  QPainterCanvas c(b);
  c.SetPen(kPen, 1);
  c.SetBrush(kBrush);
  c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  c.Pie(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 0, INT_MIN);
  c.MoveTo(INT_MIN, INT_MIN);
  c.LineTo(INT_MAX, INT_MAX);
  c.SetPen(kPen, 3);
  c.LineTo(INT_MIN, 0);
  c.Draw(INT_MAX, INT_MAX, b, false);
  c.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(b.PixelColour(8, 8), kBrush);
}

TEST(CanvasPixels, TextOutPutsTheTopLeftOfTheCellAndAClearBrushKeepsTheBackground) {
  Bitmap b = Picture(120, 40);
  int w = 0, h = 0;
  {
    QPainterCanvas c(b);
    FontSpec f;
    f.sizePt = 11;
    f.colour = kPen;
    c.SetFont(f);
    w = c.TextWidth("AB");
    h = c.TextHeight("AB");
    c.SetBrush(kBrush);
    c.TextOut(10, 5, "AB");
  }
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // An opaque brush fills the text cell, whose top-left is the given point.
  EXPECT_EQ(b.PixelColour(10, 5), kBrush);
  EXPECT_EQ(b.PixelColour(10 + w - 1, 5), kBrush);
  EXPECT_EQ(b.PixelColour(10, 5 + h - 1), kBrush);
  EXPECT_EQ(b.PixelColour(10 + w, 5), kBackground);
  EXPECT_EQ(b.PixelColour(10, 5 + h), kBackground);
  EXPECT_EQ(b.PixelColour(10, 4), kBackground);

  Bitmap clear = Picture(120, 40);
  {
    QPainterCanvas c(clear);
    FontSpec f;
    f.sizePt = 11;
    f.colour = kPen;
    c.SetFont(f);
    c.SetBrushStyle(BrushStyle::Clear);
    c.TextOut(10, 5, "AB");
  }
  const auto e = Extent(clear);
  ASSERT_GE(e[2], 0) << "no ink";
  // Ink lies inside the cell (a glyph's soft edge may spill one pixel to the left) and the
  // cell's corner keeps the background.
  EXPECT_GE(e[0], 9);
  EXPECT_GE(e[1], 5);
  EXPECT_LE(e[2], 10 + w);
  EXPECT_LE(e[3], 5 + h);
  EXPECT_EQ(clear.PixelColour(10, 5), kBackground);
  // Capital letters start within the upper half of the cell.
  EXPECT_LT(e[1], 5 + h / 2);
}

TEST(CanvasPixels, TextIsMeasuredInTheCurrentFont) {
  Bitmap b = Picture(4, 4);
  QPainterCanvas c(b);
  const std::string text = "2010年05月03日";
  FontSpec f;
  f.sizePt = 11;
  c.SetFont(f);
  const int w11 = c.TextWidth(text), h11 = c.TextHeight(" ");
  f.sizePt = 22;
  c.SetFont(f);
  const int w22 = c.TextWidth(text), h22 = c.TextHeight(" ");
  f.sizePt = 33;
  f.bold = true;
  c.SetFont(f);
  const int w33 = c.TextWidth(text), h33 = c.TextHeight(" ");
  // Hinting makes the sizes not quite proportional.
  EXPECT_NEAR(w22, 2 * w11, 2 * w11 / 20);
  EXPECT_NEAR(h22, 2 * h11, 3);
  EXPECT_GT(w33, w22);
  EXPECT_NEAR(h33, 3 * h11, 4);
  // 11 points at 96 dpi: an em of about 15 pixels.
  EXPECT_GE(h11, 15);
  EXPECT_LE(h11, 24);
  EXPECT_GT(c.TextWidth("  "), 0);  // spaces count
}

TEST(CanvasPixels, DrawLeavesOutTheTransparentColourOrTheMask) {
  Bitmap pic(3, 2);
  pic.SetPixelColour(0, 0, kPen);
  pic.SetPixelColour(1, 0, clWhite);
  pic.SetPixelColour(2, 0, kBrush);
  pic.SetPixelColour(0, 1, clWhite);  // bottom-left: the transparent colour
  pic.SetPixelColour(1, 1, kPen);
  pic.SetPixelColour(2, 1, clWhite);

  Bitmap keyed = Picture(6, 4);
  Bitmap opaque = Picture(6, 4);
  {
    QPainterCanvas c(keyed);
    c.Draw(2, 1, pic, true);
    QPainterCanvas o(opaque);
    o.Draw(2, 1, pic, false);
  }
  EXPECT_EQ(Art(keyed), "......\n..p.b.\n...p..\n......\n");
  EXPECT_EQ(opaque.PixelColour(3, 1), clWhite);
  EXPECT_EQ(opaque.PixelColour(2, 2), clWhite);

  // A picture with a mask in its alpha channel.
  Bitmap masked(2, 1);
  masked.hasAlpha = true;
  masked.Row(0)[0] = 0x00FF0000u;  // left out, whatever its colour
  masked.Row(0)[1] = 0xFF00FF00u;  // green, opaque
  Bitmap m = Picture(3, 1);
  {
    QPainterCanvas c(m);
    c.Draw(0, 0, masked, false);
  }
  EXPECT_EQ(Art(m), ".b.\n");
}

TEST(CanvasPixels, StretchDrawWithLeftRightOfRightMirrors) {
  Bitmap pic(3, 1);
  pic.SetPixelColour(0, 0, kPen);
  pic.SetPixelColour(1, 0, kBrush);
  pic.SetPixelColour(2, 0, kBrush);
  Bitmap b = Picture(5, 1);
  {
    QPainterCanvas c(b);
    c.StretchDraw(3, 0, 0, 1, pic);  // covers columns 1..3, mirrored
  }
  EXPECT_EQ(Art(b), ".bbp.\n");
}

TEST(CanvasPixels, TextAndShapesShareThePicture) {
  // Text painted after shapes keeps them, and shapes after text keep it.
  Bitmap b = Picture(60, 30);
  {
    QPainterCanvas c(b);
    c.SetBrush(kBrush);
    c.FillRect(0, 0, 5, 5);
    FontSpec f;
    f.colour = kPen;
    c.SetFont(f);
    c.SetBrushStyle(BrushStyle::Clear);
    c.TextOut(10, 5, "W");
    c.SetBrush(kBrush);
    c.FillRect(50, 20, 55, 25);
  }
  EXPECT_EQ(b.PixelColour(2, 2), kBrush);
  EXPECT_EQ(b.PixelColour(52, 22), kBrush);
  bool ink = false;
  for (int y = 5; y < 30; ++y)
    for (int x = 10; x < 30; ++x) ink |= b.PixelColour(x, y) != kBackground;
  EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace pumo
