#include "drawing/qpainter_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>

namespace pumo {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString QPainterCanvas::DefaultFamily() {
  static const QString family = [] {
    for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "Noto Sans CJK"}) {
      if (QFontDatabase::hasFamily(QString::fromUtf8(name))) return QString::fromUtf8(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QPainterCanvas::QPainterCanvas(Bitmap& target)
    : target_(target),
      image_(reinterpret_cast<uchar*>(target.pixels.data()), target.width, target.height,
             target.width * 4, target.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32) {
  painter_ = std::make_unique<QPainter>(&image_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  FontSpec f;
  SetFont(f);
  ApplyPen();
  painter_->setBrush(ToQColor(brush_));
}

QPainterCanvas::~QPainterCanvas() { painter_->end(); }

void QPainterCanvas::ApplyPen() {
  QPen pen(ToQColor(pen_));
  pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_->setPen(pen);
}

void QPainterCanvas::SetPen(Colour colour, int width) {
  pen_ = colour;
  penWidth_ = width;
  ApplyPen();
}

void QPainterCanvas::SetBrush(Colour colour, BrushStyle style) {
  brush_ = colour;
  SetBrushStyle(style);
}

void QPainterCanvas::SetBrushStyle(BrushStyle style) {
  clear_ = style == BrushStyle::Clear;
  if (clear_) painter_->setBrush(Qt::NoBrush);
  else painter_->setBrush(ToQColor(brush_));
}

void QPainterCanvas::SetFont(const FontSpec& f) {
  QFont font(f.family.empty() ? DefaultFamily() : QString::fromStdString(f.family));
  // Points are measured at 96 dpi, whatever the image's own resolution.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.sizePt * 96.0 / 72.0))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  font_ = font;
  fontColour_ = f.colour;
  painter_->setFont(font_);
}

void QPainterCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  painter_->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_));
}

void QPainterCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right - left < 1 || bottom - top < 1) return;
  painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QPainterCanvas::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (right - left < 1 || bottom - top < 1) return;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double a1 = std::atan2(-(y1 - cy), x1 - cx) * 180.0 / M_PI;
  const double a2 = std::atan2(-(y2 - cy), x2 - cx) * 180.0 / M_PI;
  double span = std::fmod(a2 - a1 + 720.0, 360.0);
  if (span == 0) span = 360.0;
  painter_->drawPie(QRect(left, top, right - left - 1, bottom - top - 1),
                    static_cast<int>(std::lround(a1 * 16)), static_cast<int>(std::lround(span * 16)));
}

void QPainterCanvas::MoveTo(int x, int y) { position_ = QPoint(x, y); }

void QPainterCanvas::LineTo(int x, int y) {
  const QPoint end(x, y);
  if (end != position_) {
    if (penWidth_ <= 1) {
      // The end pixel is left out: draw to the last pixel before it.
      const int dx = x - position_.x(), dy = y - position_.y();
      const int steps = std::max(std::abs(dx), std::abs(dy));
      const QPointF last(position_.x() + dx * (steps - 1) / static_cast<double>(steps),
                         position_.y() + dy * (steps - 1) / static_cast<double>(steps));
      const QPoint lastPixel(static_cast<int>(std::lround(last.x())),
                             static_cast<int>(std::lround(last.y())));
      painter_->drawLine(position_, lastPixel);
    } else {
      painter_->drawLine(position_, end);
    }
  }
  position_ = end;
}

void QPainterCanvas::TextOut(int x, int y, const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.c_str(), static_cast<int>(utf8.size()));
  QFontMetrics metrics(font_);
  if (!clear_) painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                                  ToQColor(brush_));
  painter_->save();
  painter_->setPen(ToQColor(fontColour_));
  painter_->drawText(QPoint(x, y + metrics.ascent()), text);
  painter_->restore();
}

int QPainterCanvas::TextWidth(const std::string& utf8) {
  return QFontMetrics(font_).horizontalAdvance(QString::fromUtf8(utf8.c_str()));
}

int QPainterCanvas::TextHeight(const std::string&) { return QFontMetrics(font_).height(); }

void QPainterCanvas::Draw(int x, int y, const Bitmap& picture, bool transparent) {
  if (picture.Empty()) return;
  const QImage source(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                      picture.height, picture.width * 4,
                      picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (transparent && !picture.hasAlpha) {
    // Leave out every pixel of the picture's bottom-left colour.
    const std::uint32_t key = picture.Row(picture.height - 1)[0] | 0xFF000000u;
    QImage masked = source.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < masked.height(); ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(masked.scanLine(row));
      for (int col = 0; col < masked.width(); ++col)
        if ((line[col] | 0xFF000000u) == key) line[col] = 0;
    }
    painter_->drawImage(QPoint(x, y), masked);
    return;
  }
  painter_->drawImage(QPoint(x, y), source);
}

void QPainterCanvas::StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) {
  pumo::StretchDraw(target_, left, top, right, bottom, picture);
}

}  // namespace pumo
