// The game's own pictures, and the overlay composed on the real canvas with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/datetime.h"
#include "drawing/overlay.h"
#include "pet/animation.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"
#include "ui/pictures.h"
#include "ui/qpainter_canvas.h"

namespace pumo {
namespace {

TEST(Pictures, FoodsAreMaskedSquaresAtAnySize) {
  for (int i = 0; i < kFoodCount; ++i) {
    for (int size : {48, 24}) {
      const QImage food = FoodImage(i, size);
      ASSERT_EQ(food.width(), size);
      ASSERT_EQ(food.height(), size);
      ASSERT_TRUE(food.hasAlphaChannel());
      // Masked at the corners, drawn in the middle, and a good part of the square is food.
      EXPECT_EQ(qAlpha(food.pixel(0, 0)), 0) << i;
      EXPECT_EQ(qAlpha(food.pixel(size - 1, size - 1)), 0) << i;
      EXPECT_GE(qAlpha(food.pixel(size / 2, size / 2)), 200) << i;
      int opaque = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) opaque += qAlpha(food.pixel(x, y)) == 255;
      EXPECT_GT(opaque, size * size / 6) << i;
    }
  }
  // The foods differ from one another.
  EXPECT_NE(FoodImage(0), FoodImage(1));
  EXPECT_NE(FoodImage(6), FoodImage(7));
}

TEST(Pictures, HandIsSkinWithABlackOutlineOnItsTransparentWhite) {
  const QImage hand = HandImage();
  ASSERT_EQ(hand.size(), QSize(32, 32));
  EXPECT_EQ(hand.pixel(0, 31) & 0xFFFFFF, 0xFFFFFFu);  // bottom-left: the transparent colour
  int skin = 0, black = 0, white = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb p = hand.pixel(x, y) & 0xFFFFFF;
      skin += p == 0xFFC080;  // red 255, green 192, blue 128
      black += p == 0;
      white += p == 0xFFFFFF;
    }
  EXPECT_GT(skin, 150);
  EXPECT_GT(black, 40);
  EXPECT_GT(white, 200);
  // Drawn through its transparent colour, only the hand lands on the picture.
  const Bitmap picture = BitmapFromImage(hand, false);
  Bitmap target(32, 32);
  target.Fill(clBlue);
  {
    QPainterCanvas canvas(target);
    canvas.Draw(0, 0, picture, true);
  }
  int blue = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) blue += target.PixelColour(x, y) == clBlue;
  EXPECT_EQ(blue, white);
}

TEST(Pictures, BitmapKeepsTheMaskWhenAsked) {
  const Bitmap food = BitmapFromImage(FoodImage(5), true);
  ASSERT_EQ(food.width, 48);
  EXPECT_TRUE(food.hasAlpha);
  EXPECT_EQ(food.Row(0)[0] >> 24, 0u);
  EXPECT_EQ(food.Row(24)[24] >> 24, 255u);
  const Bitmap opaque = BitmapFromImage(FoodImage(5), false);
  EXPECT_FALSE(opaque.hasAlpha);
  EXPECT_EQ(opaque.Row(0)[0] >> 24, 255u);
}

TEST(Pictures, IconHasTheUsualSizes) {
  const QIcon icon = ApplicationIcon();
  EXPECT_FALSE(icon.isNull());
  EXPECT_GE(icon.availableSizes().size(), 4);
  const QImage big = IconImage(64);
  EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(big.pixel(32, 40)), 255);
}

// The whole pet is in the picture at every size: its edge rows and columns are clear, so
// nothing of it is cut off (the coil's top once was), and it fills most of the height.
TEST(Pictures, TheIconShowsThePetWhole) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage icon = IconImage(size).convertToFormat(QImage::Format_ARGB32);
    int firstRow = size, lastRow = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (qAlpha(icon.pixel(x, y)) == 0) continue;
        ASSERT_TRUE(x > 0 && y > 0 && x < size - 1 && y < size - 1)
            << "painted at the edge, (" << x << ", " << y << ")";
        firstRow = std::min(firstRow, y);
        lastRow = std::max(lastRow, y);
      }
    }
    EXPECT_GE(lastRow - firstRow + 1, size * 8 / 10);
  }
}

