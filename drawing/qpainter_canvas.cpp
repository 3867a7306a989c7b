/*
 * A Canvas that draws into a Bitmap's own pixels. Shapes, lines and pictures go through the raster
 * functions straight onto the bitmap. Text alone goes through a QPainter, over a QImage that
 * shares the same pixel buffer and is made on the first text drawn. Pen, brush, font and pen
 * position are state: the Set calls and MoveTo change it, and each drawing call reads it. Font
 * metrics are cached for the current font and dropped when SetFont changes the font.
 */
#include "drawing/qpainter_canvas.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

#include "drawing/raster.h"

namespace pumo {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString QPainterCanvas::DefaultFamily() {
  // Chosen once per process: the first listed Noto face that is installed, else the system's
  // general font.
  static const QString family = [] {
    for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "Noto Sans CJK"}) {
      if (QFontDatabase::hasFamily(QString::fromUtf8(name))) return QString::fromUtf8(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QFont QPainterCanvas::MakeFont(const FontSpec& f) {
  QFont font(f.family.empty() ? DefaultFamily() : QString::fromStdString(f.family));
  // Points are measured at 96 dpi, whatever the image's own resolution: the em is
  // points * 96 / 72 pixels, as the character height of the original platform's fonts.
  const double pixels = std::clamp(f.sizePt, 1, 4096) * 96.0 / 72.0;
  // The size is clamped to 1..4096 points and then rounded to pixels. For example, 9 pt gives 12
  // px and 11 pt gives 14.67, so 15 px; 1 pt gives 1.33, so 1 px.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QPainterCanvas::QPainterCanvas(Bitmap& target) : target_(target) { font_ = MakeFont(FontSpec()); }

QPainterCanvas::~QPainterCanvas() {
  // Ends painting before the bitmap whose pixels the image shares is used again.
  if (painter_) painter_->end();
}

QPainter& QPainterCanvas::Painter() {
  if (!painter_) {
    // The image wraps target_'s buffer at 4 bytes a pixel, so text lands directly in the bitmap.
    image_ = std::make_unique<QImage>(
        reinterpret_cast<uchar*>(target_.pixels.data()), target_.width, target_.height,
        target_.width * 4, target_.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>(image_.get());
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // Only text goes through the painter, and only text is antialiased.
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setFont(font_);
  }
  return *painter_;
}

const QFontMetrics& QPainterCanvas::Metrics() {
  if (!metrics_) metrics_.emplace(font_);
  return *metrics_;
}

void QPainterCanvas::SetPen(Colour colour, int width) {
  pen_ = colour;
  penWidth_ = width;
}

void QPainterCanvas::SetBrush(Colour colour, BrushStyle style) {
  brush_ = colour;
  clear_ = style == BrushStyle::Clear;
}

void QPainterCanvas::SetBrushStyle(BrushStyle style) { clear_ = style == BrushStyle::Clear; }

void QPainterCanvas::SetFont(const FontSpec& f) {
  fontColour_ = f.colour;
  const QFont font = MakeFont(f);
  // The colour is kept even when the font is unchanged; an equal font keeps the cached metrics.
  if (font == font_) return;
  font_ = font;
  metrics_.reset();
  if (painter_) painter_->setFont(font_);
}

void QPainterCanvas::FillRect(int left, int top, int right, int bottom) {
  target_.FillRect(left, top, right, bottom, brush_);
}

void QPainterCanvas::Ellipse(int left, int top, int right, int bottom) {
  raster::Ellipse(target_, left, top, right, bottom, {pen_, brush_, clear_});
}

void QPainterCanvas::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2,
                         int y2) {
  raster::Pie(target_, left, top, right, bottom, x1, y1, x2, y2, {pen_, brush_, clear_});
}

void QPainterCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// The pen ends at the line's end, so LineTo calls chain into a polyline.
void QPainterCanvas::LineTo(int x, int y) {
  raster::Line(target_, penX_, penY_, x, y, pen_, penWidth_);
  penX_ = x;
  penY_ = y;
}

void QPainterCanvas::TextOut(int x, int y, const std::string& utf8) {
  // Returns before any painter is created when there is nothing to draw.
  if (target_.Empty() || utf8.empty()) return;
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const QFontMetrics& metrics = Metrics();
  // An opaque brush fills the text's advance and line height behind it first.
  if (!clear_)
    target_.FillRect(x, y, x + metrics.horizontalAdvance(text), y + metrics.height(), brush_);
  QPainter& painter = Painter();
  painter.setPen(ToQColor(fontColour_));
  // drawText takes the baseline, so adding the ascent puts the text's top at y.
  painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

int QPainterCanvas::TextWidth(const std::string& utf8) {
  return Metrics().horizontalAdvance(
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// The line height of the current font, whatever the text.
int QPainterCanvas::TextHeight(const std::string&) { return Metrics().height(); }

void QPainterCanvas::Draw(int x, int y, const Bitmap& picture, bool transparent) {
  raster::Draw(target_, x, y, picture, transparent);
}

void QPainterCanvas::StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) {
  pumo::StretchDraw(target_, left, top, right, bottom, picture);
}

}  // namespace pumo
