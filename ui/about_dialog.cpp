#include "ui/about_dialog.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/title.h"
#include "drawing/about_logo.h"
#include "ui/designed_look.h"
#include "ui/qpainter_canvas.h"

namespace pumo {

QPointer<AboutDialog> aboutDialog;

namespace {

// The logo painted straight onto its box through QPainter, in the box's logical pixels: on a
// screen with more device pixels than that, the letters are drawn with all of them rather than
// enlarged from the 65x41 picture. The logo is made of a filled rectangle and texts, drawn here
// as on the picture: the same faces and sizes, each text's cell at the same place. Shapes,
// lines and pictures have no part in it and draw nothing.
class LogoScreenCanvas : public Canvas {
 public:
  explicit LogoScreenCanvas(QPainter& painter) : painter_(painter) {}

  void SetPen(Colour, int) override {}
  void SetBrush(Colour colour, BrushStyle style) override {
    brush_ = colour;
    clear_ = style == BrushStyle::Clear;
  }
  void SetBrushStyle(BrushStyle style) override { clear_ = style == BrushStyle::Clear; }
  void SetFont(const FontSpec& font) override { font_ = font; }
  void FillRect(int left, int top, int right, int bottom) override {
    if (right > left && bottom > top)
      painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_));
  }
  void Ellipse(int, int, int, int) override {}
  void Pie(int, int, int, int, int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int x, int y, const std::string& utf8) override {
    const QFont font = QPainterCanvas::MakeFont(font_);
    const QFontMetrics metrics(font);
    const QString text = QString::fromStdString(utf8);
    if (!clear_)
      painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                        ToQColor(brush_));
    painter_.setFont(font);
    painter_.setPen(ToQColor(font_.colour));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
  }
  int TextWidth(const std::string& utf8) override {
    return QFontMetrics(QPainterCanvas::MakeFont(font_))
        .horizontalAdvance(QString::fromStdString(utf8));
  }
  int TextHeight(const std::string&) override {
    return QFontMetrics(QPainterCanvas::MakeFont(font_)).height();
  }
  TextBox TextInk(const std::string& utf8) override { return QPainterCanvas::InkOf(font_, utf8); }
  void Draw(int, int, const Bitmap&, bool) override {}
  void StretchDraw(int, int, int, int, const Bitmap&) override {}

 private:
  QPainter& painter_;
  Colour brush_ = clWhite;
  bool clear_ = false;
  FontSpec font_;
};

}  // namespace

// The paint box of the logo: shows the last frame drawn. At a pixel ratio of 1 that is the
// picture itself; above it, the same frame drawn again at the screen's resolution.
class AboutLogoBox : public QWidget {
 public:
  AboutLogoBox(const Bitmap& logo, QWidget* parent) : QWidget(parent), logo_(logo) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The frame now in the picture, drawn on the face colour.
  void ShowFrame(int n, Colour face) {
    frame_ = n;
    face_ = face;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (frame_ >= 0 && devicePixelRatio() != 1) {
      LogoScreenCanvas canvas(painter);
      DrawAboutLogo(canvas, frame_, face_);
      return;
    }
    const QImage image(reinterpret_cast<const uchar*>(logo_.pixels.data()), logo_.width,
                       logo_.height, logo_.width * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
  }

 private:
  const Bitmap& logo_;
  int frame_ = -1;  // none yet: the picture is the plain face colour
  Colour face_ = clWhite;
};

namespace {

// A line along the top edge, drawn sunken like a dialog's separator.
class TopBevel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
  }
};

// Stands in for the application icon until the program has one of its own; drawn for the
// screen's pixel ratio.
QPixmap PlaceholderIcon(qreal ratio) {
  QPixmap pixmap(QSize(32, 32) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(96, 16, 0), 2));
  p.setBrush(QColor(200, 60, 30));
  p.drawEllipse(QRectF(4, 6, 24, 22));
  p.setPen(Qt::white);
  QFont f(QPainterCanvas::DefaultFamily());
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  // The first letter of the game's name, in the player's language.
  p.drawText(QRect(4, 6, 24, 22), Qt::AlignCenter, AboutDialog::tr("ぷ"));
  return pixmap;
}

Colour FaceColour(const QWidget* widget) {
  const QColor c = widget->palette().color(QPalette::Window);
  return MakeColour(c.red(), c.green(), c.blue());
}

// Where each label may draw. The box keeps an 8-pixel margin on the right like the icon's on
// the left, and texts keep a few pixels clear of the OK button so they never seem to run
// under it.
constexpr int kRightEdge = 330 - 8;
constexpr int kBottomEdge = 113;
constexpr int kBevelTop = 52;
constexpr int kOkLeft = 256;
constexpr int kGapToButton = 4;
const QRect kTitleRoom(QPoint(48, 8), QPoint(kRightEdge - 1, kBevelTop - 1));
const QRect kLabel1Room(QPoint(117, 64), QPoint(kOkLeft - kGapToButton - 1, 83 - 1));
const QRect kLabel3Room(QPoint(131, 83), QPoint(kOkLeft - kGapToButton - 1, kBottomEdge - 1));
const QRect kPlusARBox(73, 83, 42, 24);

