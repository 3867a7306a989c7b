/*
 * Draws the toolbar glyphs and the food icons as DrawnIcon icons, so they are redrawn at every
 * pixel size. It also names the foods through the translator and converts Qt keys into numeric key
 * codes. Each glyph is drawn in a box of GlyphSize units and scaled to the requested pixels by
 * RenderScaled. ScanCodesArePositional tells VirtualKeyFromQt whether the scan code can be read as
 * the physical key.
 */
#include "ui/toolbar.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui/pictures.h"
#include "ui/sharp_icons.h"

namespace pumo {

namespace {

// Coordinates are in the glyph's GlyphSize units (20 x 20, or 7 x 12 for Debug); RenderScaled has
// already scaled the painter.
void DrawGlyph(QPainter& p, ToolGlyph glyph) {
  switch (glyph) {
    case ToolGlyph::Observe: {
      // An eye: the pet is looked at, not touched.
      QPainterPath eye;
      eye.moveTo(1.5, 10);
      eye.quadTo(10, 1, 18.5, 10);
      eye.quadTo(10, 19, 1.5, 10);
      p.setPen(QPen(QColor(40, 40, 40), 1.4));
      p.setBrush(Qt::white);
      p.drawPath(eye);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(60, 110, 200));
      p.drawEllipse(QPointF(10, 10), 4.2, 4.2);
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(10, 10), 2, 2);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8.6, 8.6), 0.9, 0.9);
      break;
    }
    case ToolGlyph::Examine: {
      // A test tube holding the sample.
      p.translate(10, 10);
      p.rotate(35);
      QPainterPath tube;
      tube.moveTo(-3.5, -9);
      tube.lineTo(-3.5, 5);
      tube.arcTo(QRectF(-3.5, 1.5, 7, 7), 180, 180);
      tube.lineTo(3.5, -9);
      // The red liquid is filled first; the outline and the rim line are then stroked over it, so
      // its edge lies under the glass line.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(210, 60, 60));
      p.drawRect(QRectF(-3.5, -1, 7, 6));
      p.drawEllipse(QRectF(-3.5, 1.5, 7, 7));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(40, 40, 40), 1.3));
      p.drawPath(tube);
      p.drawLine(QPointF(-5, -9), QPointF(5, -9));
      break;
    }
    case ToolGlyph::Debug: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(120, 120, 120));
      p.drawEllipse(QRectF(1, 3, 5, 6));
      break;
    }
    case ToolGlyph::Camera: {
      p.setPen(QPen(QColor(30, 30, 30), 1.2));
      p.setBrush(QColor(70, 70, 80));
      p.drawRoundedRect(QRectF(1.5, 5.5, 17, 11), 2, 2);
      p.drawRect(QRectF(6.5, 3, 7, 3));
      p.setBrush(QColor(170, 200, 240));
      p.drawEllipse(QPointF(10, 11), 3.8, 3.8);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(250, 220, 80));
      p.drawRect(QRectF(3, 7, 2.5, 1.8));
      break;
    }
    case ToolGlyph::Help: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(50, 110, 210));
      p.drawEllipse(QRectF(1, 1, 18, 18));
      // The pixel size is in units, so the question mark grows with the icon as the shapes do.
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(14);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::white);
      p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
  }
}

}  // namespace

// This size serves both as the icon's logical size and as its drawing box, so the two always
// agree.
QSize GlyphSize(ToolGlyph glyph) {
  return glyph == ToolGlyph::Debug ? QSize(7, 12) : QSize(20, 20);
}

QIcon FoodGlyph(int index) {
  // An index outside 0..kFoodCount-1 gives a null icon.
  if (index < 0 || index >= kFoodCount) return {};
  // Square glyphs only: the food is drawn in a square.
  return DrawnIcon(kFoodGlyphSize,
                   [index](const QSize& pixels) { return FoodImage(index, pixels.width()); });
}

QString FoodName(int index) {
  // QT_TRANSLATE_NOOP only marks the names for the translation tools in the Food context.
  // Translation happens at each call, so a translator installed later still applies.
  static const char* const kNames[kFoodCount] = {
      QT_TRANSLATE_NOOP("Food", "ご飯"),   QT_TRANSLATE_NOOP("Food", "麺"),
      QT_TRANSLATE_NOOP("Food", "肉"),     QT_TRANSLATE_NOOP("Food", "魚"),
      QT_TRANSLATE_NOOP("Food", "野菜"),   QT_TRANSLATE_NOOP("Food", "果物"),
      QT_TRANSLATE_NOOP("Food", "お菓子"), QT_TRANSLATE_NOOP("Food", "牛乳")};
  if (index < 0 || index >= kFoodCount) return {};
  return QCoreApplication::translate("Food", kNames[index]);
}

QIcon ToolGlyphIcon(ToolGlyph glyph) {
  const QSize units = GlyphSize(glyph);
  // The units are captured with the glyph, so every requested pixel size is drawn from the same
  // box.
  return DrawnIcon(units, [glyph, units](const QSize& pixels) {
    return RenderScaled(pixels, units, [glyph](QPainter& p) { DrawGlyph(p, glyph); });
  });
}

bool ScanCodesArePositional() {
  const QString platform = QGuiApplication::platformName();
  // True only for the X11 and Wayland platforms, where VirtualKeyFromQt reads the scan code as a
  // keycode; any other platform name gives false.
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

int VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, unsigned scanCode, bool positional) {
  // Keycodes 10..19 are the keys 1..9, 0 of the row above the letters (evdev 2..11).
  constexpr unsigned kDigitRowFirst = 10, kDigitRowLast = 19;
  // The physical digit row wins over the character Qt reports, so the digit comes out whatever the
  // layout or Shift produces: keycode 12 gives '1' + 2 = '3', and keycode 19 gives '0'.
  if (positional && scanCode >= kDigitRowFirst && scanCode <= kDigitRowLast)
    return scanCode == kDigitRowLast ? '0' : static_cast<int>('1' + (scanCode - kDigitRowFirst));
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  // Keypad digits move to 96..105, so keypad 5 gives 101; main-row digits keep their character
  // code.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
  // F1..F24 run on from 112, so F5 gives 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    // Only the keypad asterisk has a code; an asterisk off the keypad gives 0.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Both keys of each pair here give the same code.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // Any key not listed gives 0.
    default: return 0;
  }
}

}  // namespace pumo
