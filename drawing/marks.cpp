// The signs around the figure on a canvas: the mood (anger mark, tears, gloom lines or a note),
// the flies and the smell wisps, where the last step put them.
#include "drawing/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/canvas.h"
#include "base/numeric.h"
#include "pet/pet.h"

namespace pumo {

void DrawMarks(const Pet& pet, Canvas& canvas, int width, int height) {
  const PumoRecord& r = pet.rec;
  const MarksState& marks = pet.marks;
  const double s = height * (1.0 / 240);
  auto round = [s](double v) { return RoundNear(v * s); };
  const std::uint32_t t = marks.steppedAt;

  // The mood.
  if (r.anger > 0.5) {
    // Four right angles with their corners toward the centre, throbbing every second. The pen
    // is in display pixels; the corners are truncated, not rounded.
    const int f = t % 1000 < 500 ? RoundNear(r.anger * 15.0) : RoundNear(r.anger * 20.0);
    const int w = f / 4;
    canvas.SetPen(clBlack, w);
    const double mx = marks.angerMarkX, my = marks.angerMarkY;
    auto point = [s](double v) { return TruncInt(v * s); };
    const double strokes[4][6] = {
        {mx - w, my - f, mx - w, my - w, mx - f, my - w},
        {mx + w, my + f, mx + w, my + w, mx + f, my + w},
        {mx - w, my + f, mx - w, my + w, mx - f, my + w},
        {mx + w, my - f, mx + w, my - w, mx + f, my - w},
    };
    for (const auto& k : strokes) {
      canvas.MoveTo(point(k[0]), point(k[1]));
      canvas.LineTo(point(k[2]), point(k[3]));
      canvas.LineTo(point(k[4]), point(k[5]));
    }
  } else {
    switch (TruncInt(r.happiness * 5.0)) {
      case 0: {  // tears
        canvas.SetPen(clAqua, 1);
        canvas.SetBrush(clAqua);
        for (const Tear& d : marks.tears) {
          const double x = d.x, y = d.y, size = d.size;
          canvas.Ellipse(round(x - size), round(y - size), round(x + size), round(y + size));
        }
        break;
      }
      case 1: {  // gloom lines hanging from the top edge, in display pixels
        canvas.SetPen(clBlack, 2);
        for (int j = 0; j < 26; ++j) {
          const int x = width / 36 + (width / 24) * j;
          const double wave = std::sin(2 * kPi * j * marks.angerMarkY / height + marks.angerMarkX);
          canvas.MoveTo(x, 0);
          canvas.LineTo(x, RoundNear(wave * 10) + height / 2);
        }
        break;
      }
      case 4:
      case 5: {  // a note that climbs, bobs and grows for two seconds
        const std::uint32_t phase = t % 2000;
        FontSpec font;
        font.sizePt = RoundNear((r.happiness - 0.2) * 26 + static_cast<double>(phase / 150) * s);
        font.colour = clBlack;
        canvas.SetFont(font);
        canvas.SetBrushStyle(BrushStyle::Clear);
        const int k = static_cast<int>(phase / 100);
        const int swing = RoundNear(std::sin(t * (1.0 / 230)) * 15);
        canvas.TextOut(TruncInt((marks.angerMarkX + k) * s),
                       TruncInt((static_cast<double>(marks.angerMarkY) - k + swing) * s), "♪");
        break;
      }
      default:  // content: no sign
        break;
    }
  }

  // The flies, a short stroke each.
  const int flyCount = std::clamp(r.flyCount, 0, static_cast<int>(std::size(marks.flies)));
  if (flyCount > 0) canvas.SetPen(clBlack, 2);
  for (int k = 0; k < flyCount; ++k) {
    const Fly& fly = marks.flies[k];
    const int x = round(fly.x), y = round(fly.y);
    canvas.MoveTo(x, y);
    canvas.LineTo(x + 1, y);
  }

  // The smell wisps, each a wavy line from its start to its end.
  const int wisps =
      std::clamp(marks.shownWispCount, 0, static_cast<int>(std::size(marks.shownWisps)));
  if (wisps > 0) canvas.SetPen(clBlack, 1);
  for (int k = 0; k < wisps; ++k) {
    const SmellWisp& wisp = marks.shownWisps[k];
    for (int j = wisp.start; j <= wisp.end; ++j) {
      const int x = round(wisp.x + 6 * std::cos(0.2 * j + wisp.phase));
      const int y = round(static_cast<double>(wisp.y) - j);
      if (j == wisp.start) canvas.MoveTo(x, y);
      else canvas.LineTo(x, y);
    }
  }
}

}  // namespace pumo
