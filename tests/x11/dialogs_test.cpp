// The dialogs on a real X server under a window manager. The About box was laid out for fonts a
// Linux desktop lacks: its texts must still fit their places in the faces this desktop has, at
// its own scale and at twice it. The name dialog must answer the keys a player really presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/about_logo.h"
#include "ui/about_dialog.h"
#include "ui/name_dialog.h"
#include "ui/pictures.h"
#include "ui/qpainter_canvas.h"

namespace pumo {
namespace {

// Draws a label's text as the label does, but on an open canvas that clips nothing, and returns
// where its ink lands in the parent's coordinates (logical pixels, widened to whole ones). Ink
// that the label's own edge would cut shows up outside the label's geometry.
QRect InkOf(const QLabel* label, qreal dpr) {
  constexpr int kPad = 64;
  QImage image((label->size() + QSize(2 * kPad, 2 * kPad)) * dpr,
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(label->font());
    painter.setPen(Qt::black);
    painter.drawText(label->contentsRect().translated(kPad, kPad),
                     static_cast<int>(label->alignment()) | Qt::TextDontClip, label->text());
  }
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  const QPoint topLeft(static_cast<int>(std::floor(left / dpr)),
                       static_cast<int>(std::floor(top / dpr)));
  const QPoint end(static_cast<int>(std::ceil((right + 1) / dpr)),
                   static_cast<int>(std::ceil((bottom + 1) / dpr)));
  return QRect(topLeft, end - QPoint(1, 1)).translated(label->pos() - QPoint(kPad, kPad));
}

std::string Show(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// The places the box gives its texts: each keeps its designed top-left corner and may use the
// room up to the next control or the box's edge (an 8-pixel margin on the right, as on the
// left); "+AR" has the box drawn for it.
struct LabelPlace {
  const char* name;
  QLabel* AboutDialog::*label;
  QRect room;
  bool designedBox;    // the label keeps the room's size exactly
  int designedPixels;  // the designed font's pixel size
  bool plentyOfRoom;   // its text fits the designed font with room to spare, so it keeps it
};

const LabelPlace kPlaces[] = {
    {"titleLabel", &AboutDialog::titleLabel, QRect(QPoint(48, 8), QPoint(321, 51)), false, 11,
     true},
    {"productLabel", &AboutDialog::productLabel, QRect(QPoint(117, 64), QPoint(255, 82)), false, 11,
     true},
    {"creditLabel", &AboutDialog::creditLabel, QRect(QPoint(131, 83), QPoint(255, 112)), false, 11,
     false},
    {"plusArLabel", &AboutDialog::plusArLabel, QRect(73, 83, 42, 24), true, 21, false},
};

// Opens the box, with the program's icon, and runs its animation to a still picture, frame by
// frame without a clock.
QPointer<AboutDialog> OpenAboutBoxAfterItsAnimation() {
  QApplication::setWindowIcon(ApplicationIcon());
  QPointer<AboutDialog> about = new AboutDialog(nullptr);
  about->animationTimer->stop();
  about->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
  while (about->animationFrame() <= 92) about->Animate();
  return about;
}

TEST(AboutBox, TextsFitTheirPlacesAtThisScale) {
  // A run started by the cases below says what it must be running with.
  const QByteArray expected = qgetenv("PUMO_EXPECT_PIXEL_RATIO");
  const QStringList absentFaces =
      QString::fromUtf8(qgetenv("PUMO_EXPECT_NONE_OF")).split(',', Qt::SkipEmptyParts);
  QPointer<AboutDialog> about = OpenAboutBoxAfterItsAnimation();
  const qreal dpr = about->devicePixelRatioF();
  if (!expected.isEmpty()) {
    ASSERT_EQ(dpr, expected.toDouble());
  }
  EXPECT_EQ(about->size(), QSize(330, 113));
  EXPECT_EQ(about->font().pixelSize(), 11);
  EXPECT_TRUE(about->plusArLabel->isVisible());
  EXPECT_EQ(about->iconLabel->geometry(), QRect(8, 8, 32, 32)) << "the icon's size, not its pixels";

  for (const LabelPlace& place : kPlaces) {
    SCOPED_TRACE(place.name);
    const QLabel* label = about->*place.label;
    const QRect at = label->geometry();
    const QString face = QFontInfo(label->font()).family();
    for (const QString& absent : absentFaces)
      ASSERT_FALSE(face.startsWith(absent)) << face.toStdString() << " should be hidden";
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(at.topLeft(), place.room.topLeft()) << "keeps its designed place";
    if (place.designedBox) {
      EXPECT_EQ(at, place.room) << "keeps its designed box";
    }
    EXPECT_TRUE(place.room.contains(at)) << Show(at) << " in " << Show(place.room);
    const QRect ink = InkOf(label, dpr);
    EXPECT_TRUE(at.contains(ink)) << "ink " << Show(ink) << " cut by the label " << Show(at);
    const QFontMetricsF fm(label->font());
    EXPECT_LE(label->contentsMargins().left() + fm.horizontalAdvance(label->text()), at.width())
        << "the text is wider than its label";
    EXPECT_LE(label->font().pixelSize(), place.designedPixels) << "never larger than designed";
    if (place.plentyOfRoom) {
      EXPECT_EQ(label->font().toString().toStdString(), about->font().toString().toStdString())
          << "a text that fits keeps the designed font";
    }
  }
  EXPECT_TRUE(about->plusArLabel->font().bold() && about->plusArLabel->font().italic());

  // No control overlaps another, and all stay inside the box.
  std::vector<const QWidget*> controls;
  for (const QWidget* w : about->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    controls.push_back(w);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect a = controls[i]->geometry();
    EXPECT_TRUE(about->rect().contains(a)) << controls[i]->metaObject()->className() << Show(a);
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const QRect b = controls[j]->geometry();
      EXPECT_FALSE(a.intersects(b)) << Show(a) << " overlaps " << Show(b);
    }
  }
  about->close();
}

// Runs one case of this program again in a fresh copy of it with more environment: the scale
// and the fonts are fixed when an application starts.
void ExpectCasePassesWith(const char* name, const QProcessEnvironment& extra) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(extra);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + QString::fromUtf8(name)});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QByteArray("[       OK ] ") + name)) << output.toStdString();
}

