#pragma once
// The drawing surface the core paints through. Its operations keep the semantics the pet's
// drawing code was designed against (the classic GDI canvas): every coordinate is an integer
// pixel of the target, rounded by the caller; drawing is aliased.
//  - FillRect fills left <= x < right, top <= y < bottom with the brush.
//  - Ellipse fills the ellipse of a box, right and bottom edges excluded, with the brush and
//    outlines it with the pen.
//  - Pie(box, start, end) draws the sector from the ray toward the start point counter-
//    clockwise as seen on screen to the ray toward the end point (the points need not lie on
//    the ellipse; start equal to end gives the whole ellipse), outlined and filled.
//  - MoveTo/LineTo draw from the pen position, end pixel excluded; wide pens have round ends.
//  - TextOut puts the top-left of the text cell at (x, y); a clear brush leaves the
//    background. TextWidth/TextHeight measure in the current font. TextInk gives the box, from
//    the cell's top-left, that holds every pixel the text may tint: an italic letter leans out
//    right of its width, and faces differ in how far.
//  - Draw puts a picture at its own size; a transparent one leaves out the colour of its
//    bottom-left pixel. A picture with an alpha mask is drawn through it (alpha 0 is left
//    out, partial alpha blends its soft edges).
//  - The outline of an ellipse or pie is one pixel wide whatever the pen width (no caller
//    outlines a shape with a wider pen); a pen of width 0 draws one pixel, as width 1.
//  - StretchDraw with left > right mirrors.
#include <memory>
#include <string>

#include "base/bitmap.h"

namespace pumo {

enum class BrushStyle { Solid, Clear };

// A box relative to a text cell's top-left; right and bottom are excluded.
struct TextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct FontSpec {
  std::string family;  // empty: the canvas's default face
  int sizePt = 8;      // points at 96 dpi, as the original platform measured them
  bool bold = false;
  bool italic = false;
  Colour colour = clBlack;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void SetPen(Colour colour, int width = 1) = 0;
  virtual void SetBrush(Colour colour, BrushStyle style = BrushStyle::Solid) = 0;
  virtual void SetBrushStyle(BrushStyle style) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void TextOut(int x, int y, const std::string& utf8) = 0;
  virtual int TextWidth(const std::string& utf8) = 0;
  virtual int TextHeight(const std::string& utf8) = 0;
  // A canvas that knows no more than its cells says the ink fills the cell.
  virtual TextBox TextInk(const std::string& utf8) {
    return {0, 0, TextWidth(utf8), TextHeight(utf8)};
  }
  virtual void Draw(int x, int y, const Bitmap& picture, bool transparent) = 0;
  virtual void StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) = 0;
};

}  // namespace pumo
