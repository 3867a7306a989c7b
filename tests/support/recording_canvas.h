#pragma once
// A canvas that draws nothing and remembers every call, for tests that check exact calls and
// coordinates.
#include <string>
#include <vector>

#include "base/canvas.h"

namespace pumo {

struct CanvasCall {
  std::string op;         // "Pen", "Brush", "BrushStyle", "Font", "FillRect", "Ellipse", "Pie",
                          // "MoveTo", "LineTo", "TextOut", "Draw", "StretchDraw"
  std::vector<int> args;  // coordinates, in the order of the call
  Colour colour = 0;      // pen/brush/font colour for the state calls
  int width = 0;          // pen width, font size
  std::string text;       // TextOut text, font family
  bool flag = false;      // brush clear, font bold, Draw transparent
  bool flag2 = false;     // font italic
  // State in force when a drawing call was made.
  Colour penColour = 0, brushColour = 0;
  int penWidth = 1;
  bool brushClear = false;

  bool operator==(const CanvasCall&) const = default;
};

class RecordingCanvas : public Canvas {
 public:
  // Text is measured as if every character took this cell (in pixels).
  int charWidth = 8, charHeight = 16;

  void SetPen(Colour colour, int width = 1) override;
  void SetBrush(Colour colour, BrushStyle style = BrushStyle::Solid) override;
  void SetBrushStyle(BrushStyle style) override;
  void SetFont(const FontSpec& font) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& utf8) override;
  int TextWidth(const std::string& utf8) override;
  int TextHeight(const std::string& utf8) override;
  void Draw(int x, int y, const Bitmap& picture, bool transparent) override;
  void StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) override;

  // The drawing calls only (no state changes), or the calls named op.
  std::vector<CanvasCall> Drawn() const;
  std::vector<CanvasCall> Named(const std::string& op) const;

  std::vector<CanvasCall> calls;
  FontSpec font;

 private:
  CanvasCall Make(const char* op, std::vector<int> args) const;
  Colour pen_ = 0, brush_ = 0xFFFFFF;
  int penWidth_ = 1;
  bool clear_ = false;
};

// Characters of a UTF-8 text (code points).
int Utf8Length(const std::string& utf8);

}  // namespace pumo
