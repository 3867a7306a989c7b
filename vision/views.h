#pragma once
// The two debug views of the analysis, drawn from the maps they are given.
#include <vector>

#include "base/bitmap.h"

namespace pumo {

// diffMap (width x height values) as grey, scaled by trunc(64 / meanE * 256) / 256 so that its
// mean shows as grey 64, each level clamped to 0..255. Leaves `out` untouched unless it is
// width x height and the map holds width * height values.
void RenderDiffView(const std::vector<int>& diffMap, int width, int height, double meanE,
                    Bitmap& out);
// envMap as grey as it is, each value clamped to 0..255; the same size rule as above.
void RenderEnvView(const std::vector<int>& envMap, int width, int height, Bitmap& out);

}  // namespace pumo
