#include "ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pumo {

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kInk(43, 29, 22);  // outlines: a warm near-black

QPen Outline(double width = 1.5, QColor colour = kInk) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

QPen Stroke(QColor colour, double width) { return Outline(width, colour); }

// A painter on a transparent image, drawing in units of a 48 x 48 (or `units`) square.
struct Canvas48 {
  QImage image;
  QPainter painter;
  Canvas48(int size, double units) : image(size, size, QImage::Format_ARGB32_Premultiplied) {
    image.fill(Qt::transparent);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / units, size / units);
  }
  QImage Finish() {
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
  }
};

// A bowl seen a little from above: the opening is the ellipse `rim`; the body hangs from its
// front arc down to `bottom`.
QPainterPath BowlBody(const QRectF& rim, double bottom) {
  const double left = rim.left(), right = rim.right(), cy = rim.center().y();
  const double cx = rim.center().x();
  QPainterPath body;
  body.moveTo(left, cy);
  body.cubicTo(left, bottom - 4, cx - 10, bottom, cx, bottom);
  body.cubicTo(cx + 10, bottom, right, bottom - 4, right, cy);
  body.arcTo(rim, 0, -180);  // back along the front of the rim
  body.closeSubpath();
  return body;
}

void DrawFoot(QPainter& p, QColor colour, double cx, double top) {
  p.setPen(Outline());
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(cx - 7, top, 14, 4.5), 1.5, 1.5);
}

void DrawBody(QPainter& p, const QPainterPath& body, QColor light, QColor dark, double top,
              double bottom) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.setPen(Outline());
  p.setBrush(g);
  p.drawPath(body);
}