// A one-line label as QLabel lays it out (left-aligned, centred vertically), in a font.
struct LineFit {
  QSize size;    // the label's size
  int lead = 0;  // left margin making room for ink that leans out left of the pen's start
  bool fits = false;
};

LineFit MeasureLine(const QFont& font, const QString& text, const QSize& room, bool keepSize) {
  const QFontMetricsF fm(font);
  const QRectF ink = fm.tightBoundingRect(text);
  LineFit fit;
  fit.lead = ink.left() < 0 ? static_cast<int>(std::ceil(-ink.left())) : 0;
  // An antialiased outline may tint one more pixel beyond its box.
  const double width = fit.lead + std::max(fm.horizontalAdvance(text), ink.right() + 1);
  const double inkTop = fm.ascent() + ink.top() - 1, inkBottom = fm.ascent() + ink.bottom() + 1;
  // Letters of a fallback face (the Japanese ones, say) may reach above or below the line box
  // of the label's own face; the label is made tall enough to hold them, and since it centres
  // the line box, it grows by twice what sticks out.
  const double lineHeight = fm.height();
  const double height = std::max({lineHeight, lineHeight - 2 * inkTop, 2 * inkBottom - lineHeight});
  fit.size = keepSize ? room
                      : QSize(std::min(room.width(), static_cast<int>(std::ceil(width))),
                              std::min(room.height(), static_cast<int>(std::ceil(height))));
  const double shift = (fit.size.height() - lineHeight) / 2;
  fit.fits =
      width <= fit.size.width() && shift + inkTop >= 0 && shift + inkBottom <= fit.size.height();
  return fit;
}

// Gives a label the largest font, up to its designed one, in which its text fits the room:
// first narrower, then smaller. The label keeps the room's top-left corner; it takes the
// room's whole size when keepSize, else just what its text needs.
void FitLabel(QLabel* label, const QRect& room, bool keepSize) {
  QFont font = label->font();
  LineFit fit = MeasureLine(font, label->text(), room.size(), keepSize);
  while (!fit.fits) {
    // As small as still readable: let the edge cut what is left.
    if (!NarrowOrShrink(font)) break;
    fit = MeasureLine(font, label->text(), room.size(), keepSize);
  }
  label->setFont(font);
  label->setContentsMargins(fit.lead, 0, 0, 0);
  label->setGeometry(QRect(room.topLeft(), fit.size));
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("バージョン情報"));
  // FitLabel squeezes what is still too wide for the face the desktop has.
  UseDesignedLook(*this);
  setFixedSize(330, 113);

  iconLabel = new QLabel(this);
  QIcon appIcon = QApplication::windowIcon();
  const QPixmap icon =
      appIcon.isNull() ? PlaceholderIcon(devicePixelRatio()) : appIcon.pixmap(32, 32);
  iconLabel->setPixmap(icon);
  // At a pixel ratio above 1 the picture has more pixels than it covers: the label takes the
  // size it shows at, not its pixel count.
  iconLabel->setGeometry(QRect(QPoint(8, 8), icon.deviceIndependentSize().toSize()));

  titleLabel = PlainLabel(QCoreApplication::translate("Title", kApplicationTitle), this);
  FitLabel(titleLabel, kTitleRoom, false);

  bevel = new TopBevel(this);
  bevel->setGeometry(24, 52, 297, 9);

  logo_.SetSize(kAboutLogoWidth, kAboutLogoHeight);
  logo_.Fill(FaceColour(this));
  logoBox = new AboutLogoBox(logo_, this);
  logoBox->setGeometry(8, 64, kAboutLogoWidth, kAboutLogoHeight);

  productLabel = PlainLabel(QStringLiteral("Advanced Pumo"), this);
  FitLabel(productLabel, kLabel1Room, false);

  plusArLabel = PlainLabel(QStringLiteral("+AR"), this);
  // Arial or a face with its widths; even Arial's italic leans a pixel or two out of the box
  // drawn for it, so this one is fitted too.
  QFont arFont;
  arFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  arFont.setPixelSize(21);
  arFont.setBold(true);
  arFont.setItalic(true);
  plusArLabel->setFont(arFont);
  FitLabel(plusArLabel, kPlusARBox, true);
  plusArLabel->hide();

  creditLabel = PlainLabel(QStringLiteral("Rodedavo Daziva +VE(R)"), this);
  FitLabel(creditLabel, kLabel3Room, false);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setGeometry(256, 80, 66, 25);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  animationTimer = new QTimer(this);
  animationTimer->setInterval(50);
  connect(animationTimer, &QTimer::timeout, this, &AboutDialog::Animate);
  animationTimer->start();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::Animate() {
  AboutPlusAR plusAR;
  const Colour face = FaceColour(this);
  {
    QPainterCanvas canvas(logo_);
    plusAR = DrawAboutLogo(canvas, tag_, face);
  }
  if (plusAR.visible) {
    QPalette palette = plusArLabel->palette();
    palette.setColor(QPalette::WindowText, ToQColor(plusAR.colour));
    plusArLabel->setPalette(palette);
    plusArLabel->show();
  }
  logoBox->ShowFrame(tag_, face);
  ++tag_;
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
  // Escape closes at any frame, whichever control has the focus.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace pumo
