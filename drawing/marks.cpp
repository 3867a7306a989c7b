// The signs around the figure: the mood (anger mark, tears, gloom lines or a note), the flies
// and the smell wisps. One call draws them and moves them by one frame. Their positions and
// speeds are 32-bit floats; every formula widens them to double first and rounds only what it
// stores, so a drop's edge or a fly's speed does not depend on an intermediate rounding.
#include "drawing/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/canvas.h"
#include "base/stored_float.h"
#include "pet/pumo.h"

namespace pumo {

void DrawMarks(TPumo& pet, Canvas& canvas, int width, int height) {
  const PumoRecord& r = pet.rec;
  MarksState& marks = pet.marks;
  const double s = height * (1.0 / 240);
  auto round = [s](double v) { return RoundNear(v * s); };
  const std::uint32_t t = pet.platform.milliseconds();

  // 1. The place of the mark and of the note moves every two seconds.
  const int slot = static_cast<int>(t / 2000);
  if (slot != marks.angerMarkSlot) {
    marks.angerMarkX = pet.figure.screenX + pet.platform.random(50);
    marks.angerMarkY = pet.figure.screenY - 25 - pet.platform.random(25);
    marks.angerMarkSlot = slot;
  }

  // 2. The mood.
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
      case 0: {  // tears: drops fly off to both sides in parabolas, growing as they fall
        canvas.SetPen(clAqua, 1);
        canvas.SetBrush(clAqua);
        for (int k = 0; k < 10; ++k) {
          Tear& d = marks.tears[k];
          Add(d.x, d.vx);
          Add(d.vy, 1);
          Add(d.y, d.vy);
          Add(d.size, 0.1);
          if (d.y > 240) {
            Set(d.y, pet.figure.screenY - pet.platform.random(40));
            Set(d.vy, -8 - 0.05 * pet.platform.random(100));
            Set(d.vx, 2 + 0.04 * pet.platform.random(101));
            if (k < 5) {
              Set(d.vx, -d.vx);
              Set(d.x, pet.figure.screenX - pet.platform.random(40));
            } else {
              Set(d.x, pet.figure.screenX + pet.platform.random(40));
            }
            d.size = 1;
          }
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

  // 3. Flies, each steered toward +-20 units per frame so it overshoots its aim and swings
  // around it. The count is held to the table, whatever a damaged record says.
  const int flyCount = std::clamp(r.flyCount, 0, static_cast<int>(std::size(marks.flies)));
  if (flyCount > 0) canvas.SetPen(clBlack, 2);
  for (int k = 0; k < flyCount; ++k) {
    Fly& fly = marks.flies[k];
    if (pet.platform.random(20) == 0) {
      Set(fly.targetX, pet.figure.screenX - 50 + pet.platform.random(100));
      Set(fly.targetY, pet.figure.screenY - 75 + pet.platform.random(100));
    }
    const double vx = fly.vx, vy = fly.vy;
    if (fly.x < fly.targetX) Add(fly.vx, (20 - vx) * 0.05);
    else Add(fly.vx, -(vx + 20) * 0.05);
    if (fly.y < fly.targetY) Add(fly.vy, (20 - vy) * 0.05);
    else Add(fly.vy, -(vy + 20) * 0.05);
    Add(fly.x, fly.vx);
    Add(fly.y, fly.vy);
    const int x = round(fly.x), y = round(fly.y);
    canvas.MoveTo(x, y);
    canvas.LineTo(x + 1, y);
  }

  // 4. Smell wisps: wavy lines that grow upward from near the pet, then shrink from below
  // while drifting up. At most the five of the table, whatever a damaged record says.
  const int wisps =
      std::clamp(RoundNear(r.smell * 7.0) - 2, 0, static_cast<int>(std::size(marks.smellWisps)));
  if (wisps > 0) canvas.SetPen(clBlack, 1);
  for (int k = 0; k < wisps; ++k) {
    SmellWisp& wisp = marks.smellWisps[k];
    if (wisp.start > wisp.length) {
      Set(wisp.x, pet.figure.screenX - 25 + pet.platform.random(50));
      Set(wisp.y, pet.figure.screenY - 50 + pet.platform.random(50));
      Set(wisp.phase, 2 * kPi * pet.platform.random(100) * 0.01);
      wisp.start = 0;
      wisp.end = 1;
      wisp.length = 30 + pet.platform.random(40);
    }
    for (int j = wisp.start; j <= wisp.end; ++j) {
      const int x = round(wisp.x + 6 * std::cos(0.2 * j + wisp.phase));
      const int y = round(static_cast<double>(wisp.y) - j);
      if (j == wisp.start) canvas.MoveTo(x, y);
      else canvas.LineTo(x, y);
    }
    Add(wisp.y, -0.5);
    Add(wisp.phase, 0.1);
    if (wisp.end < wisp.length) wisp.end += 1;
    else wisp.start += 1;
  }
}

}  // namespace pumo
