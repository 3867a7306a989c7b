/*
 * Records every Canvas call as a CanvasCall in order, each stamped by Make with the pen, brush and
 * clear state then in force. State calls update that state first, so their own record already
 * carries the new values. Drawn and Named filter the log for assertions.
 */
#include "tests/support/recording_canvas.h"

namespace pumo {

// Counts the bytes that do not begin with bits 10, the UTF-8 continuation bytes. A six-byte text
// of two three-byte characters counts 2, so TextWidth gives 16 with the default cell.
int Utf8Length(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

CanvasCall RecordingCanvas::Make(const char* op, std::vector<int> args) const {
  CanvasCall c;
  c.op = op;
  c.args = std::move(args);
  c.penColour = pen_;
  c.brushColour = brush_;
  c.penWidth = penWidth_;
  c.brushClear = clear_;
  return c;
}

void RecordingCanvas::SetPen(Colour colour, int width) {
  pen_ = colour;
  penWidth_ = width;
  CanvasCall c = Make("Pen", {});
  c.colour = colour;
  c.width = width;
  calls.push_back(c);
}

void RecordingCanvas::SetBrush(Colour colour, BrushStyle style) {
  brush_ = colour;
  // Any style other than Clear records as a filled brush.
  clear_ = style == BrushStyle::Clear;
  CanvasCall c = Make("Brush", {});
  c.colour = colour;
  c.flag = clear_;
  calls.push_back(c);
}

// Keeps the brush colour; only whether the brush is clear changes.
void RecordingCanvas::SetBrushStyle(BrushStyle style) {
  clear_ = style == BrushStyle::Clear;
  CanvasCall c = Make("BrushStyle", {});
  c.flag = clear_;
  calls.push_back(c);
}

void RecordingCanvas::SetFont(const FontSpec& f) {
  // Kept so that TextOut can record the font colour and size in force.
  font = f;
  CanvasCall c = Make("Font", {});
  c.colour = f.colour;
  c.width = f.sizePt;
  c.text = f.family;
  c.flag = f.bold;
  c.flag2 = f.italic;
  calls.push_back(c);
}

void RecordingCanvas::FillRect(int l, int t, int r, int b) {
  calls.push_back(Make("FillRect", {l, t, r, b}));
}
void RecordingCanvas::Ellipse(int l, int t, int r, int b) {
  calls.push_back(Make("Ellipse", {l, t, r, b}));
}
void RecordingCanvas::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  calls.push_back(Make("Pie", {l, t, r, b, x1, y1, x2, y2}));
}
void RecordingCanvas::MoveTo(int x, int y) { calls.push_back(Make("MoveTo", {x, y})); }
void RecordingCanvas::LineTo(int x, int y) { calls.push_back(Make("LineTo", {x, y})); }

void RecordingCanvas::TextOut(int x, int y, const std::string& utf8) {
  CanvasCall c = Make("TextOut", {x, y});
  c.text = utf8;
  c.colour = font.colour;
  c.width = font.sizePt;
  calls.push_back(c);
}

int RecordingCanvas::TextWidth(const std::string& utf8) { return Utf8Length(utf8) * charWidth; }
int RecordingCanvas::TextHeight(const std::string&) { return charHeight; }

void RecordingCanvas::Draw(int x, int y, const Bitmap& picture, bool transparent) {
  // Only the picture's size is recorded, never its pixels.
  CanvasCall c = Make("Draw", {x, y, picture.width, picture.height});
  c.flag = transparent;
  calls.push_back(c);
}

void RecordingCanvas::StretchDraw(int l, int t, int r, int b, const Bitmap& picture) {
  calls.push_back(Make("StretchDraw", {l, t, r, b, picture.width, picture.height}));
}

// Leaves out the four state calls. Their effect still shows in each drawing call's penColour,
// brushColour, penWidth and brushClear.
std::vector<CanvasCall> RecordingCanvas::Drawn() const {
  std::vector<CanvasCall> out;
  for (const auto& c : calls)
    if (c.op != "Pen" && c.op != "Brush" && c.op != "BrushStyle" && c.op != "Font")
      out.push_back(c);
  return out;
}

std::vector<CanvasCall> RecordingCanvas::Named(const std::string& op) const {
  std::vector<CanvasCall> out;
  for (const auto& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

}  // namespace pumo
