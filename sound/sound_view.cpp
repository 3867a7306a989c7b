// The sound view of the debug panel: what the pet hears (the spectrum history) beside what it
// has learnt (its voice patterns and how well each matches now). The values are relative shares
// of a row, mostly small, so the grey follows their square root to make quiet bands visible.
#include "sound/sound_view.h"

#include <cmath>

namespace pumo {

namespace {

Colour GreyOf(float v) {
  // Negative or not-a-number values (which the analysis never stores) draw black.
  if (!(v > 0.0f)) return Grey(0);
  const double g = std::sqrt(static_cast<double>(v)) * 256.0;
  return Grey(g >= 255.0 ? 255 : static_cast<int>(g));
}

}  // namespace

void DrawSoundView(Canvas& canvas, int width, int height,
                   const std::array<float, SpectrumHistory::kValues>& history,
                   const float (&patterns)[8][8], const float (&matches)[8]) {
  const int half = height / 2;
  for (int r = 0; r < SpectrumHistory::kRows; ++r) {
    for (int i = 0; i < SpectrumHistory::kBands; ++i) {
      canvas.SetBrush(GreyOf(history[SpectrumHistory::kBands * r + i]));
      canvas.FillRect(width * r / SpectrumHistory::kRows, half * i / SpectrumHistory::kBands,
                      width * (r + 1) / SpectrumHistory::kRows,
                      half * (i + 1) / SpectrumHistory::kBands);
    }
  }
  for (int s = 0; s < 8; ++s) {
    const int left = width * s / 8, right = width * (s + 1) / 8;
    for (int i = 0; i < 8; ++i) {
      canvas.SetBrush(GreyOf(patterns[s][i]));
      canvas.FillRect(left, half + half * i / 8, right, half + half * (i + 1) / 8);
    }
    const double m = matches[s];
    if (!(m > 0.0)) continue;
    // Half the match, measured up from the bottom edge.
    const int top = static_cast<int>(height * (1.0 - m) + height * m * 0.5);
    canvas.SetBrush(clRed);
    canvas.FillRect(left, top, left + 4, height);
  }
}

}  // namespace pumo
