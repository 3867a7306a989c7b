// The windows on a scaled screen. ctest runs these cases at the scales 1, 2, 1.5 and 1.25
// (QT_SCALE_FACTOR, set before the application starts). The view stays a picture of its own size
// in pixels: each pixel of the game a sharp block on the screen, the mouse landing on the pixel
// it is over, the photograph as large as the view is in pixels. What is drawn for the screen
// (the toolbar's glyphs, the About box's logo, the boxes' symbols) uses every device pixel
// rather than enlarging a picture made for a scale of 1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/datetime.h"
#include "game/jpeg.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/jpeg_file.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/sharp_icons.h"

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

qreal Ratio() { return qApp->devicePixelRatio(); }

// The scale ctest asked for is the one the application runs at: a scale that did not take would
// pass every case below without testing anything (as once when the pinned environment removed
// it). Run by hand, the case takes QT_SCALE_FACTOR as given.
void ExpectAskedScale() {
  QByteArray asked = qgetenv("PUMO_TEST_SCALE_FACTOR");
  if (asked.isEmpty()) asked = qgetenv("QT_SCALE_FACTOR");
  if (!asked.isEmpty()) {
    ASSERT_DOUBLE_EQ(Ratio(), asked.toDouble());
  }
}

// The first and last picture pixel a device pixel [d, d + 1) overlaps along one axis.
std::pair<int, int> Covered(int d, qreal ratio, int size) {
  const int first = static_cast<int>(std::floor(d / ratio));
  const int last = static_cast<int>(std::ceil((d + 1) / ratio)) - 1;
  return {std::clamp(first, 0, size - 1), std::clamp(last, 0, size - 1)};
}

// Whether `shown` (device pixels) is `picture` (logical pixels) enlarged without blur: a device
// pixel wholly inside one picture pixel has exactly its colour, and one across the edge of two
// (only at fractional ratios) lies between their colours, channel by channel.
::testing::AssertionResult ShowsSharply(const QImage& shown, const Bitmap& picture, qreal ratio) {
  const QSize expected(static_cast<int>(std::lround(picture.width * ratio)),
                       static_cast<int>(std::lround(picture.height * ratio)));
  if (shown.size() != expected)
    return ::testing::AssertionFailure()
           << "shown " << shown.width() << "x" << shown.height() << ", expected "
           << expected.width() << "x" << expected.height();
  long long wrong = 0;
  std::string first;
  for (int j = 0; j < shown.height(); ++j) {
    const auto [y0, y1] = Covered(j, ratio, picture.height);
    for (int i = 0; i < shown.width(); ++i) {
      const auto [x0, x1] = Covered(i, ratio, picture.width);
      const QRgb got = shown.pixel(i, j);
      const int channel[3] = {qRed(got), qGreen(got), qBlue(got)};
      bool ok = true;
      for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const Colour p = picture.PixelColour(x, y);
            const int v = c == 0 ? RedOf(p) : c == 1 ? GreenOf(p) : BlueOf(p);
            low = std::min(low, v);
            high = std::max(high, v);
          }
        // Between two colours, the smoothing may round a step beyond them.
        const int slack = x0 == x1 && y0 == y1 ? 0 : 1;
        ok = ok && channel[c] >= low - slack && channel[c] <= high + slack;
      }
      if (!ok && wrong++ == 0)
        first = "device pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") over (" +
                std::to_string(x0) + ".." + std::to_string(x1) + ", " + std::to_string(y0) + ".." +
                std::to_string(y1) + ")";
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << wrong << " device pixels blurred or misplaced, first " << first;
}

// How many pixels of two pictures of the same size differ by more than a trace in some channel.
int Differing(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      n += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
           std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8;
    }
  return n;
}

// How two pictures of the same size differ over their colour channels (0..255): on average, and
// at most.
struct ChannelDifference {
  double mean = 0;
  int largest = 0;
};
ChannelDifference Difference(const QImage& a, const QImage& b) {
  ChannelDifference d;
  double sum = 0;
  for (int j = 0; j < a.height(); ++j)
    for (int i = 0; i < a.width(); ++i) {
      const QRgb p = a.pixel(i, j), q = b.pixel(i, j);
      for (const int gap : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q))}) {
        sum += gap;
        d.largest = std::max(d.largest, gap);
      }
    }
  d.mean = sum / (3.0 * a.width() * a.height());
  return d;
}