void Rice(QPainter& p) {
  const QRectF rim(5, 20, 38, 10);
  DrawFoot(p, QColor(36, 70, 150), 24, 39.5);
  // The rice, heaped above the rim.
  QPainterPath rice;
  rice.moveTo(6.5, 25);
  rice.cubicTo(6, 12, 16, 7, 24, 7);
  rice.cubicTo(32, 7, 42, 12, 41.5, 25);
  rice.closeSubpath();
  QRadialGradient white(QPointF(19, 13), 22);
  white.setColorAt(0, QColor(255, 255, 252));
  white.setColorAt(0.6, QColor(246, 245, 236));
  white.setColorAt(1, QColor(214, 211, 196));
  p.setPen(Outline());
  p.setBrush(white);
  p.drawPath(rice);
  // Grains.
  p.setPen(Stroke(QColor(200, 196, 178), 1.0));
  const double grains[][3] = {{17, 13, 30}, {24, 11, -20}, {30, 14, 40}, {13, 19, -30},
                              {21, 18, 10}, {28, 20, -40}, {35, 20, 20}, {17, 24, 60},
                              {31, 25, 0},  {24, 24, -60}, {10, 24, 10}};
  for (const auto& g : grains) {
    p.save();
    p.translate(g[0], g[1]);
    p.rotate(g[2]);
    p.drawLine(QPointF(-1.3, 0), QPointF(1.3, 0));
    p.restore();
  }
  // The bowl.
  const QPainterPath body = BowlBody(rim, 41);
  DrawBody(p, body, QColor(78, 128, 226), QColor(30, 62, 150), 25, 41);
  // A white wave around the bowl and a light rim.
  p.save();
  p.setClipPath(body);
  p.setPen(Stroke(QColor(235, 243, 255), 1.4));
  p.setBrush(Qt::NoBrush);
  QPainterPath wave;
  wave.moveTo(4, 33);
  for (int k = 0; k < 8; ++k) {
    const double x = 4 + 5 * k;
    wave.quadTo(x + 1.25, 30.5, x + 2.5, 33);
    wave.quadTo(x + 3.75, 35.5, x + 5, 33);
  }
  p.drawPath(wave);
  p.restore();
  p.setPen(Stroke(QColor(150, 185, 245), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawArc(rim.adjusted(1.2, 1.0, -1.2, -1.0), 180 * 16, 180 * 16);
}

void Noodles(QPainter& p) {
  const QRectF rim(3.5, 16, 41, 12);
  DrawFoot(p, QColor(120, 24, 20), 24, 39.5);
  // Inside of the bowl and the soup.
  p.setPen(Outline());
  p.setBrush(QColor(110, 22, 18));
  p.drawEllipse(rim);
  const QRectF soup = rim.adjusted(2, 1.6, -2, -1.4);
  QRadialGradient broth(soup.center() - QPointF(4, 2), 20);
  broth.setColorAt(0, QColor(250, 200, 110));
  broth.setColorAt(1, QColor(215, 140, 50));
  p.setPen(Qt::NoPen);
  p.setBrush(broth);
  p.drawEllipse(soup);
  // Noodles: wavy yellow strands across the soup.
  p.save();
  QPainterPath clip;
  clip.addEllipse(soup);
  p.setClipPath(clip);
  for (int k = 0; k < 5; ++k) {
    QPainterPath strand;
    const double y = 18.5 + 1.9 * k;
    strand.moveTo(4, y);
    for (int j = 0; j < 10; ++j) {
      const double x = 4 + 4.2 * j;
      strand.quadTo(x + 1.05, y - 1.3 + 0.3 * (k % 2), x + 2.1, y);
      strand.quadTo(x + 3.15, y + 1.3, x + 4.2, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(QColor(196, 138, 40), 2.4));
    p.drawPath(strand);
    p.setPen(Stroke(QColor(255, 230, 120), 1.3));
    p.drawPath(strand);
  }
  p.restore();
  // Toppings: a fish-cake slice with its pink swirl, green onion.
  p.setPen(Outline(1.0));
  p.setBrush(QColor(255, 252, 248));
  p.drawEllipse(QPointF(15, 21), 4, 3);
  p.setPen(Stroke(QColor(235, 90, 140), 1.0));
  p.setBrush(Qt::NoBrush);
  QPainterPath swirl;
  for (int k = 0; k <= 24; ++k) {
    const double a = k * 0.5, r = 0.12 * k;
    const QPointF pt(15 + r * std::cos(a), 21 + 0.75 * r * std::sin(a));
    if (k == 0) swirl.moveTo(pt);
    else swirl.lineTo(pt);
  }
  p.drawPath(swirl);
  p.setPen(Outline(0.8, QColor(40, 90, 30)));
  p.setBrush(QColor(110, 200, 80));
  for (const QPointF c :
       {QPointF(27, 19.5), QPointF(31, 22.5), QPointF(24.5, 24.5), QPointF(34.5, 19.5)})
    p.drawEllipse(c, 1.5, 1.1);
  // Chopsticks resting in the bowl.
  for (const auto& stick : {std::array<double, 4>{29, 27, 44, 3}, {32.5, 28, 46.5, 5.5}}) {
    p.setPen(Stroke(kInk, 3.3));
    p.drawLine(QPointF(stick[0], stick[1]), QPointF(stick[2], stick[3]));
    p.setPen(Stroke(QColor(214, 160, 90), 1.7));
    p.drawLine(QPointF(stick[0], stick[1]), QPointF(stick[2], stick[3]));
  }
  // The bowl's red body with a white band.
  const QPainterPath body = BowlBody(rim, 41);
  DrawBody(p, body, QColor(236, 78, 60), QColor(150, 26, 22), 22, 41);
  p.save();
  p.setClipPath(body);
  p.setPen(Stroke(QColor(255, 240, 230), 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath band;
  band.moveTo(3, 31);
  for (int k = 0; k < 11; ++k) {  // a meander of little steps
    const double x = 3 + 4 * k;
    band.lineTo(x + 2, 31);
    band.lineTo(x + 2, 33.5);
    band.lineTo(x + 4, 33.5);
    band.lineTo(x + 4, 31);
  }
  p.drawPath(band);
  p.restore();
}

void Meat(QPainter& p) {
  p.translate(24, 24);
  p.rotate(-32);
  // The bone through the middle, knobbed at both ends.
  const QColor bone(248, 242, 224);
  QPainterPath b;
  b.addRoundedRect(QRectF(-20, -2.6, 40, 5.2), 2, 2);
  for (const double x : {-20.0, 20.0})
    for (const double y : {-2.8, 2.8}) b.addEllipse(QPointF(x, y), 3.3, 3.3);
  p.setPen(Outline());
  p.setBrush(bone);
  b.setFillRule(Qt::WindingFill);  // the knobs overlap the bar: one shape, no holes
  p.drawPath(b.simplified());
  // The meat.
  QPainterPath meat;
  meat.moveTo(-13, 0);
  meat.cubicTo(-14, -10, -4, -12.5, 1, -11.5);
  meat.cubicTo(8, -12.5, 14.5, -8, 13.5, 0);
  meat.cubicTo(14.5, 8, 7, 12.5, 0, 11.5);
  meat.cubicTo(-7, 12.5, -12.5, 8, -13, 0);
  QRadialGradient g(QPointF(-4, -5), 17);
  g.setColorAt(0, QColor(222, 110, 78));
  g.setColorAt(0.55, QColor(176, 62, 38));
  g.setColorAt(1, QColor(118, 34, 20));
  p.setPen(Outline());
  p.setBrush(g);
  p.drawPath(meat);
  // Browned grain and a shine.
  p.setPen(Stroke(QColor(110, 30, 16, 200), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(-9, -3, 14, 10), 200 * 16, 100 * 16);
  p.drawArc(QRectF(-2, -7, 12, 12), 250 * 16, 80 * 16);
  p.drawArc(QRectF(-6, 2, 14, 8), 300 * 16, 70 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 200, 170, 170));
  p.drawEllipse(QPointF(-5, -7), 4.5, 2);
}

void Fish(QPainter& p) {
  // Facing left, as fish are served.
  QPainterPath dorsal;
  dorsal.moveTo(16, 16);
  dorsal.cubicTo(19, 9, 27, 9, 31, 17);
  dorsal.closeSubpath();
  p.setPen(Outline());
  p.setBrush(QColor(40, 84, 176));
  p.drawPath(dorsal);

  QPainterPath body;
  body.moveTo(4.5, 25);
  body.cubicTo(9, 14, 27, 11, 36, 22);
  body.lineTo(45, 13.5);
  body.cubicTo(43, 20, 43, 28, 45, 35.5);
  body.lineTo(36, 27);
  body.cubicTo(27, 37, 10, 35.5, 4.5, 25);
  body.closeSubpath();
  QLinearGradient g(0, 12, 0, 35);
  g.setColorAt(0, QColor(38, 86, 190));
  g.setColorAt(0.45, QColor(78, 146, 232));
  g.setColorAt(0.7, QColor(170, 210, 248));
  g.setColorAt(1, QColor(226, 240, 252));
  p.setBrush(g);
  p.drawPath(body);
  // Scales, gill, fins, eye, mouth.
  p.save();
  p.setClipPath(body);
  p.setPen(Stroke(QColor(40, 90, 190, 150), 0.9));
  p.setBrush(Qt::NoBrush);
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 4; ++k) {
      const QPointF c(19 + 4.5 * k + 2.2 * row, 19.5 + 3.5 * row);
      p.drawArc(QRectF(c.x() - 2, c.y() - 2, 4, 4), 90 * 16, 180 * 16);
    }
  p.restore();
  p.setPen(Outline(1.2));
  p.setBrush(Qt::NoBrush);
  QPainterPath gill;
  gill.moveTo(14, 17.5);
  gill.quadTo(17.5, 24, 14, 31);
  p.drawPath(gill);
  QPainterPath fin;
  fin.moveTo(19, 27);
  fin.lineTo(26, 31.5);
  fin.lineTo(25, 26);
  fin.closeSubpath();
  p.setBrush(QColor(60, 120, 220, 220));
  p.drawPath(fin);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(10.5, 22), 2.9, 2.9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 30));
  p.drawEllipse(QPointF(10, 22.2), 1.5, 1.5);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(9.4, 21.5), 0.55, 0.55);
  p.setPen(Outline(1.1));
  p.drawLine(QPointF(5.5, 26), QPointF(8.5, 26.5));
}

void Vegetable(QPainter& p) {
  p.translate(24, 25);
  p.rotate(-38);
  // A ruffled leaf: an oval whose edge waves.
  QPainterPath leaf;
  const int steps = 180;
  for (int k = 0; k <= steps; ++k) {
    const double t = 2 * kPi * k / steps;
    const double ruffle = 1 + 0.075 * std::sin(11 * t) + 0.03 * std::sin(23 * t);
    // Narrower toward the stem (at the left).
    const double rx = 20, ry = 13.5 * (0.82 + 0.18 * std::cos(t));
    const QPointF pt(rx * std::cos(t) * ruffle, ry * std::sin(t) * ruffle);
    if (k == 0) leaf.moveTo(pt);
    else leaf.lineTo(pt);
  }
  leaf.closeSubpath();
  QRadialGradient g(QPointF(-3, 0), 22);
  g.setColorAt(0, QColor(214, 246, 150));
  g.setColorAt(0.5, QColor(126, 204, 70));
  g.setColorAt(1, QColor(62, 140, 36));
  p.setPen(Outline(1.5, QColor(30, 72, 20)));
  p.setBrush(g);
  p.drawPath(leaf);
  // The pale rib and its veins.
  p.setPen(Stroke(QColor(238, 250, 206), 2.2));
  p.drawLine(QPointF(-23, 0), QPointF(16, 0));
  p.setPen(Stroke(QColor(226, 246, 184), 1.0));
  for (int k = 0; k < 5; ++k) {
    const double x = -12 + 6 * k;
    const double reach = 9.5 - 1.2 * k;
    p.drawLine(QPointF(x, 0), QPointF(x + 4.5, -reach));
    p.drawLine(QPointF(x, 0), QPointF(x + 4.5, reach));
  }
  p.setPen(Outline(1.2, QColor(30, 72, 20)));
  p.setBrush(QColor(236, 248, 200));
  p.drawRoundedRect(QRectF(-24.5, -1.8, 6, 3.6), 1.5, 1.5);
}

void Fruit(QPainter& p) {
  // Stem and leaf behind the top of the apple.
  p.setPen(Stroke(kInk, 3.4));
  p.setBrush(Qt::NoBrush);
  QPainterPath stem;
  stem.moveTo(24, 14);
  stem.quadTo(24.5, 8, 27, 4.5);
  p.drawPath(stem);
  p.setPen(Stroke(QColor(110, 70, 34), 1.8));
  p.drawPath(stem);
  QPainterPath leaf;
  leaf.moveTo(26.5, 9.5);
  leaf.cubicTo(29, 3.5, 36, 2.5, 40, 5);
  leaf.cubicTo(36.5, 10.5, 30, 12, 26.5, 9.5);
  p.setPen(Outline(1.3, QColor(30, 72, 20)));
  p.setBrush(QColor(98, 186, 62));
  p.drawPath(leaf);
  p.setPen(Stroke(QColor(190, 236, 150), 0.9));
  p.drawLine(QPointF(28, 9), QPointF(37.5, 5.5));

  QPainterPath apple;
  apple.moveTo(24, 14.5);
  apple.cubicTo(30, 9.5, 43, 11, 43, 25);
  apple.cubicTo(43, 37, 34, 44.5, 28, 43.5);
  apple.cubicTo(26, 43, 22, 43, 20, 43.5);
  apple.cubicTo(14, 44.5, 5, 37, 5, 25);
  apple.cubicTo(5, 11, 18, 9.5, 24, 14.5);
  apple.closeSubpath();
  QRadialGradient g(QPointF(17, 21), 27);
  g.setColorAt(0, QColor(255, 120, 100));
  g.setColorAt(0.45, QColor(232, 40, 42));
  g.setColorAt(1, QColor(150, 16, 26));
  p.setPen(Outline());
  p.setBrush(g);
  p.drawPath(apple);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 235, 190));
  p.save();
  p.translate(13, 22);
  p.rotate(20);
  p.drawEllipse(QPointF(0, 0), 2.6, 5);
  p.restore();
  p.drawEllipse(QPointF(15.5, 30.5), 1.2, 1.2);
}

