#include "drawing/about_logo.h"

#include <algorithm>
#include <string>

namespace pumo {

const char* const kAboutLogoFamily = "Tahoma";

namespace {

void SetLogoFont(Canvas& canvas, int sizePt, Colour colour) {
  FontSpec font;
  font.family = kAboutLogoFamily;
  font.sizePt = sizePt;
  font.bold = true;
  font.italic = true;
  font.colour = colour;
  canvas.SetFont(font);
}

// The big letters' size: 22 points where the face allows it, else the largest size at which
// each letter, at the rightmost place its thickening reaches, stays inside the box. Which face
// stands in for the logo's depends on the desktop's fonts, and a wide one would have the paint
// box cut the "S".
int BigLetterSize(Canvas& canvas, const char* const (&letters)[3]) {
  constexpr int kLargest = 22, kSmallest = 12;
  for (int size = kLargest; size > kSmallest; --size) {
    SetLogoFont(canvas, size, clMaroon);
    bool fits = true;
    for (int k = 0; k < 3 && fits; ++k) {
      const TextBox ink = canvas.TextInk(letters[k]);
      const int x = 2 + 20 * k;  // thickened up to two pixels to the right
      fits = x + ink.left >= 0 && x + 2 + ink.right <= kAboutLogoWidth && 10 + ink.top >= 0 &&
             10 + ink.bottom <= kAboutLogoHeight;
    }
    if (fits) return size;
  }
  return kSmallest;
}

}  // namespace

AboutPlusAR DrawAboutLogo(Canvas& canvas, int n, Colour face) {
  static const char kWord[] = "Advanced";
  canvas.SetBrush(face, BrushStyle::Solid);
  canvas.FillRect(0, 0, kAboutLogoWidth, kAboutLogoHeight);
  canvas.SetBrushStyle(BrushStyle::Clear);

  // Typing: the letters in place, then the next one shrinking and dropping into its place
  // from above-left over five frames.
  SetLogoFont(canvas, 9, clBlack);
  const int typed = std::min(n / 5, 8);
  for (int i = 0; i < typed; ++i) canvas.TextOut(2 + 7 * i, 2, std::string(1, kWord[i]));
  if (typed < 8) {
    const int c = n % 5;
    SetLogoFont(canvas, 19 - 2 * c, clBlack);
    canvas.TextOut(7 * typed + c - 3, 2 * c - 8, std::string(1, kWord[typed]));
  }

  static const char* const kLetters[3] = {"P", "G", "S"};
  const int size = BigLetterSize(canvas, kLetters);
  AboutPlusAR plusAR;
  const int d = 55 - n;
  if (d > 0) {
    // "P" from the right, "G" from below, "S" from above, 4 pixels a frame.
    SetLogoFont(canvas, size, clMaroon);
    canvas.TextOut(4 * d + 2, 10, "P");
    canvas.TextOut(22, 4 * d + 10, "G");
    canvas.TextOut(42, 10 - 4 * d, "S");
  } else if (n <= 57) {
    // Thickening to the right, one pixel a frame.
    SetLogoFont(canvas, size, clMaroon);
    for (int i = 0; i <= n - 55; ++i) {
      canvas.TextOut(2 + i, 10, "P");
      canvas.TextOut(22 + i, 10, "G");
      canvas.TextOut(42 + i, 10, "S");
    }
  } else {
    // Frames 58, 59 and 60 flash "P", "G" and "S" white in turn; later ones stay maroon.
    for (int i = 0; i <= 2; ++i) {
      for (int k = 0; k < 3; ++k) {
        SetLogoFont(canvas, size, n == 58 + k ? clWhite : clMaroon);
        canvas.TextOut(2 + 20 * k + i, 10, kLetters[k]);
      }
    }
    if (n >= 61) {
      // "+AR" appears almost white and darkens to black by frame 92.
      const int g = std::min(255, 8 * (32 - std::min(n - 60, 32)));
      plusAR.visible = true;
      plusAR.colour = Grey(g);
    }
  }
  return plusAR;
}

}  // namespace pumo
