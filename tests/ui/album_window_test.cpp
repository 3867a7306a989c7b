// The album commands of the main window: the camera button and Enter flash the view black at
// once and photograph exactly what it showed, the menu opens the album, and without a folder the
// question comes first and nothing is photographed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>
#include <string>

#include "base/datetime.h"
#include "game/jpeg.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/jpeg_file.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/main_window.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TestPlatform;

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Whether every pixel of the picture is black.
bool AllBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
  return true;
}

// A part of a picture.
Bitmap Crop(const Bitmap& from, int left, int top, int width, int height) {
  Bitmap part(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) part.Row(y)[x] = from.Row(top + y)[left + x];
  return part;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

// The real main window over a saved pet, its boxes and the desktop's opener recorded, the timer
// stopped so that the test says when a tick runs.
class AlbumWindowTest : public ::testing::Test {
 protected:
  AlbumWindowTest() {
    window = testing::ShownWindowOverSavedPet(tp, folder.path());
    fs::create_directory(album());
    window->game().controls.albumDir = album();
  }
  ~AlbumWindowTest() override {
    window->menu->hide();
    window.reset();
  }
  std::string album() const { return folder.path() + "album"; }
  QImage Shown() const { return window->viewBox->grab().toImage(); }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(AlbumWindowTest, CommandsAreThere) {
  EXPECT_TRUE(window->photographButton->isEnabled());
  EXPECT_TRUE(window->openAlbumAction->isEnabled());
  window->openAlbumAction->trigger();
  EXPECT_EQ(tp.opened, std::vector<std::string>{album() + "/"});
}

TEST_F(AlbumWindowTest, TheViewFlashesBlackAtOnceAndThePhotographIsWhatItShowed) {
  Game& g = window->game();
  // What the view shows stays the same from one composition to the next: the plain marker in
  // place of the moving pet, a food in the hand, the clock.
  g.controls.stealth = true;
  g.controls.showClock = true;
  window->foodButtons[4]->click();
  g.hand.x = 100;
  g.hand.y = 90;
  window->Tick();
  const Bitmap shown = g.view.composed;
  ASSERT_FALSE(AllBlack(Shown()));

  PaintCounter counter(window->viewBox);
  window->photographButton->click();
  // Painted before the click returned, without the event loop, and black.
  EXPECT_GE(counter.paints, 1);
  EXPECT_TRUE(AllBlack(Shown()));
  // Until the next tick.
  window->Tick();
  EXPECT_FALSE(AllBlack(Shown()));

  const std::string path = album() + "/20110304_050607.jpg";
  ASSERT_EQ(tp.opened, std::vector<std::string>{path});
  const testing::DecodedJpeg photo = testing::DecodeJpegFile(path);
  ASSERT_TRUE(photo.ok) << photo.error;
  ASSERT_EQ(photo.picture.width, 320);
  ASSERT_EQ(photo.picture.height, 240);
  // Exactly what the view showed: the same picture makes the same file, byte for byte.
  const JpegResult same = EncodeJpeg(shown, 90);
  EXPECT_TRUE(testing::ReadFile(path) == std::string(same.bytes.begin(), same.bytes.end()));
  // And that is more than the camera's picture: the food in the hand is in it.
  const Bitmap food = Crop(photo.picture, 100 - 24, 90 - 24, 48, 48);
  EXPECT_GT(testing::Compare(food, Crop(g.view.display, 76, 66, 48, 48)).mean, 20.0);
}

TEST_F(AlbumWindowTest, EnterPhotographsWhateverHasTheFocus) {
  window->Tick();
  window->previewCheck->setFocus();
  QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Return);
  EXPECT_EQ(FilesIn(album()), std::set<std::string>{"20110304_050607.jpg"});
  EXPECT_TRUE(AllBlack(Shown()));
}

TEST_F(AlbumWindowTest, WithoutAFolderTheQuestionComesAndNothingIsPhotographed) {
  window->Tick();
  window->game().controls.albumDir.clear();
  for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
    // The player chooses a folder in the settings while being asked; still nothing is
    // photographed until the next press. Should the settings dialog open, it is cancelled.
    window->dialogs().messageBox = [&](const std::string& text, const std::string& caption,
                                       MsgButtons buttons) {
      tp.messageBox(text, caption, buttons);
      window->game().controls.albumDir = album();
      return answer;
    };
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    closer.start(0);
    tp.messages.clear();
    window->photographButton->click();
    testing::ShowQueuedBoxes();
    closer.stop();
    ASSERT_EQ(tp.messages.size(), 1u);
    EXPECT_EQ(tp.messages[0].caption, "アルバムを開く");
    // The settings dialog repaints the view as it closes; a flash would have left it black.
    EXPECT_FALSE(AllBlack(Shown())) << "no flash";
    EXPECT_TRUE(FilesIn(album()).empty());
    EXPECT_TRUE(tp.opened.empty());
    window->game().controls.albumDir.clear();
  }
  // The album command asks in the same way and opens nothing.
  window->dialogs().messageBox = tp.messageBox;
  tp.messages.clear();
  tp.answers = {MsgResult::No};
  window->openAlbumAction->trigger();
  testing::ShowQueuedBoxes();
  EXPECT_EQ(tp.messages.size(), 1u);
  EXPECT_TRUE(tp.opened.empty());
}

}  // namespace
}  // namespace pumo
