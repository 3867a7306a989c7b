// The sound view painted into a 320 x 80 picture: where each value lands, its grey, and the red
// match bars.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sound/sound_view.h"
#include "tests/support/recording_canvas.h"

namespace pumo {
namespace {

constexpr int kW = 320, kH = 80;

// Paints the rectangles it is asked to fill with the brush of the moment, and remembers the calls.
class PaintCanvas : public RecordingCanvas {
 public:
  PaintCanvas() : picture(kW, kH) { picture.Fill(MakeColour(1, 2, 3)); }
  void SetBrush(Colour colour, BrushStyle style = BrushStyle::Solid) override {
    RecordingCanvas::SetBrush(colour, style);
    brush_ = colour;
  }
  void FillRect(int left, int top, int right, int bottom) override {
    RecordingCanvas::FillRect(left, top, right, bottom);
    picture.FillRect(left, top, right, bottom, brush_);
  }
  Bitmap picture;

 private:
  Colour brush_ = clWhite;
};

struct View {
  std::array<float, SpectrumHistory::kValues> history{};
  float patterns[8][8] = {};
  float matches[8] = {};
  PaintCanvas canvas;
  void Draw() { DrawSoundView(canvas, kW, kH, history, patterns, matches); }
};

TEST(SoundView, CoversThePictureWithSixteenStepsAboveEightPatterns) {
  View view;
  view.history[0] = 1.0f;              // newest step, band 0
  view.history[12 * 15 + 11] = 0.25f;  // oldest step, band 11
  view.patterns[0][0] = 1.0f;          // pattern 0, band 0
  view.patterns[7][7] = 0.25f;         // pattern 7, band 7
  view.Draw();
  const Bitmap& p = view.canvas.picture;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_NE(p.PixelColour(x, y), MakeColour(1, 2, 3)) << "left unpainted at " << x << "," << y;
    }
  }
  struct Cell {
    const char* what;
    int left, top, right, bottom;
    Colour colour;
  };
  for (const Cell& c : {Cell{"newest step, band 0", 0, 0, 20, 3, Grey(255)},
                        Cell{"oldest step, band 11", 300, 36, 320, 40, Grey(128)},
                        Cell{"pattern 0, band 0", 0, 40, 40, 45, Grey(255)},
                        Cell{"pattern 7, band 7", 280, 75, 320, 80, Grey(128)}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(p.PixelColour(c.left, c.top), c.colour);
    EXPECT_EQ(p.PixelColour(c.right - 1, c.bottom - 1), c.colour);
    // Its neighbours outside the cell are black.
    if (c.left > 0) {
      EXPECT_EQ(p.PixelColour(c.left - 1, c.top), clBlack);
    }
    if (c.right < kW) {
      EXPECT_EQ(p.PixelColour(c.right, c.top), clBlack);
    }
    if (c.top > 0) {
      EXPECT_EQ(p.PixelColour(c.left, c.top - 1), clBlack);
    }
    if (c.bottom < kH) {
      EXPECT_EQ(p.PixelColour(c.left, c.bottom), clBlack);
    }
  }
}

TEST(SoundView, GreyFollowsTheSquareRootOfTheValue) {
  struct Case {
    float value;
    int grey;
  };
  const Case cases[] = {{0.0f, 0},   {0.0001f, 2}, {0.01f, 25}, {0.25f, 128},
                        {1.0f, 255}, {2.0f, 255},  {-0.5f, 0}};
  View view;
  // One history column per case, in band 5.
  for (int r = 0; r < static_cast<int>(std::size(cases)); ++r)
    view.history[12 * r + 5] = cases[r].value;
  view.Draw();
  for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
    EXPECT_EQ(view.canvas.picture.PixelColour(20 * r + 10, 16), Grey(cases[r].grey))
        << "value " << cases[r].value;
  }
}

TEST(SoundView, MatchBarsRiseFromTheBottomToHalfTheMatch) {
  struct Case {
    float match;
    int top;  // kH: no bar
  };
  const Case cases[8] = {{1.0f, 40},  {0.5f, 60},  {0.25f, 70},  {0.0f, kH},
                         {-0.5f, kH}, {0.75f, 50}, {0.125f, 75}, {1.0f, 40}};
  View view;
  for (int s = 0; s < 8; ++s) {
    view.matches[s] = cases[s].match;
    for (int i = 0; i < 8; ++i) view.patterns[s][i] = 0.25f;  // grey 128 under the bars
  }
  view.Draw();
  const Bitmap& p = view.canvas.picture;
  for (int s = 0; s < 8; ++s) {
    SCOPED_TRACE("match " + std::to_string(cases[s].match));
    const int x = 40 * s;
    for (int y = kH / 2; y < kH; ++y) {
      const Colour expected = y >= cases[s].top ? clRed : Grey(128);
      ASSERT_EQ(p.PixelColour(x, y), expected) << "y " << y;
      ASSERT_EQ(p.PixelColour(x + 3, y), expected) << "y " << y;
      ASSERT_EQ(p.PixelColour(x + 4, y), Grey(128)) << "y " << y;
    }
  }
  // No bar is drawn at all for a match of 0 or less.
  int bars = 0;
  for (const CanvasCall& call : view.canvas.Named("FillRect")) bars += call.brushColour == clRed;
  EXPECT_EQ(bars, 6);
}

}  // namespace
}  // namespace pumo