void Candy(QPainter& p) {
  // The stick.
  p.setPen(Stroke(kInk, 4.2));
  p.drawLine(QPointF(24, 30), QPointF(24, 46));
  p.setPen(Stroke(QColor(250, 246, 238), 2.4));
  p.drawLine(QPointF(24, 30), QPointF(24, 46));
  // The round candy with two coloured spirals on white.
  const QPointF c(24, 18.5);
  const double r = 16;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 252, 246));
  p.drawEllipse(c, r, r);
  p.save();
  QPainterPath disc;
  disc.addEllipse(c, r, r);
  p.setClipPath(disc);
  const QColor colours[2] = {QColor(255, 70, 150), QColor(70, 180, 255)};
  for (int s = 0; s < 2; ++s) {
    QPainterPath spiral;
    for (int k = 0; k <= 200; ++k) {
      const double a = k * 0.05;  // 10 radians: about 1.6 turns
      const double rr = 1.75 * a;
      const QPointF pt(c.x() + rr * std::cos(a + s * kPi), c.y() + rr * std::sin(a + s * kPi));
      if (k == 0) spiral.moveTo(pt);
      else spiral.lineTo(pt);
    }
    p.setPen(Stroke(colours[s], 4.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(spiral);
  }
  p.restore();
  p.setPen(Outline());
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);
  // A shine on the upper left.
  p.setPen(Stroke(QColor(255, 255, 255, 200), 2.0));
  p.drawArc(QRectF(c.x() - r + 3.5, c.y() - r + 3.5, 2 * r - 7, 2 * r - 7), 110 * 16, 50 * 16);
}