// `small` enlarged to `size` by repeating pixels: what a picture made for a scale of 1 becomes
// on this screen at best.
QImage Repeated(const QImage& small, const QSize& size) {
  return small.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The real main window over a saved pet, shown, its timer stopped so that the test says when a
// tick runs; no camera, so the view shows the stand-in picture with the caution's texts.
class HiDpiWindowTest : public ::testing::Test {
 protected:
  HiDpiWindowTest() { window = testing::ShownWindowOverSavedPet(tp, folder.path()); }
  void SetUp() override { ExpectAskedScale(); }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(HiDpiWindowTest, TheViewShowsEachPixelOfTheGameAsASharpBlock) {
  window->Tick();
  const Bitmap& composed = window->game().view.composed;
  ASSERT_EQ(window->viewBox->size(), QSize(composed.width, composed.height));
  const QPixmap grab = window->viewBox->grab();
  EXPECT_DOUBLE_EQ(grab.devicePixelRatio(), Ratio());
  EXPECT_TRUE(ShowsSharply(grab.toImage(), composed, Ratio()));
}

// One-pixel stripes: every pixel keeps its share of the screen, also where the ratio gives it no
// whole number of device pixels (repeating pixels would make every other stripe twice as wide
// at 1.5), and nothing is blurred away.
TEST(HiDpiPaintBox, StripesOfOnePixelKeepTheirShareOfTheScreen) {
  ExpectAskedScale();
  for (const bool across : {true, false}) {
    SCOPED_TRACE(across ? "columns" : "rows");
    Bitmap stripes(12, 8);
    for (int y = 0; y < stripes.height; ++y)
      for (int x = 0; x < stripes.width; ++x)
        stripes.SetPixelColour(x, y, ((across ? x : y) % 2) ? clWhite : clBlack);
    PaintBox box;
    box.resize(stripes.width, stripes.height);
    box.Show(&stripes);
    const QImage shown = box.grab().toImage();
    EXPECT_TRUE(ShowsSharply(shown, stripes, Ratio()));
    double white = 0;
    for (int j = 0; j < shown.height(); ++j)
      for (int i = 0; i < shown.width(); ++i) white += qGreen(shown.pixel(i, j)) / 255.0;
    EXPECT_NEAR(white / (shown.width() * shown.height()), 0.5, 0.01);
  }
}

// How the view was put on the screen before it was written straight into the window's memory:
// through the painter, repeated up to the next whole ratio and smoothed down to the screen's.
// The direct path must look the same: equal at whole ratios, within one level per channel at
// 1.5, whose blends are half and half, and two at other fractional ratios (the painter blends
// rows first, the direct path columns first, and each rounds down).
int PainterTolerance(qreal ratio) { return ratio == std::ceil(ratio) ? 0 : ratio == 1.5 ? 1 : 2; }
QImage ThroughThePainter(const Bitmap& picture, qreal ratio) {
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                     picture.height, picture.width * 4, QImage::Format_RGB32);
  QImage out(QSize(static_cast<int>(std::lround(picture.width * ratio)),
                   static_cast<int>(std::lround(picture.height * ratio))),
             QImage::Format_RGB32);
  out.setDevicePixelRatio(ratio);
  QPainter painter(&out);
  const int whole = static_cast<int>(std::ceil(ratio));
  if (whole == ratio) {
    painter.drawImage(QPoint(0, 0), image);
  } else {
    const QImage enlarged = image.scaled(image.size() * whole);  // unsmoothed: repeated
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, image.width(), image.height()), enlarged);
  }
  return out;
}

// A picture with an edge at every pixel: each channel its own pattern of steps.
Bitmap Checkered(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetPixelColour(
          x, y, MakeColour((x * 37 + y * 11) & 255, (x * x + 3 * y) & 255, ((x ^ y) * 29) & 255));
  return picture;
}

TEST_F(HiDpiWindowTest, TheViewLooksAsItDidThroughThePainter) {
  window->Tick();
  const Bitmap& composed = window->game().view.composed;
  const QImage shown = window->viewBox->grab().toImage();
  const QImage before = ThroughThePainter(composed, Ratio());
  ASSERT_EQ(shown.size(), before.size());
  EXPECT_LE(Difference(shown, before).largest, PainterTolerance(Ratio()));
}