void ExpectFitCheckPassesWith(const QProcessEnvironment& extra) {
  ExpectCasePassesWith("AboutBox.TextsFitTheirPlacesAtThisScale", extra);
}

// A fonts configuration that hides the faces whose files match the globs, written into dir.
QString FontsWithout(const QTemporaryDir& dir, const QStringList& globs) {
  QFile conf(dir.filePath("fonts.conf"));
  EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
  QString rejected;
  for (const QString& glob : globs) rejected += "<glob>" + glob + "</glob>";
  conf.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont>%1</rejectfont></selectfont>
</fontconfig>
)")
                 .arg(rejected)
                 .toUtf8());
  return conf.fileName();
}

TEST(AboutBox, TextsFitTheirPlacesAtTwiceTheScale) {
  QProcessEnvironment env;
  env.insert("QT_SCALE_FACTOR", "2");
  env.insert("PUMO_EXPECT_PIXEL_RATIO", "2");
  ExpectFitCheckPassesWith(env);
}

TEST(AboutBox, TextsFitTheirPlacesInAWideFallbackFace) {
  // A desktop without any face of Tahoma's or Arial's widths falls back to its default face,
  // often a wide one. The faces that would stand in are hidden from the fonts configuration.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcessEnvironment env;
  env.insert("FONTCONFIG_FILE", FontsWithout(dir, {"*/NimbusSans*", "*/Liberation*", "*/[Aa]rial*",
                                                   "*/[Tt]ahoma*", "*/[Hh]elvetica*"}));
  env.insert("PUMO_EXPECT_NONE_OF", "Nimbus Sans,Liberation Sans,Arial,Tahoma,Helvetica");
  ExpectFitCheckPassesWith(env);
  env.insert("QT_SCALE_FACTOR", "2");
  env.insert("PUMO_EXPECT_PIXEL_RATIO", "2");
  ExpectFitCheckPassesWith(env);
}

TEST(AboutBox, LogoLettersStayInsideTheirBox) {
  // From frame 55 on every letter stands in its place; none may reach past the 65x41 box,
  // where the paint box would cut it. Drawn on a larger picture to see what would be cut.
  constexpr Colour kFace = 0xC8D0D4;
  for (int n = 55; n <= 95; ++n) {
    Bitmap picture(kAboutLogoWidth + 40, kAboutLogoHeight + 40);
    picture.Fill(kFace);
    {
      QPainterCanvas canvas(picture);
      DrawAboutLogo(canvas, n, kFace);
    }
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (x < kAboutLogoWidth && y < kAboutLogoHeight) continue;
        ASSERT_EQ(picture.PixelColour(x, y), kFace) << "frame " << n << " at " << x << "," << y;
      }
    }
  }
}

