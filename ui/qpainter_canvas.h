#pragma once
// The canvas over the pixels of a Bitmap. Shapes, lines and pictures are rasterised
// aliased straight into the pixels (drawing/raster.h gives the exact pixel rules); text is
// rendered by QPainter into a layer that is blended onto the pixels. Rendered texts and their
// measures are kept in small per-thread caches, since the same clock text is drawn for a
// whole second. The Bitmap must keep its size while the canvas lives.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "base/canvas.h"

namespace pumo {

class QPainterCanvas : public Canvas {
 public:
  explicit QPainterCanvas(Bitmap& target);
  ~QPainterCanvas() override;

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
  TextBox TextInk(const std::string& utf8) override;
  void Draw(int x, int y, const Bitmap& picture, bool transparent) override;
  void StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) override;

  // The face used when a font names none: a Japanese face, so every text renders as glyphs.
  static QString DefaultFamily();
  // The Qt font for a font description (points at 96 dpi).
  static QFont MakeFont(const FontSpec& font);
  // The ink box of a text in a font, as TextInk gives it.
  static TextBox InkOf(const FontSpec& font, const std::string& utf8);

 private:
  QPainter& Painter();

  Bitmap& target_;
  std::unique_ptr<QImage> image_;
  std::unique_ptr<QPainter> painter_;
  Colour pen_ = clBlack, brush_ = clWhite;
  int penWidth_ = 1;
  bool clear_ = false;
  FontSpec font_;
  int penX_ = 0, penY_ = 0;
};

QColor ToQColor(Colour c);

}  // namespace pumo