void Milk(QPainter& p) {
  const double top = 6, bottom = 44;
  auto leftAt = [&](double y) { return 10.5 + (y - top) * 3.5 / (bottom - top); };
  auto rightAt = [&](double y) { return 37.5 - (y - top) * 3.5 / (bottom - top); };
  QPainterPath glass;
  glass.moveTo(leftAt(top), top);
  glass.lineTo(rightAt(top), top);
  glass.lineTo(rightAt(bottom), bottom);
  glass.lineTo(leftAt(bottom), bottom);
  glass.closeSubpath();
  // The empty part of the glass: faintly blue and see-through.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(205, 228, 245, 120));
  p.drawPath(glass);
  // The milk.
  const double level = 13;
  QPainterPath milk;
  milk.moveTo(leftAt(level), level);
  milk.lineTo(rightAt(level), level);
  milk.lineTo(rightAt(bottom - 3), bottom - 3);
  milk.lineTo(leftAt(bottom - 3), bottom - 3);
  milk.closeSubpath();
  QLinearGradient g(leftAt(level), 0, rightAt(level), 0);
  g.setColorAt(0, QColor(255, 255, 252));
  g.setColorAt(0.6, QColor(250, 250, 244));
  g.setColorAt(1, QColor(218, 226, 232));
  p.setBrush(g);
  p.drawPath(milk);
  const double surface = rightAt(level) - leftAt(level);
  p.setPen(Stroke(QColor(196, 208, 216), 0.9));
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QRectF(leftAt(level), level - 1.8, surface, 3.6));
  // The thick base.
  QPainterPath base;
  base.moveTo(leftAt(bottom - 3), bottom - 3);
  base.lineTo(rightAt(bottom - 3), bottom - 3);
  base.lineTo(rightAt(bottom), bottom);
  base.lineTo(leftAt(bottom), bottom);
  base.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(176, 200, 216));
  p.drawPath(base);
  // Outline, rim and a shine down the left side.
  p.setPen(Outline(1.5, QColor(60, 84, 100)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(glass);
  p.drawEllipse(QRectF(leftAt(top), top - 1.8, rightAt(top) - leftAt(top), 3.6));
  p.setPen(Stroke(QColor(255, 255, 255, 210), 1.6));
  p.drawLine(QPointF(leftAt(16) + 2.5, 16), QPointF(leftAt(38) + 2.5, 38));
}

}  // namespace

