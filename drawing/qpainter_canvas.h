#pragma once
// The canvas on a QImage painted with QPainter, aliased, over the pixels of a Bitmap.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <memory>

#include "drawing/canvas.h"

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
  void Draw(int x, int y, const Bitmap& picture, bool transparent) override;
  void StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) override;

  // The face used when a font names none: a Japanese face, so every text renders as glyphs.
  static QString DefaultFamily();

 private:
  void ApplyPen();
  Bitmap& target_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  Colour pen_ = clBlack, brush_ = clWhite;
  int penWidth_ = 1;
  bool clear_ = false;
  QFont font_;
  Colour fontColour_ = clBlack;
  QPoint position_;
};

QColor ToQColor(Colour c);

}  // namespace pumo