TEST(HiDpiPaintBox, APictureOfEdgesLooksAsItDidThroughThePainter) {
  ExpectAskedScale();
  for (const QSize size : {QSize(13, 7), QSize(320, 240)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const Bitmap picture = Checkered(size.width(), size.height());
    PaintBox box;
    box.resize(size);
    box.Show(&picture);
    const QImage shown = box.grab().toImage();
    const QImage before = ThroughThePainter(picture, Ratio());
    ASSERT_EQ(shown.size(), before.size());
    EXPECT_LE(Difference(shown, before).largest, PainterTolerance(Ratio()));
  }
}

// A repaint of part of the box writes that part and nothing around it: the rest of a window's
// memory may hold other widgets.
TEST(HiDpiPaintBox, APartialRepaintWritesOnlyItsPart) {
  ExpectAskedScale();
  const qreal ratio = Ratio();
  const Bitmap picture = Checkered(40, 30);
  PaintBox box;
  box.resize(40, 30);
  box.Show(&picture);
  const QImage whole = box.grab().toImage();
  QImage target(whole.size(), QImage::Format_RGB32);
  target.setDevicePixelRatio(ratio);
  const QRgb untouched = qRgb(1, 2, 3);
  target.fill(untouched);
  const QRect part(10, 6, 12, 9);  // logical pixels
  box.render(&target, part.topLeft(), QRegion(part), QWidget::RenderFlags());
  const QRect inDevice(QPoint(std::lround(part.left() * ratio), std::lround(part.top() * ratio)),
                       QPoint(std::lround((part.right() + 1) * ratio) - 1,
                              std::lround((part.bottom() + 1) * ratio) - 1));
  int outside = 0, wrong = 0;
  for (int j = 0; j < target.height(); ++j)
    for (int i = 0; i < target.width(); ++i) {
      const QRgb got = target.pixel(i, j);
      if (!inDevice.contains(i, j)) outside += got != untouched;
      else wrong += got != whole.pixel(i, j);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(HiDpiWindowTest, TheMouseLandsOnThePixelItIsOver) {
  // Device pixels of the view, and the view pixel each lies in: the pixel drawn there.
  window->Tick();
  const qreal ratio = Ratio();
  const int lastX = static_cast<int>(std::lround(320 * ratio)) - 1;
  const int lastY = static_cast<int>(std::lround(240 * ratio)) - 1;
  const struct { int x, y; } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {201, 121}, {lastX, lastY}};
  QWindow* handle = window->windowHandle();
  ASSERT_NE(handle, nullptr);
  const QPointF view = window->viewBox->mapTo(window.get(), QPointF(0, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE("device pixel " + std::to_string(c.x) + ", " + std::to_string(c.y));
    // As the platform delivers a pointer on that device pixel: in logical pixels, divided out.
    const QPointF local = view + QPointF(c.x, c.y) / ratio;
    qt_handleMouseEvent(handle, local, handle->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                        QEvent::MouseMove, Qt::NoModifier, 0);
    EXPECT_EQ(window->game().hand.x, static_cast<int>(std::floor(c.x / ratio)));
    EXPECT_EQ(window->game().hand.y, static_cast<int>(std::floor(c.y / ratio)));
  }
}

TEST_F(HiDpiWindowTest, ThePhotographIsTheViewInItsOwnPixels) {
  const std::string album = folder.path() + "album";
  std::filesystem::create_directory(album);
  window->game().controls.albumDir = album;
  window->game().controls.stealth = true;  // a still picture from one tick to the next
  window->Tick();
  const Bitmap shown = window->game().view.composed;
  window->photographButton->click();
  const std::string path = album + "/20110304_050607.jpg";
  const testing::DecodedJpeg photo = testing::DecodeJpegFile(path);
  ASSERT_TRUE(photo.ok) << photo.error;
  EXPECT_EQ(photo.picture.width, 320);
  EXPECT_EQ(photo.picture.height, 240);
  const JpegResult same = EncodeJpeg(shown, 90);
  EXPECT_TRUE(testing::ReadFile(path) == std::string(same.bytes.begin(), same.bytes.end()));
}

// Each button shows its glyph drawn for this screen: it looks exactly like a button holding
// only that picture, and unlike one holding the glyph drawn for a scale of 1, which has less
// detail than the screen can show.
TEST_F(HiDpiWindowTest, ToolbarGlyphsAreDrawnForTheScreen) {
  const qreal ratio = Ratio();
  QToolButton* buttons[] = {window->observeButton,  window->examineButton, window->foodButtons[0],
                            window->foodButtons[7], window->debugButton,   window->photographButton,
                            window->helpButton};
  for (QToolButton* button : buttons) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QSize size = button->iconSize();
    const QPixmap fine = button->icon().pixmap(size, ratio);
    const QPixmap coarse = button->icon().pixmap(size, 1.0);
    EXPECT_DOUBLE_EQ(fine.devicePixelRatio(), ratio);
    EXPECT_NEAR(fine.height(), size.height() * ratio, 1.0);
    // The same button, holding a single picture.
    auto twin = [&](const QPixmap& picture) {
      QToolButton other(window->toolbar);
      other.setGeometry(button->geometry());
      other.setAutoRaise(true);
      other.setEnabled(button->isEnabled());
      other.setIconSize(size);
      other.setIcon(QIcon(picture));
      return other.grab().toImage();
    };
    const QImage shown = button->grab().toImage();
    EXPECT_EQ(Differing(shown, twin(fine)), 0);
    if (ratio == 1) continue;
    const int detail = Differing(fine.toImage(), Repeated(coarse.toImage(), fine.size()));
    EXPECT_GT(detail, fine.width() * fine.height() / 10);
    EXPECT_GT(Differing(shown, twin(coarse)), 0);
  }
}

// The box's own picture stays the 65x41 logo; on the screen the same frame is drawn with all its
// pixels.
TEST(HiDpiAboutBox, TheLogoIsDrawnForTheScreen) {
  ExpectAskedScale();
  QWidget owner;
  auto* about = new AboutDialog(&owner);
  about->animationTimer->stop();
  about->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  for (int n = 0; n <= 92; ++n) about->Animate();
  const Bitmap& logo = about->Logo();
  ASSERT_EQ(logo.width, 65);
  // The logo's paint box, at its place in the box.
  const QImage shown = about->grab(QRect(8, 64, 65, 41)).toImage();
  const qreal ratio = Ratio();
  ASSERT_EQ(shown.size(), QSize(65, 41) * ratio);
  const QImage picture(reinterpret_cast<const uchar*>(logo.pixels.data()), logo.width, logo.height,
                       logo.width * 4, QImage::Format_RGB32);
  if (ratio == 1) {
    EXPECT_EQ(Differing(shown, picture), 0);
  } else {
    // Not the picture enlarged...
    EXPECT_GT(Differing(shown, Repeated(picture, shown.size())),
              shown.width() * shown.height() / 20);
    // ...but the same letters in the same places: brought down to the picture's size, it is
    // the picture but for the soft edges of the letters (a picture one pixel off differs by
    // some 25 on average).
    const QImage reduced =
        shown.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(Difference(reduced, picture).mean, 12.0);
  }
  about->close();
}

// A message box's symbol comes in the screen's pixels even where the style's own is a small
// fixed picture (as Qt's built-in ones are).
TEST(HiDpiMessageBox, TheSymbolIsDrawnForTheScreen) {
  ExpectAskedScale();
  UseSharpMessageBoxIcons();
  const qreal ratio = Ratio();
  for (const auto icon : {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                          QMessageBox::Question}) {
    SCOPED_TRACE(static_cast<int>(icon));
    const auto box = NewMessageBox(icon, QStringLiteral("t"), QStringLiteral("x"), MsgButtons::Ok);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QPixmap symbol = box->iconPixmap();
    EXPECT_DOUBLE_EQ(symbol.devicePixelRatio(), ratio);
    const QSize logical = symbol.deviceIndependentSize().toSize();
    EXPECT_EQ(symbol.size(), logical * ratio);
    if (ratio != 1) {
      const QPixmap coarse = MessageBoxIcon(icon).pixmap(logical, 1.0);
      EXPECT_GT(Differing(symbol.toImage(), Repeated(coarse.toImage(), symbol.size())),
                symbol.width() * symbol.height() / 20);
    }
  }
}

}  // namespace
}  // namespace pumo
