// The settings dialog as the main window uses it: read before the capture is built, its check
// boxes live while it is open, the capture and the view rebuilt after OK and only then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>

#include "tests/pet/pet_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/main_window.h"

namespace pumo {

void PrintTo(const Settings& s, std::ostream* out) {
  *out << "{" << s.viewSize << ", clock " << s.showClock << ", caution off " << s.noCameraCaution
       << ", no video " << s.dontUseVideo << ", input " << s.videoInput << ", \"" << s.albumDir
       << "\"}";
}

namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::TestPlatform;
using testing::WriteFile;

// Runs `action`, which shows the settings dialog modally, and hands the open dialog to `look`,
// which closes it.
void WhenTheSettingsShow(const std::function<void()>& action,
                         const std::function<void(SettingsDialog&)>& look) {
  bool seen = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    look(*dialog);
    // Whatever the look did, the dialog does not stay open behind the test.
    if (dialog->isVisible()) dialog->reject();
  });
  timer.start(0);
  action();
  EXPECT_TRUE(seen) << "the settings did not show";
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() {
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
  }
  ~SettingsWindowTest() override {
    if (window) window->menu->hide();
  }

  void Open() {
    const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
    window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
    // The capture after the window's own first one is the test's, which records its requests.
    window->platform().openCapture = tp.platform.openCapture;
  }
  std::string ini() const { return folder.path() + "setting.ini"; }
  Game& game() { return window->game(); }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(SettingsWindowTest, TheFileIsReadBeforeTheCaptureIsBuilt) {
  WriteFile(ini(),
            "[Screen]\nSize=640\nShowClock=1\n[Video]\nDontUseVideo=1\n[Album]\nAlbumDir=/a/b\n");
  Open();
  EXPECT_EQ(window->settingsDialog->parentWidget(), window.get());
  EXPECT_EQ(window->settingsDialog->iniPath(), QString::fromStdString(ini()));
  EXPECT_EQ(game().view.width, 640);
  EXPECT_EQ(game().view.height, 480);
  EXPECT_EQ(window->viewBox->size(), QSize(640, 480));
  EXPECT_EQ(window->size(), QSize(640, 32 + 480));
  EXPECT_TRUE(game().controls.showClock);
  EXPECT_TRUE(game().controls.dontUseVideo);
  EXPECT_EQ(game().controls.albumDir, "/a/b");
  EXPECT_TRUE(window->settingsAction->isEnabled());
}

TEST_F(SettingsWindowTest, CheckBoxesTakeEffectWhileTheDialogIsOpenAndEscapeKeepsThem) {
  WriteFile(ini(), "[Screen]\nShowClock=0\nNoCameraCaution=0\n[Video]\nDontUseVideo=0\n");
  Open();
  window->show();
  WhenTheSettingsShow([&] { window->settingsAction->trigger(); },
                      [&](SettingsDialog& d) {
                        // Ticks go on under the dialog.
                        EXPECT_TRUE(window->frameTimer->isActive());
                        d.showClockCheck->setChecked(true);
                        d.noCameraCautionCheck->setChecked(true);
                        d.dontUseVideoCheck->setChecked(true);
                        d.size640Radio->setChecked(true);
                        window->Tick();
                        EXPECT_TRUE(game().controls.showClock);
                        EXPECT_TRUE(game().controls.noCameraCaution);
                        EXPECT_TRUE(game().controls.dontUseVideo);
                        QTest::keyClick(&d, Qt::Key_Escape);
                      });
  window->Tick();
  EXPECT_TRUE(game().controls.showClock);
  // Nothing was rebuilt: the view keeps its size.
  EXPECT_TRUE(tp.captureRequests.empty());
  EXPECT_EQ(game().view.width, 320);

  // The next showing reads the file again.
  WhenTheSettingsShow([&] { window->ShowSettings(); },
                      [&](SettingsDialog& d) {
                        window->Tick();
                        EXPECT_FALSE(game().controls.showClock);
                        d.cancelButton->click();
                      });
  EXPECT_TRUE(tp.captureRequests.empty());
}

// What the game holds of the settings.
const Settings& Held(Game& g) { return g.controls; }

