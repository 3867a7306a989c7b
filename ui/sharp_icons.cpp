// Icons drawn at the pixel size asked for; see sharp_icons.h.
#include "ui/sharp_icons.h"

#include <QApplication>
#include <QFont>
#include <QIconEngine>
#include <QPainterPath>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace pumo {

namespace {

// An icon engine with one fixed logical size. It asks its renderer for a new picture at each pixel
// size requested, and caches each result under its own id, the size and the mode.
class DrawnIconEngine : public QIconEngine {
 public:
  DrawnIconEngine(const QSize& size, IconRenderer render)
      : size_(size), render_(std::move(render)), id_(nextId_++) {}

  // A copy keeps id_, so the clone finds the pictures the original already put in the cache.
  QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
  QString key() const override { return QStringLiteral("pumo-drawn"); }
  // An empty size or a missing renderer makes the icon null, and pixmap then returns an empty
  // picture.
  bool isNull() override { return size_.isEmpty() || !render_; }

  // Fits the icon's own shape inside the asked box: a 32 x 32 icon asked for 48 x 24 answers 24 x
  // 24, so it is never stretched.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return size_.scaled(size, Qt::KeepAspectRatio);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {size_}; }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QSize pixels = actualSize(size, mode, state);
    if (pixels.isEmpty() || !render_) return {};
    // The state is not part of the key, so the on and off pictures are the same. The id keeps two
    // different icons of equal size from sharing an entry.
    const QString cacheKey = QStringLiteral("pumo-drawn-%1-%2x%3-%4")
                                 .arg(id_)
                                 .arg(pixels.width())
                                 .arg(pixels.height())
                                 .arg(static_cast<int>(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) return pixmap;
    pixmap = QPixmap::fromImage(render_(pixels));
    // Disabled, active and selected pictures are derived by the application style from the freshly
    // drawn normal one. If the style gives nothing back, the normal picture is used as it is.
    if (mode != QIcon::Normal) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
      if (!generated.isNull()) pixmap = generated;
    }
    // The derived picture is the one cached, so the style is asked only once per key while the
    // entry lasts.
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
  }

  // Asked by QIcon for a picture of `size` device pixels at the pixel ratio `scale`.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap picture = pixmap(size, mode, state);
    picture.setDevicePixelRatio(scale);
    return picture;
  }

  // Draws centred in rect at the painter's device ratio: a 20 x 20 rect on a device of ratio 1.5
  // asks pixmap for 30 x 30 pixels, drawn back into 20 x 20 logical pixels.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QSize logical = actualSize(rect.size(), mode, state);
    QRect target(QPoint(0, 0), logical);
    target.moveCenter(rect.center());
    painter->drawPixmap(target, pixmap(logical * ratio, mode, state));
  }

 private:
  QSize size_;
  IconRenderer render_;
  // Copies of an icon share their pictures in the cache; different icons never do.
  int id_;
  // Shared by all engines and atomic, so engines made on several threads still get distinct ids.
  static inline std::atomic<int> nextId_{0};
};

// The symbols, drawn in a 32 x 32 box.
constexpr double kUnits = 32;

// The round base of the information, critical and question symbols: a 28-unit disc with a darker
// rim, shaded lighter toward its upper left.
void Disc(QPainter& p, QColor fill) {
  QRadialGradient shade(QPointF(12, 10), 22);
  shade.setColorAt(0, fill.lighter(135));
  shade.setColorAt(1, fill);
  p.setPen(QPen(fill.darker(150), 1.2));
  p.setBrush(shade);
  p.drawEllipse(QRectF(2, 2, 28, 28));
}

void Information(QPainter& p) {
  Disc(p, QColor(40, 105, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
  p.drawRoundedRect(QRectF(13.9, 13.5, 4.2, 11.5), 1.2, 1.2);
}

void Warning(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(16, 3);
  triangle.lineTo(30, 28);
  triangle.lineTo(2, 28);
  triangle.closeSubpath();
  QPen edge(QColor(150, 100, 0), 1.6);
  edge.setJoinStyle(Qt::RoundJoin);
  p.setPen(edge);
  p.setBrush(QColor(250, 200, 40));
  p.drawPath(triangle);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 30));
  p.drawRoundedRect(QRectF(14.4, 10, 3.2, 10.5), 1.2, 1.2);
  p.drawEllipse(QPointF(16, 24.2), 1.8, 1.8);
}