// The icons the build installs for the desktop are the window's own icon, pixel for pixel.
TEST(Pictures, InstalledIconsAreTheWindowsIcon) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QString path =
        QStringLiteral(PUMO_ICON_FOLDER "/%1x%1/apps/" PUMO_APP_ID ".png").arg(size);
    const QImage installed(path);
    ASSERT_FALSE(installed.isNull()) << path.toStdString();
    EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), IconImage(size));
  }
}

// The scalable icon, drawn by another renderer (librsvg, as GTK desktops draw it), shows the
// same pet as the window's icon at that size: the same shapes in the same order, with the same
// gradients. Antialiasing differs a little between the two renderers; a shape out of place,
// a gradient in the wrong units or a missing outline differ by far more.
TEST(Pictures, ScalableIconShowsTheWindowsIcon) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  testing::TempFolder folder;
  const std::string png = folder.path() + "scalable.png";
  ASSERT_EQ(std::system(("rsvg-convert -w 256 -h 256 -o '" + png +
                         "' '" PUMO_ICON_FOLDER "/scalable/apps/" PUMO_APP_ID ".svg'")
                            .c_str()),
            0);
  const QImage drawn =
      QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage painted = IconImage(256).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(drawn.size(), painted.size());
  // The mean difference of the premultiplied channels over the whole square, and the share of
  // pixels whose colour differs visibly.
  double sum = 0;
  int visibly = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const QRgb a = drawn.pixel(x, y), b = painted.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
             std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
      visibly += d > 24;
    }
  }
  EXPECT_LT(sum / (256.0 * 256 * 4), 1.0);
  EXPECT_LT(visibly, 256 * 256 / 100);
}

// The overlay on the real canvas: the camera picture stays clean, the coil stands on the
// foot point, the clock sits at the lower right, the food is drawn through its mask.
TEST(OverlayPixels, ComposesThePetFoodAndClockOnACopy) {
  testing::TestPlatform tp;
  tp.platform.canvasFor = [](Bitmap& b) -> std::unique_ptr<Canvas> {
    return std::make_unique<QPainterCanvas>(b);
  };
  tp.clock = EncodeDateTime(2010, 5, 3, 14, 5, 9);
  Pet pet(tp.platform, NewPetRecord(tp.platform));
  pet.rec.flyCount = 0;
  pet.rec.smell = 0;
  OverlayPictures pictures;
  for (int i = 0; i < kFoodCount; ++i)
    pictures.foods[static_cast<std::size_t>(i)] = BitmapFromImage(FoodImage(i), true);
  Bitmap camera(640, 480), out;
  camera.Fill(clBlue);
  PetBody petBody;
  petBody.x = 0.5;
  petBody.y = 200.0 / 240;
  Hand hand;
  hand.heldFood = 5;
  hand.x = 100;
  hand.y = 100;
  OverlayScene scene{&camera, &petBody, &hand, &pictures};
  scene.showClock = true;
  StepAnimation(pet, petBody);
  ComposeOverlay(out, pet, scene, tp.platform);
  EXPECT_FALSE(HeldFoodReachesPet(petBody, hand, camera.height));

  // Drawn again from the same frame: the same pixels, and no number drawn.
  Bitmap again;
  tp.logEvents = true;
  ComposeOverlay(again, pet, scene, tp.platform);
  EXPECT_EQ(again.pixels, out.pixels);
  for (const std::string& event : tp.events) EXPECT_TRUE(event != "random" && event != "rand");

  for (std::uint32_t p : camera.pixels) ASSERT_EQ(p, PixelOf(clBlue));
  // The coil just above the foot point (display 320, 400), in its body colours.
  const Colour body = out.PixelColour(328, 392);
  EXPECT_NE(body, clBlue);
  EXPECT_LT(BlueOf(body), 40);
  EXPECT_GT(RedOf(body), 60);
  EXPECT_EQ(out.PixelColour(320, 300), clBlue);
  // The apple at the hand, its masked corner leaving the picture as it was.
  EXPECT_EQ(out.PixelColour(100 - 24, 100 - 24), clBlue);
  EXPECT_GT(RedOf(out.PixelColour(100, 105)), 150);
  // White text and its black shadow in the lower right.
  int white = 0, black = 0;
  for (int y = 400; y < 480; ++y)
    for (int x = 200; x < 640; ++x) {
      white += out.PixelColour(x, y) == clWhite;
      black += out.PixelColour(x, y) == clBlack;
    }
  EXPECT_GT(white, 500);
  EXPECT_GT(black, 50);
}

}  // namespace
}  // namespace pumo