TEST_F(SettingsWindowTest, EachEditReachesTheGameAtOnceAndTheWayOfClosingDecidesWhatStays) {
  const std::string file = "[Screen]\nShowClock=0\nNoCameraCaution=0\n[Album]\nAlbumDir=/a\n";
  const Settings stored{320, false, false, false, 0, "/a"};
  const Settings edited{640, true, true, false, 0, "/b"};
  const struct {
    const char* name;
    std::function<void(SettingsDialog&)> close;
    bool accepted;
    Settings after;  // what the game holds once the dialog has closed
  } cases[] = {
      {"OK", [](SettingsDialog& d) { d.okButton->click(); }, true, edited},
      {"Cancel", [](SettingsDialog& d) { d.cancelButton->click(); }, false, stored},
      // Escape keeps the edits until the next showing reads the file again.
      {"Escape", [](SettingsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, edited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(ini(), file);
    if (!window) Open();
    window->show();
    SettingsDialog* const dialog = window->settingsDialog;
    std::optional<Settings> result;
    WhenTheSettingsShow([&] { result = dialog->Edit(); },
                        [&](SettingsDialog& d) {
                          EXPECT_EQ(Held(game()), stored);
                          // No tick runs in between: each edit is handed over as it is made.
                          d.showClockCheck->setChecked(true);
                          EXPECT_TRUE(game().controls.showClock);
                          d.noCameraCautionCheck->setChecked(true);
                          d.size640Radio->setChecked(true);
                          d.albumFolderEdit->setText(QStringLiteral("/b"));
                          EXPECT_EQ(Held(game()), edited);
                          c.close(d);
                        });
    EXPECT_EQ(result.has_value(), c.accepted);
    if (result) {
      EXPECT_EQ(*result, edited);
    }
    EXPECT_EQ(Held(game()), c.after);
    EXPECT_EQ(LoadSettings(ini(), {}), c.accepted ? edited : stored);
    // The dialog alone decides nothing of the capture: that is the window's rebuild after OK.
    EXPECT_TRUE(tp.captureRequests.empty());
  }
}

TEST_F(SettingsWindowTest, OkRebuildsTheCaptureEvenWhenNothingChanged) {
  Open();
  window->show();
  WhenTheSettingsShow([&] { window->ShowSettings(); },
                      [](SettingsDialog& d) { d.okButton->click(); });
  ASSERT_EQ(tp.captureRequests.size(), 1u);
  EXPECT_EQ(tp.captureRequests[0].deviceIndex, 0);
  EXPECT_TRUE(window->frameTimer->isActive());
}

TEST_F(SettingsWindowTest, AStoredIndexPastTheListGivesTheCaptureNoDeviceAndIsStoredAsMinusOne) {
  WriteFile(ini(), "[Video]\nInputDeviceIndex=3\n");
  Open();
  window->settingsDialog->SetVideoInputLister([] {
    return std::vector<std::string>{"USB Camera", "Integrated Webcam"};
  });
  window->show();
  WhenTheSettingsShow([&] { window->ShowSettings(); },
                      [](SettingsDialog& d) {
                        EXPECT_EQ(d.videoInputCombo->currentIndex(), -1);
                        d.okButton->click();
                      });
  ASSERT_EQ(tp.captureRequests.size(), 1u);
  EXPECT_EQ(tp.captureRequests[0].deviceIndex, -1);
  EXPECT_NE(ReadFile(ini()).find("InputDeviceIndex=-1\n"), std::string::npos) << ReadFile(ini());
}

TEST_F(SettingsWindowTest, OkAppliesTheNewSizeToTheViewAndTheWindow) {
  Open();
  window->show();
  for (const auto& [button, w, h] : {std::tuple{&SettingsDialog::size960Radio, 960, 720},
                                     std::tuple{&SettingsDialog::size320Radio, 320, 240},
                                     std::tuple{&SettingsDialog::size640Radio, 640, 480}}) {
    SCOPED_TRACE(w);
    WhenTheSettingsShow([&] { window->ShowSettings(); },
                        [&](SettingsDialog& d) {
                          (d.*button)->setChecked(true);
                          d.okButton->click();
                        });
    EXPECT_EQ(game().view.width, w);
    EXPECT_EQ(game().view.height, h);
    EXPECT_EQ(game().view.display.width, w);
    EXPECT_EQ(game().view.work.width, 320);
    EXPECT_EQ(window->viewBox->geometry(), QRect(0, 32, w, h));
    EXPECT_EQ(window->size(), QSize(w, 32 + h));
    window->Tick();
    EXPECT_EQ(game().view.composed.width, w);
    EXPECT_EQ(game().view.composed.height, h);
  }
}

}  // namespace
}  // namespace pumo