TEST(AboutBox, LogoLettersStayInsideTheirBoxInAnyFace) {
  // The logo's face is whatever stands in for Tahoma's bold italic on this desktop. Debian's
  // minimal set of fonts (fonts-dejavu-core without fonts-dejavu-extra) has no oblique or
  // condensed DejaVu: Qt then slants the upright bold itself, and its "S" leans past the box at
  // full size. The letters must shrink to fit whatever face that is.
  const QStringList extraDejaVu = {"*/DejaVuSansCondensed*",     "*/DejaVuSerifCondensed*",
                                   "*/DejaVuSans-*Oblique*",     "*/DejaVuSans-Oblique*",
                                   "*/DejaVuSansMono-*Oblique*", "*/DejaVuSerif-*Italic*",
                                   "*/DejaVuSans-ExtraLight*",   "*/[Tt]ahoma*"};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcessEnvironment env;
  env.insert("FONTCONFIG_FILE", FontsWithout(dir, extraDejaVu));
  ExpectCasePassesWith("AboutBox.LogoLettersStayInsideTheirBox", env);
  // And with the wide fallback of a desktop without any face of Tahoma's or Arial's widths.
  env.insert("FONTCONFIG_FILE",
             FontsWithout(dir, extraDejaVu + QStringList{"*/NimbusSans*", "*/Liberation*",
                                                         "*/[Aa]rial*", "*/[Hh]elvetica*"}));
  ExpectCasePassesWith("AboutBox.LogoLettersStayInsideTheirBox", env);
}

void RunTool(const QString& program, const QStringList& args) {
  ASSERT_EQ(QProcess::execute(program, args), 0)
      << program.toStdString() << ' ' << args.join(' ').toStdString();
}

// Presses keys as a player does: through the X server, into the focused window.
void Xdotool(const QStringList& args) { RunTool("xdotool", args); }

// The name dialog, opened as the game opens it and focused by the window manager.
class NameDialogX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(dialog.nameEdit->hasFocus());
  }
  void TearDown() override { dialog.done(QDialog::Accepted); }

  bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

  NameDialog dialog;
};

TEST_F(NameDialogX11, EscapeLeavesItOpen) {
  Xdotool({"key", "Escape"});
  // X delivers keys in order: once the letter typed after it is in, Escape has been handled.
  Xdotool({"type", "x"});
  ASSERT_TRUE(WaitFor([&] { return dialog.nameEdit->text() == "x"; }));
  EXPECT_TRUE(dialog.isVisible());
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.petName, "x");
}

TEST_F(NameDialogX11, TheCloseBoxKeepsTheTypedName) {
  Xdotool({"type", "Mugi"});
  ASSERT_TRUE(WaitFor([&] { return dialog.nameEdit->text() == "Mugi"; }));
  Xdotool({"key", "alt+F4"});  // the window manager's close, as its close box does
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.petName, "Mugi");
}

TEST_F(NameDialogX11, ARefusedLetterIsNamedOnScreenUntilTheNextKey) {
  const QColor face = dialog.palette().color(QPalette::Window);
  // A keyboard with a key of its own for "ë" (xdotool would otherwise map one for a moment,
  // which the program may read only after it has been taken back).
  RunTool("setxkbmap", {"al"});
  Xdotool({"type", "Zoë"});
  ASSERT_TRUE(WaitFor([&] { return dialog.hintLabel->isVisible(); }));
  EXPECT_EQ(dialog.nameEdit->text(), "Zo");
  EXPECT_EQ(dialog.hintLabel->text(), QString::fromUtf8("「ë」は名前に使えません"));
  // The window itself grew to show the hint line, and the line is drawn on the screen.
  ASSERT_TRUE(WaitFor([&] { return dialog.windowHandle()->height() == dialog.height(); }));
  EXPECT_GT(dialog.height(), NameDialog::kHeight);
  QApplication::processEvents();
  const QRect line(dialog.hintLabel->mapToGlobal(QPoint(0, 0)), dialog.hintLabel->size());
  const QImage shot =
      dialog.screen()->grabWindow(0, line.x(), line.y(), line.width(), line.height()).toImage();
  int drawn = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) drawn += shot.pixelColor(x, y) != face;
  EXPECT_GT(drawn, 0) << "the hint line is blank on the screen";

  Xdotool({"type", "y"});
  ASSERT_TRUE(WaitFor([&] { return dialog.nameEdit->text() == "Zoy"; }));
  EXPECT_FALSE(dialog.hintLabel->isVisible());
  ASSERT_TRUE(WaitFor([&] { return dialog.windowHandle()->height() == NameDialog::kHeight; }));
  EXPECT_EQ(dialog.size(), QSize(NameDialog::kWidth, NameDialog::kHeight));
}

}  // namespace
}  // namespace pumo
