#pragma once
// The sound view of the debug panel: the spectrum history in grey (upper half, the newest step
// the leftmost column, band 0 at the top), each learnt voice pattern as a column of eight greys
// (lower half) with a red bar at its left edge as high as half its match. Grey of a value v:
// trunc(sqrt(v) * 256) clamped to 0..255.
#include <array>

#include "base/canvas.h"
#include "sound/voice.h"

namespace pumo {

// Draws on `canvas`, which paints a width x height picture (320 x 80 on the panel); all
// divisions are integer divisions. A match m draws red from y = trunc(H (1 - m) + H m 0.5) down
// to H; m <= 0 draws nothing.
void DrawSoundView(Canvas& canvas, int width, int height,
                   const std::array<float, SpectrumHistory::kValues>& history,
                   const float (&patterns)[8][8], const float (&matches)[8]);

}  // namespace pumo
