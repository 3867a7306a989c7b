// The settings on a real X server with a window manager, on a laptop's 1366x768 screen: after
// OK the window, the view and the analysis views take the sizes the chosen view gives, and a
// 960x720 view, taller with its title bar than the screen, keeps its size and its title bar on
// the screen. The dialog stays on top, centred on the window.
//
// With PUMO_SCREENSHOT_DIR set, the screen is saved there after OK at each size
// (settings-320.png, settings-640.png, settings-960.png) for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

#include "tests/pet/pet_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/main_window.h"

inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << "x" << s.height(); }

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;
using testing::WriteFile;

constexpr int kScreenWidth = 1366, kScreenHeight = 768;

QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(10000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << " " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Where the X server has a window's client area, in screen coordinates.
QRect ClientOnScreen(const QWidget* window) {
  const QString out = RunTool(QStringLiteral("xwininfo"),
                              {QStringLiteral("-id"), QString::number(window->winId())});
  int x = 0, y = 0, w = 0, h = 0;
  for (const QString& line : out.split(QLatin1Char('\n'))) {
    const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
    const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
    if (key == QLatin1String("Absolute upper-left X")) x = value;
    if (key == QLatin1String("Absolute upper-left Y")) y = value;
    if (key == QLatin1String("Width")) w = value;
    if (key == QLatin1String("Height")) h = value;
  }
  return QRect(x, y, w, h);
}

// The window manager's frame around a window's client area (left, top, right, bottom).
QMargins FrameExtents(const QWidget* window) {
  const QString out =
      RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                        QStringLiteral("_NET_FRAME_EXTENTS")});
  const QStringList v = out.section(QLatin1Char('='), 1).split(QLatin1Char(','));
  if (v.size() != 4) return {};
  return QMargins(v[0].trimmed().toInt(), v[2].trimmed().toInt(), v[1].trimmed().toInt(),
                  v[3].trimmed().toInt());
}

// The whole window, frame and title bar included, as the X server shows it.
QRect FrameOnScreen(const QWidget* window) {
  return ClientOnScreen(window).marginsAdded(FrameExtents(window));
}

void WhenTheSettingsShow(const std::function<void()>& action,
                         const std::function<void(SettingsDialog&)>& look) {
  bool seen = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    look(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  timer.start(0);
  action();
  EXPECT_TRUE(seen) << "the settings did not show";
}

class SettingsX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpApplication();
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
  }
  void TearDown() override {
    if (window) {
      window->menu->hide();
      window.reset();
    }
  }

  void Open() {
    const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
    window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window manager has framed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FrameExtents(window.get()).isNull(); }, 15000));
  }

  // Chooses a size in the dialog and confirms it.
  void ChooseSize(QRadioButton* SettingsDialog::*button) {
    WhenTheSettingsShow([&] { window->ShowSettings(); },
                        [&](SettingsDialog& d) {
                          (d.*button)->setChecked(true);
                          d.okButton->click();
                        });
  }

  // Waits until the X server shows the client area at that size.
  bool ClientBecomes(const QSize& size) {
    return QTest::qWaitFor([&] { return ClientOnScreen(window.get()).size() == size; }, 5000);
  }

  void ExpectTitleBarOnScreen() {
    const QRect frame = FrameOnScreen(window.get());
    EXPECT_GE(frame.top(), 0) << "frame " << frame.x() << "," << frame.y();
    EXPECT_GE(frame.left(), 0) << "frame " << frame.x() << "," << frame.y();
    EXPECT_LE(frame.right(), kScreenWidth - 1) << "frame " << frame.x() << "," << frame.y();
  }

  // With PUMO_SCREENSHOT_DIR set: the pet on the floor, the hand over the view, a few ticks,
  // then the whole screen.
  void Screenshot(const QString& name) {
    const QString dir = qEnvironmentVariable("PUMO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    Game& g = window->game();
    g.body.x = 0.4;
    g.body.y = 170.0 / 240;
    const QPoint handAt = window->viewBox->mapToGlobal(
        QPoint(window->viewBox->width() * 7 / 10, window->viewBox->height() * 3 / 5));
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(handAt.x()),
                                        QString::number(handAt.y())});
    QTest::qWait(1500);
    QDir().mkpath(dir);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name));
  }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(SettingsX11, AfterOkTheWindowAndItsViewsTakeTheChosenSize) {
  WriteFile(folder.path() + "setting.ini", "[Screen]\nShowClock=1\n");
  Open();
  Screenshot(QStringLiteral("settings-320.png"));
  for (const auto& [button, w, h] : {std::tuple{&SettingsDialog::size640Radio, 640, 480},
                                     std::tuple{&SettingsDialog::size960Radio, 960, 720}}) {
    SCOPED_TRACE(w);
    ChooseSize(button);
    // The client area fits the view under the toolbar; the window manager keeps that size.
    ASSERT_TRUE(ClientBecomes(QSize(w, 32 + h)))
        << ClientOnScreen(window.get()).width() << "x" << ClientOnScreen(window.get()).height();
    EXPECT_EQ(window->viewBox->geometry(), QRect(0, 32, w, h));
    ExpectTitleBarOnScreen();
    Game& g = window->game();
    EXPECT_EQ(g.view.display.width, w);
    EXPECT_EQ(g.view.display.height, h);
    // The analysis keeps to its working size whatever the view.
    EXPECT_EQ(g.view.work.width, 320);
    EXPECT_EQ(g.view.work.height, 240);
    EXPECT_EQ(g.view.diffView.width, 320);
    EXPECT_EQ(g.view.envView.height, 240);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.view.composed.width == w; }, 2000));
    EXPECT_EQ(g.view.composed.height, h);
    Screenshot(QStringLiteral("settings-%1.png").arg(w));

    // The debug panel's analysis views stand where they were drawn, and the window then fits
    // them (as designed, the larger view runs under the panel).
    window->debugButton->setEnabled(true);
    window->debugButton->click();
    EXPECT_EQ(window->diffBox->geometry(), QRect(0, 278, 320, 240));
    EXPECT_EQ(window->envBox->geometry(), QRect(326, 278, 320, 240));
    EXPECT_TRUE(window->envBox->isVisible());
    EXPECT_TRUE(ClientBecomes(QSize(646, 518)));
    window->debugButton->click();
    window->debugButton->setEnabled(false);
    EXPECT_TRUE(ClientBecomes(QSize(w, 32 + h)));
  }
}