QImage FoodImage(int index, int size) {
  Canvas48 c(std::max(size, 1), 48);
  QPainter& p = c.painter;
  switch (index) {
    case 0: Rice(p); break;
    case 1: Noodles(p); break;
    case 2: Meat(p); break;
    case 3: Fish(p); break;
    case 4: Vegetable(p); break;
    case 5: Fruit(p); break;
    case 6: Candy(p); break;
    case 7: Milk(p); break;
    default: break;
  }
  return c.Finish();
}

QImage HandImage() {
  Canvas48 c(kHandSize, kHandSize);
  QPainter& p = c.painter;
  const QColor skin(255, 192, 128);
  // Palm and wrist, thumb folded in from the left, four bent fingers seen from above.
  QPainterPath hand;
  hand.addRoundedRect(QRectF(7.5, 12.5, 18, 14.5), 5, 5);
  hand.addRect(QRectF(11, 24, 11, 7));
  QPainterPath thumb;
  thumb.addEllipse(QPointF(0, 0), 3.2, 6.2);
  hand.addPath(QTransform().translate(8.5, 20.5).rotate(-35).map(thumb));
  // Left edge, top and width of each finger; the edges between them lie on pixel centres so
  // the lines that part them stay crisp.
  const double fingers[4][3] = {{8, 7.2, 4.5}, {12.5, 5.3, 4}, {16.5, 5.8, 4}, {20.5, 7.6, 4.5}};
  for (const auto& f : fingers) hand.addRoundedRect(QRectF(f[0], f[1], f[2], 10), 2.2, 2.2);
  hand.setFillRule(Qt::WindingFill);  // overlapping parts make one shape, no holes
  hand = hand.simplified();
  p.setPen(Qt::NoPen);
  p.setBrush(skin);
  p.drawPath(hand);
  // Shading on the knuckles, then the lines between the fingers and the folds of the bend.
  p.setBrush(QColor(240, 160, 100));
  for (const auto& f : fingers)
    p.drawRoundedRect(QRectF(f[0] + 0.7, f[1] + 5.5, f[2] - 1.4, 2.2), 1, 1);
  p.setPen(Outline(1.0, QColor(0, 0, 0)));
  for (int k = 1; k < 4; ++k) {
    const double x = fingers[k][0];
    p.drawLine(QPointF(x, std::max(fingers[k][1], fingers[k - 1][1]) + 2.5), QPointF(x, 15.5));
  }
  p.setPen(Outline(0.9, QColor(150, 80, 30)));
  for (const auto& f : fingers)
    p.drawLine(QPointF(f[0] + 1.2, f[1] + 4.2), QPointF(f[0] + f[2] - 1.2, f[1] + 4.2));
  p.drawLine(QPointF(11.5, 19), QPointF(13.5, 22.5));  // the thumb's fold
  p.setPen(Outline(1.3, QColor(0, 0, 0)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hand);
  const QImage drawn = c.Finish();

  // On white, with a hard edge: what is mostly hand is opaque (its soft outer edge darkened
  // into the outline), the rest is the transparent white.
  QImage out(kHandSize, kHandSize, QImage::Format_RGB32);
  for (int y = 0; y < kHandSize; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < kHandSize; ++x) {
      const int a = qAlpha(in[x]);
      if (a < 110) {
        line[x] = qRgb(255, 255, 255);
        continue;
      }
      // Over black, so a half-covered outline pixel stays dark.
      int r = qRed(in[x]) * a / 255, g = qGreen(in[x]) * a / 255, b = qBlue(in[x]) * a / 255;
      if (r == 255 && g == 255 && b == 255) b = 254;
      line[x] = qRgb(r, g, b);
    }
  }
  return out;
}

