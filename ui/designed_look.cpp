// The shared look of the fixed-size dialogs; see designed_look.h.
#include "ui/designed_look.h"

namespace pumo {

QFont DesignedFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelSize);
  return font;
}

void UseDesignedLook(QDialog& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  dialog.setFont(DesignedFont(11));
}

bool NarrowOrShrink(QFont& font) {
  constexpr int kMinStretch = 85, kMinPixelSize = 6;
  // A font with no stretch set reports AnyStretch, which counts as 100 %, so the first call sets
  // 99.
  const int stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
  if (stretch > kMinStretch) {
    font.setStretch(stretch - 1);
  } else if (font.pixelSize() > kMinPixelSize) {
    // Only reached once the stretch is down to 85, which it keeps: an 11-pixel font steps through
    // 99 … 85 % first, and only then goes to 10 pixels.
    font.setPixelSize(font.pixelSize() - 1);
  } else {
    // The font is left as it was, so callers stop here and let the text be cut.
    return false;
  }
  return true;
}

}  // namespace pumo
