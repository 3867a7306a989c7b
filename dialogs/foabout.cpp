/*
 * The About dialog lays out its widgets at fixed places in the constructor, then a 50 ms timer
 * calls TimerTimer, which draws one frame of the logo into the logo_ bitmap, using tag_ as the
 * frame number. AboutLogoBox keeps a reference to that bitmap and repaints it on each update. The
 * "+AR" label stays hidden until a frame reports it visible, then takes that frame's colour.
 * Closing deletes the dialog, and the Fo_About pointer then reads empty.
 */
#include "dialogs/foabout.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>

#include "app/title.h"
#include "drawing/about_logo.h"
#include "drawing/qpainter_canvas.h"

namespace pumo {

QPointer<TFo_About> Fo_About;

// The paint box of the logo: shows the last frame drawn.
class AboutLogoBox : public QWidget {
 public:
  // The box keeps a reference rather than a copy, so each paint shows the bitmap as the timer last
  // left it; the bitmap must outlive the box.
  AboutLogoBox(const Bitmap& logo, QWidget* parent) : QWidget(parent), logo_(logo) {
    // The image fills the whole box, whose size is the logo's, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The QImage wraps the bitmap's pixels without copying them, four bytes per pixel and row
    // after row.
    const QImage image(reinterpret_cast<const uchar*>(logo_.pixels.data()), logo_.width,
                       logo_.height, logo_.width * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
  }

 private:
  const Bitmap& logo_;
};

namespace {

// A line along the top edge, drawn sunken like a dialog's separator.
class TopBevel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // A dark row over a light row reads as a sunken line; the rest of the widget's height is left
  // unpainted.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
  }
};

// Stands in for the application icon until the program has one of its own.
QPixmap PlaceholderIcon() {
  QPixmap pixmap(32, 32);
  // Transparent, so the corners outside the ellipse show what lies behind the icon.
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
  p.drawText(QRect(4, 6, 24, 22), Qt::AlignCenter, QString::fromUtf8("ぷ"));
  return pixmap;
}

// The logo's background takes the dialog's face colour so that it blends into the window.
Colour FaceColour(const QWidget* widget) {
  const QColor c = widget->palette().color(QPalette::Window);
  return MakeColour(c.red(), c.green(), c.blue());
}

}  // namespace

TFo_About::TFo_About(QWidget* owner) : QDialog(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  // Tahoma where it exists, else a face of similar width, so the texts keep to their places.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(330, 113);

  Im_Icon = new QLabel(this);
  QIcon appIcon = QApplication::windowIcon();
  // With no application icon set, the placeholder is drawn instead; the label takes the pixmap's
  // size.
  const QPixmap icon = appIcon.isNull() ? PlaceholderIcon() : appIcon.pixmap(32, 32);
  Im_Icon->setPixmap(icon);
  Im_Icon->setGeometry(8, 8, icon.width(), icon.height());

  La_AppTitle = new QLabel(QString::fromUtf8(kApplicationTitle), this);
  La_AppTitle->move(48, 8);
  La_AppTitle->adjustSize();

  Bevel1 = new TopBevel(this);
  Bevel1->setGeometry(24, 52, 297, 9);

  logo_.SetSize(kAboutLogoWidth, kAboutLogoHeight);
  // Until the first tick, 50 ms later, the box shows a plain patch of face colour.
  logo_.Fill(FaceColour(this));
  PB_APGS = new AboutLogoBox(logo_, this);
  PB_APGS->setGeometry(8, 64, kAboutLogoWidth, kAboutLogoHeight);

  Label1 = new QLabel(QStringLiteral("Advanced Pumo"), this);
  Label1->move(117, 64);
  Label1->adjustSize();

  La_PlusAR = new QLabel(QStringLiteral("+AR"), this);
  QFont arFont(QStringLiteral("Arial"));
  arFont.setPixelSize(21);
  arFont.setBold(true);
  arFont.setItalic(true);
  La_PlusAR->setFont(arFont);
  La_PlusAR->setGeometry(73, 83, 42, 24);
  // Only TimerTimer shows this label, and nothing hides it again.
  La_PlusAR->hide();

  Label3 = new QLabel(QStringLiteral("Rodedavo Daziva +VE(R)"), this);
  Label3->move(131, 83);
  Label3->adjustSize();

  Bu_OK = new QPushButton(QStringLiteral("OK"), this);
  Bu_OK->setGeometry(256, 80, 66, 25);
  Bu_OK->setDefault(true);
  connect(Bu_OK, &QPushButton::clicked, this, &QDialog::accept);

  Timer = new QTimer(this);
  Timer->setInterval(50);
  connect(Timer, &QTimer::timeout, this, &TFo_About::TimerTimer);
  Timer->start();
}

TFo_About::~TFo_About() = default;

void TFo_About::TimerTimer() {
  AboutPlusAR plusAR;
  {
    // The canvas lives only in this block, so it is gone before the box is asked to repaint.
    QPainterCanvas canvas(logo_);
    plusAR = DrawAboutLogo(canvas, tag_, FaceColour(this));
  }
  if (plusAR.visible) {
    QPalette palette = La_PlusAR->palette();
    palette.setColor(QPalette::WindowText, ToQColor(plusAR.colour));
    La_PlusAR->setPalette(palette);
    La_PlusAR->show();
  }
  PB_APGS->update();
  // The counter moves on after drawing, so the first frame is drawn with 0.
  ++tag_;
}

void TFo_About::keyPressEvent(QKeyEvent* event) {
  // Escape closes at any frame, whichever control has the focus.
  if (event->key() == Qt::Key_Escape) {
    // Escape is handled here before QDialog sees the key; other keys pass on.
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace pumo
