// The overlay of each tick, painted from the state it is given; a new one over the same
// buffer every tick, so a steady tick allocates nothing here.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/overlay.h"

#include "base/datetime.h"
#include "drawing/figure.h"
#include "drawing/marks.h"

namespace pumo {

namespace {

// "2010年05月03日 14時05分09秒" in Japanese; each part zero-padded, put where the language's
// template has it.
std::string ClockText(double now, const Platform& platform) {
  const DateTimeParts t = DecodeDateTime(now);
  char parts[6][12];
  const int values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i)
    std::snprintf(parts[i], sizeof parts[i], i == 0 ? "%04d" : "%02d", values[i]);
  const Translate& lookUp = platform.translate;
  return FillTemplate(lookUp("Clock", PUMO_TRANSLATABLE("Clock", "%1年%2月%3日 %4時%5分%6秒")),
                      {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
}

}  // namespace

bool HeldFoodReachesPet(const PetBody& body, const Hand& hand, int viewHeight) {
  if (!hand.heldFood) return false;
  const double s = viewHeight * (1.0 / 240);
  const double dx = TruncInt(body.x * 320 - hand.x / s);
  const double dy = TruncInt(body.y * 240 - hand.y / s + 10);
  return std::sqrt(dx * dx + dy * dy) < 20;
}

void ComposeOverlay(Bitmap& picture, const Pet& pet, const OverlayScene& scene,
                    const Platform& platform) {
  const Bitmap& displayBitmap = *scene.camera;
  const double petX = scene.body->x, petY = scene.body->y;
  const std::optional<int> heldFood = scene.hand->heldFood;
  const int handX = scene.hand->x, handY = scene.hand->y;
  const auto& foodPictures = scene.pictures->foods;
  const Bitmap& handPicture = scene.pictures->hand;
  // 1. A copy of the camera picture, into the buffer the picture already has.
  picture.hasAlpha = false;
  picture.SetSize(displayBitmap.width, displayBitmap.height);
  std::copy(displayBitmap.pixels.begin(), displayBitmap.pixels.end(), picture.pixels.begin());
  const int W = picture.width, H = picture.height;
  const double s = H * (1.0 / 240);  // view pixels to a working-image unit

  const std::unique_ptr<Canvas> owned = platform.canvasFor(picture);
  Canvas& canvas = *owned;

  // 2. The pet, or in stealth mode a plain marker 24 pixels above its foot.
  if (scene.stealth) {
    canvas.SetBrush(clWhite);
    canvas.SetPen(clBlack, 1);
    canvas.Ellipse(TruncInt(W * petX - 32), TruncInt(H * petY - 56), TruncInt(W * petX + 32),
                   TruncInt(H * petY + 8));
  } else {
    DrawFigure(pet, canvas, H);
    DrawMarks(pet, canvas, W, H);
  }

  // 3. The food in the hand, until it reaches the pet.
  if (heldFood) {
    if (!HeldFoodReachesPet(*scene.body, *scene.hand, H) && *heldFood >= 0 &&
        *heldFood < static_cast<int>(foodPictures.size())) {
      canvas.Draw(handX - 24, handY - 24, foodPictures[static_cast<std::size_t>(*heldFood)], false);
    }
  } else if (scene.noCamera) {
    // Without a camera the mouse stands in for the hand.
    canvas.Draw(handX - handPicture.width / 2, handY - handPicture.height / 2, handPicture, true);
  }

  // 4. The clock, white with a one-pixel shadow to the lower right, sized with the view.
  if (scene.showClock) {
    const std::string text = ClockText(platform.now(), platform);
    FontSpec font;
    font.sizePt = TruncInt(11 * s);
    font.bold = true;
    font.colour = clBlack;
    canvas.SetFont(font);
    canvas.SetBrushStyle(BrushStyle::Clear);
    const int x = W - canvas.TextWidth(text + "  ");
    const int y = TruncInt(H - 1.5 * canvas.TextHeight(" "));
    canvas.TextOut(x, y, text);
    font.colour = clWhite;
    canvas.SetFont(font);
    canvas.TextOut(x - 1, y - 1, text);
  }
}

}  // namespace pumo