std::vector<IconEllipse> IconShapes(int size) {
  std::vector<IconEllipse> shapes;
  // A soft shadow on the ground.
  shapes.push_back({QPointF(24, 42.5), 17, 4.5, QPointF(24, 42.5), 15, QColor(0, 0, 0, 90),
                    QColor(0, 0, 0, 0), 0, QColor()});
  // The coil: discs winding up and tapering, drawn back to front.
  struct Disc {
    double x, y, depth, d, u;
    double angle;
  };
  std::vector<Disc> discs;
  const int count = 30, perTurn = 9;
  double h = 0;
  for (int i = 0; i < count; ++i) {
    const double u = static_cast<double>(i) / count;
    const double theta = 2 * kPi * i / perTurn + 0.4;
    const double d = (1 - u * u) * 17;
    const double radius = (0.5 * std::cos(kPi * u) + 0.5) * 11;
    discs.push_back(
        {24 + radius * std::cos(theta), 39 - h, -std::sin(theta) * 2.6 * (1 - u), d, u, theta});
    h += (1.2 * u * u + 0.45) * d / perTurn * 1.9;
  }
  std::stable_sort(discs.begin(), discs.end(), [](const Disc& a, const Disc& b) {
    return a.depth - 0.2 * -a.y < b.depth - 0.2 * -b.y;
  });
  // About a pixel wide at the middle sizes; wider in units when small, so the outline still
  // parts the discs, and no thinner than a third of a unit when large.
  const double penWidth = std::clamp(kIconUnits / std::max(size, 1) * 0.9, 0.35, 1.6);
  for (const Disc& d : discs) {
    const double cy = d.y + d.depth;
    const QColor light(std::min(255, static_cast<int>(190 + 60 * d.u)),
                       static_cast<int>(62 + 90 * d.u), static_cast<int>(36 + 70 * d.u));
    shapes.push_back({QPointF(d.x, cy), d.d / 2, d.d / 2 * 0.92,
                      QPointF(d.x - d.d * 0.18, cy - d.d * 0.22), d.d * 0.7, light.lighter(125),
                      light.darker(150), penWidth, QColor(70, 18, 10)});
  }
  // The coil winds up higher than the square is tall: the whole pet is scaled down, centred
  // across and standing on the bottom margin, so that a desktop's menu and window list show its
  // top too; the margin is a pixel and a half for the antialiased edge. The outlines keep their
  // width, which suits the picture's pixels, not the pet's size.
  double left = kIconUnits, top = kIconUnits, right = 0, bottom = 0, pen = 0;
  for (const IconEllipse& e : shapes) {
    left = std::min(left, e.centre.x() - e.rx);
    right = std::max(right, e.centre.x() + e.rx);
    top = std::min(top, e.centre.y() - e.ry);
    bottom = std::max(bottom, e.centre.y() + e.ry);
    pen = std::max(pen, e.outlineWidth / 2);
  }
  const double margin = std::max(1.0, 1.5 * kIconUnits / std::max(size, 1)) + pen;
  const double scale = std::min({1.0, (kIconUnits - 2 * margin) / (right - left),
                                 (kIconUnits - 2 * margin) / (bottom - top)});
  const QPointF shift((kIconUnits - (right - left) * scale) / 2 - left * scale,
                      kIconUnits - margin - bottom * scale);
  for (IconEllipse& e : shapes) {
    e.centre = e.centre * scale + shift;
    e.rx *= scale;
    e.ry *= scale;
    e.gradientCentre = e.gradientCentre * scale + shift;
    e.gradientRadius *= scale;
  }
  return shapes;
}

QImage IconImage(int size) {
  Canvas48 c(std::max(size, 1), kIconUnits);
  QPainter& p = c.painter;
  for (const IconEllipse& e : IconShapes(size)) {
    QRadialGradient g(e.gradientCentre, e.gradientRadius);
    g.setColorAt(0, e.inner);
    g.setColorAt(1, e.outer);
    if (e.outlineWidth > 0) p.setPen(Outline(e.outlineWidth, e.outline));
    else p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(e.centre, e.rx, e.ry);
  }
  return c.Finish();
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  return icon;
}

Bitmap BitmapFromImage(const QImage& image, bool keepAlpha) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap b(argb.width(), argb.height());
  b.hasAlpha = keepAlpha;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    std::uint32_t* out = b.Row(y);
    for (int x = 0; x < argb.width(); ++x) out[x] = keepAlpha ? line[x] : (line[x] | 0xFF000000u);
  }
  return b;
}

}  // namespace pumo
