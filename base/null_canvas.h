#pragma once
// A canvas that paints nothing and measures every text as empty. The platform hands one out
// where there is nothing to paint on, so no caller needs a case for a missing canvas: the pet
// still lives its frame.
#include <string>

#include "base/canvas.h"

namespace pumo {

class NullCanvas : public Canvas {
 public:
  void SetPen(Colour, int) override {}
  void SetBrush(Colour, BrushStyle) override {}
  void SetBrushStyle(BrushStyle) override {}
  void SetFont(const FontSpec&) override {}
  void FillRect(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void Pie(int, int, int, int, int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string&) override { return 0; }
  int TextHeight(const std::string&) override { return 0; }
  void Draw(int, int, const Bitmap&, bool) override {}
  void StretchDraw(int, int, int, int, const Bitmap&) override {}
};

}  // namespace pumo