TEST_F(SettingsX11, ALargeViewStartsWithItsTitleBarOnTheScreen) {
  WriteFile(folder.path() + "setting.ini", "[Screen]\nSize=960\n");
  Open();
  ASSERT_TRUE(ClientBecomes(QSize(960, 752)));
  ExpectTitleBarOnScreen();
}

TEST_F(SettingsX11, AWindowGrowingPastTheScreenMovesUpToKeepItsTitleBarOnIt) {
  Open();
  // The player has put the small window low on the right.
  RunTool(QStringLiteral("xdotool"),
          {QStringLiteral("windowmove"), QString::number(window->winId()), QStringLiteral("900"),
           QStringLiteral("400")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrameOnScreen(window.get()).top() >= 300; }, 5000));
  ChooseSize(&SettingsDialog::size960Radio);
  ASSERT_TRUE(ClientBecomes(QSize(960, 752)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FrameOnScreen(window.get()).top() == 0; }, 5000))
      << FrameOnScreen(window.get()).top();
  ExpectTitleBarOnScreen();

  // Back to a size that fits: the window stays where it is now, wholly on the screen.
  ChooseSize(&SettingsDialog::size640Radio);
  ASSERT_TRUE(ClientBecomes(QSize(640, 512)));
  const QRect frame = FrameOnScreen(window.get());
  EXPECT_TRUE(QRect(0, 0, kScreenWidth, kScreenHeight).contains(frame));
}

TEST_F(SettingsX11, TheDialogStaysOnTopCentredOnTheWindow) {
  Open();
  WhenTheSettingsShow([&] { window->ShowSettings(); },
                      [&](SettingsDialog& d) {
                        EXPECT_TRUE(QTest::qWaitFor(
                            [&] {
                              return RunTool(QStringLiteral("xprop"),
                                             {QStringLiteral("-id"), QString::number(d.winId()),
                                              QStringLiteral("_NET_WM_STATE")})
                                  .contains(QLatin1String("_NET_WM_STATE_ABOVE"));
                            },
                            5000));
                        const QPoint offset =
                            ClientOnScreen(&d).center() - ClientOnScreen(window.get()).center();
                        // The frames differ by a title bar at most.
                        EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
                        EXPECT_LE(std::abs(offset.y()), 30) << offset.y();
                        d.cancelButton->click();
                      });
}

TEST(SettingsDialogX11, AGreyedSoundButtonSaysWhatToInstallUnderThePointer) {
  SetUpApplication();
  TempFolder folder;
  SettingsDialog dialog(QString::fromStdString(folder.path() + "setting.ini"), {}, nullptr);
  {
    // Nothing installed: the buttons are chosen when the dialog shows, on this PATH.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder.path()));
    dialog.show();
    qputenv("PATH", path);
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_FALSE(dialog.volumeControlButton->isEnabled());
  const QPoint centre =
      dialog.volumeControlButton->mapToGlobal(dialog.volumeControlButton->rect().center());
  RunTool(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("pavucontrol")))
      << QToolTip::text().toStdString();
}

}  // namespace
}  // namespace pumo