void Critical(QPainter& p) {
  Disc(p, QColor(200, 35, 35));
  QPen cross(Qt::white, 3.6);
  cross.setCapStyle(Qt::RoundCap);
  p.setPen(cross);
  p.drawLine(QPointF(11, 11), QPointF(21, 21));
  p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void Question(QPainter& p) {
  Disc(p, QColor(40, 105, 200));
  QPen hook(Qt::white, 3.4);
  hook.setCapStyle(Qt::RoundCap);
  QPainterPath mark;
  mark.moveTo(11.5, 12.5);
  mark.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 12);
  mark.cubicTo(20.5, 15.5, 16, 15.5, 16, 19.5);
  p.setPen(hook);
  p.setBrush(Qt::NoBrush);
  p.drawPath(mark);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 24.5), 2.1, 2.1);
}

// Only the four message box pixmaps map to a symbol; any other standard pixmap gives NoIcon, which
// leaves the style's own icon in place.
QMessageBox::Icon BoxIconOf(QStyle::StandardPixmap which) {
  switch (which) {
    case QStyle::SP_MessageBoxInformation: return QMessageBox::Information;
    case QStyle::SP_MessageBoxWarning: return QMessageBox::Warning;
    case QStyle::SP_MessageBoxCritical: return QMessageBox::Critical;
    case QStyle::SP_MessageBoxQuestion: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// A symbol that a screen of pixel ratio 4 still gets unenlarged, or a scalable one (which lists
// no fixed sizes).
bool ScalesWell(const QIcon& icon) {
  if (icon.isNull()) return false;
  const QList<QSize> sizes = icon.availableSizes();
  // An icon listing no sizes counts as scalable; otherwise one listed size at least 128 pixels in
  // both directions is enough.
  return sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [](const QSize& s) {
           return s.width() >= 128 && s.height() >= 128;
         });
}

// Wraps the present style and changes only the message box symbols, passing every other request on
// to it.
class SharpMessageBoxIconsStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    QIcon own = QProxyStyle::standardIcon(which, option, widget);
    const QMessageBox::Icon kind = BoxIconOf(which);
    // The wrapped style's icon is kept when it is not a message box symbol, or when it already
    // scales well; only small fixed pictures are replaced by drawn ones.
    if (kind == QMessageBox::NoIcon || ScalesWell(own)) return own;
    return MessageBoxIcon(kind);
  }
};

}  // namespace

QIcon DrawnIcon(const QSize& size, IconRenderer render) {
  return QIcon(new DrawnIconEngine(size, std::move(render)));
}

QImage RenderScaled(const QSize& pixels, const QSizeF& units,
                    const std::function<void(QPainter&)>& draw) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling by pixels over units on each axis maps the drawing box onto the whole image: a 20-unit
  // glyph asked for at 30 pixels is drawn at 1.5 pixels per unit.
  painter.scale(pixels.width() / units.width(), pixels.height() / units.height());
  draw(painter);
  return image;
}

// Each symbol is drawn in the 32-unit box and scaled by RenderScaled to whatever pixel size the
// engine asks for.
QIcon MessageBoxIcon(QMessageBox::Icon icon) {
  void (*draw)(QPainter&) = nullptr;
  switch (icon) {
    case QMessageBox::Information: draw = Information; break;
    case QMessageBox::Warning: draw = Warning; break;
    case QMessageBox::Critical: draw = Critical; break;
    case QMessageBox::Question: draw = Question; break;
    // NoIcon, and any other value, gives a null icon.
    default: return {};
  }
  return DrawnIcon(QSize(32, 32), [draw](const QSize& pixels) {
    return RenderScaled(pixels, QSizeF(kUnits, kUnits), draw);
  });
}

void UseSharpMessageBoxIcons() {
  // If the style in use is already this kind, an earlier call installed it, so nothing more is
  // done.
  if (dynamic_cast<SharpMessageBoxIconsStyle*>(QApplication::style())) return;
  // A style of the same kind as the present one, which stays in use until the new one is set.
  QApplication::setStyle(new SharpMessageBoxIconsStyle(QApplication::style()->name()));
}

}  // namespace pumo
