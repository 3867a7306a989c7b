// The main window on a real X server, as a Linux player meets it: the titles the window
// manager reads, a window restored from the task bar, keys from other keyboard layouts, Alt
// given to the window manager, help handed to the desktop's opener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "tests/pet/pet_fixture.h"
#include "tests/support/jpeg_file.h"
#include "tests/support/main_window.h"
#include "tests/support/message_box.h"
#include "tests/support/test_platform.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/name_dialog.h"

// Readable failures: Qt's types as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
  *out << "(" << p.x() << ", " << p.y() << ")";
}

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

// Runs a command-line tool against this test's X server; its standard output.
QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // xprop prints a UTF-8 title as text only in a UTF-8 locale.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(10000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << " " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The title a window manager reads from the window: its _NET_WM_NAME.
QString WmName(const QWidget* window) {
  const QString line =
      RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                        QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
  // _NET_WM_NAME = "..."
  const qsizetype first = line.indexOf(QLatin1Char('"'));
  const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
  if (first < 0 || last <= first) return QStringLiteral("(none: %1)").arg(line.trimmed());
  return line.mid(first + 1, last - first - 1);
}

void Xdotool(const QStringList& arguments) { RunTool(QStringLiteral("xdotool"), arguments); }

QString WindowId(const QWidget* window) { return QString::number(window->winId()); }

// The real main window over a pet of the given name, showing its own message boxes.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpApplication(); }
  void TearDown() override {
    if (window) {
      window->menu->hide();
      window.reset();
    }
  }

  void Open(const std::string& petName) {
    // A saved pet of that name, so that no name dialog comes up.
    tp.petName = petName;
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
    const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
    window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Hands the box that `action` opens to `look` once it is on the screen, then answers OK.
  static void WhenTheBoxShows(const std::function<void()>& action,
                              const std::function<void(QMessageBox&)>& look) {
    testing::WhenTheBoxShows(action, look, QMessageBox::Ok, /*waitExposed=*/true);
  }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTest, TitlesAreExactlyTheirCaptions) {
  // "[*]" would otherwise be taken for the modified mark and dropped.
  Open("a[*]b");
  EXPECT_TRUE(QTest::qWaitFor([&] { return WmName(window.get()) == "a[*]b"; }, 5000))
      << WmName(window.get()).toStdString();

  WhenTheBoxShows([&] { window->observeButton->click(); },
                  [](QMessageBox& box) { EXPECT_EQ(WmName(&box), QString::fromUtf8("観察")); });

  auto* about = new AboutDialog(window.get());  // frees itself when closed
  about->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  EXPECT_EQ(WmName(about), QString::fromUtf8("バージョン情報"));
  about->close();

  NameDialog name;
  name.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&name));
  EXPECT_EQ(WmName(&name), QString::fromUtf8("名前の入力"));
  name.close();
}

TEST_F(WindowTest, RestoringAMinimisedWindowKeepsItsPlace) {
  Open("Tama");
  const QPoint centred = window->pos();
  // The player drags the window aside.
  const QPoint aside = centred + QPoint(-200, 120);
  Xdotool({QStringLiteral("windowmove"), WindowId(window.get()), QString::number(aside.x()),
           QString::number(aside.y())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() != centred; }, 5000));
  const QPoint placed = window->pos();

  Xdotool({QStringLiteral("windowminimize"), WindowId(window.get())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
  // Back from the task bar, as the desktop asks for it.
  Xdotool({QStringLiteral("windowactivate"), WindowId(window.get())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // A re-centring would reach the window manager and come back within this time.
  QTest::qWait(500);
  EXPECT_EQ(window->pos(), placed);
  EXPECT_TRUE(window->frameTimer->isActive());
}

// Types keysyms with xdotool; xdotool presses whatever keys the current layout has them on.
void Keys(const QStringList& keysyms) {
  QStringList arguments{QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
  arguments += keysyms;
  Xdotool(arguments);
}

struct LayoutCase {
  const char* layout;
  const char* keysym;  // what the layout gives on the key (Shift included where needed)
  int requested;       // the motion bit the key's place asks for
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.layout << " " << c.keysym; }

class DigitRowTest : public WindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DigitRowTest, TheDigitRowCountsByPlaceAndLettersByLabel) {
  const LayoutCase& c = GetParam();
  RunTool(QStringLiteral("setxkbmap"), {QString::fromLatin1(c.layout)});
  Open("Tama");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->frameTimer->stop();  // no figure motion starts and takes the request

  Game& game = window->game();
  game.pet.figure.motion = 0;
  game.pet.figure.requestedMotion = 0;
  Keys({QString::fromLatin1(c.keysym)});
  EXPECT_TRUE(QTest::qWaitFor([&] { return game.pet.figure.requestedMotion != 0; }, 5000));
  EXPECT_EQ(game.pet.figure.requestedMotion, c.requested);

  // The access code, typed by the letters' labels on this layout.
  const int before = game.pet.debugMode;
  QStringList code;
  for (QChar letter : QStringLiteral("gravelpath")) code << QString(letter);
  code << QStringLiteral("Return");
  Keys(code);
  EXPECT_TRUE(QTest::qWaitFor([&] { return game.pet.debugMode != before; }, 5000))
      << "the access code did not arrive";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DigitRowTest,
    ::testing::Values(LayoutCase{"fr", "ampersand", 1}, LayoutCase{"fr", "eacute", 2},
                      LayoutCase{"fr", "egrave", 64}, LayoutCase{"fr", "1", 1},
                      LayoutCase{"fr", "5", 16}, LayoutCase{"jp", "ampersand", 32},
                      LayoutCase{"jp", "exclam", 1}, LayoutCase{"de", "section", 4},
                      LayoutCase{"us", "percent", 16}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      return std::string(info.param.layout) + "_" + info.param.keysym;
    });

TEST_F(WindowTest, AltAloneOpensTheMenuAltDragIsTheWindowManagers) {
  Open("Tama");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Alt pressed and released alone.
  Xdotool({QStringLiteral("key"), QStringLiteral("Alt_L")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->menu->isVisible(); }, 5000));
  window->menu->hide();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Alt held while the window is dragged by its picture: the window manager moves it.
  const QPoint before = window->pos();
  const QPoint grip = window->viewBox->mapToGlobal(QPoint(100, 100));
  // (The pauses let the window manager follow each step, as it would a hand.)
  const QString pause = QStringLiteral("0.1");
  Xdotool({QStringLiteral("mousemove"),
           QString::number(grip.x()),
           QString::number(grip.y()),
           QStringLiteral("keydown"),
           QStringLiteral("Alt_L"),
           QStringLiteral("sleep"),
           pause,
           QStringLiteral("mousedown"),
           QStringLiteral("1"),
           QStringLiteral("sleep"),
           pause,
           QStringLiteral("mousemove"),
           QString::number(grip.x() + 30),
           QString::number(grip.y() + 20),
           QStringLiteral("sleep"),
           pause,
           QStringLiteral("mousemove"),
           QString::number(grip.x() + 60),
           QString::number(grip.y() + 40),
           QStringLiteral("sleep"),
           pause,
           QStringLiteral("mouseup"),
           QStringLiteral("1"),
           QStringLiteral("sleep"),
           pause,
           QStringLiteral("keyup"),
           QStringLiteral("Alt_L")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() != before; }, 5000))
      << "the window manager did not move the window";
  QTest::qWait(300);
  EXPECT_FALSE(window->menu->isVisible());
}

TEST_F(WindowTest, HelpGoesToTheDesktopsOpener) {
  // A stand-in for xdg-open that writes down what it was asked to open.
  const std::string bin = folder.path() + "bin/";
  std::filesystem::create_directories(bin);
  const std::string log = folder.path() + "opened.txt";
  testing::WriteFile(bin + "xdg-open", "#!/bin/sh\necho \"$@\" > '" + log + "'\n");
  std::filesystem::permissions(bin + "xdg-open", std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);

  EXPECT_TRUE(DocumentOpenerAvailable());
  EXPECT_TRUE(OpenDocument(folder.path() + "help.html"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing::ReadFile(log).size() > 0; }, 5000));
  EXPECT_EQ(testing::ReadFile(log), "file://" + folder.path() + "help.html\n");

  // Without an opener nothing is started and the caller learns so.
  std::filesystem::remove(log);
  qputenv("PATH", QByteArray::fromStdString(folder.path() + "empty"));
  EXPECT_FALSE(DocumentOpenerAvailable());
  EXPECT_FALSE(OpenDocument(folder.path() + "help.html"));
  qputenv("PATH", path);
}

TEST_F(WindowTest, APhotographFlashesTheScreenAndOpensAsAJpegOfTheViewsSize) {
  // A stand-in for xdg-open that writes down what it was asked to open.
  const std::string bin = folder.path() + "bin/";
  std::filesystem::create_directories(bin);
  const std::string log = folder.path() + "opened.txt";
  testing::WriteFile(bin + "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
  std::filesystem::permissions(bin + "xdg-open", std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
  const std::string album = folder.path() + "album";
  std::filesystem::create_directory(album);

  Open("Tama");
  window->game().controls.albumDir = album;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Enter on the keyboard: the photograph goes to the desktop's viewer.
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::ReadFile(log).size() > 0; }, 5000));
  const std::string opened = testing::ReadFile(log);
  ASSERT_EQ(opened.rfind("file://" + album + "/", 0), 0u) << opened;
  const std::string file = opened.substr(7, opened.size() - 8);  // no "file://", no newline
  const testing::DecodedJpeg photo = testing::DecodeJpegFile(file);
  ASSERT_TRUE(photo.ok) << photo.error << " " << file;
  EXPECT_EQ(photo.picture.width, 320);
  EXPECT_EQ(photo.picture.height, 240);

  // The flash is on the screen before the command returns, not at some later paint.
  QTest::qWait(200);
  const QRect view(window->viewBox->mapToGlobal(QPoint(0, 0)), window->viewBox->size());
  auto screenShows = [&] {
    return window->screen()
        ->grabWindow(0, view.x(), view.y(), view.width(), view.height())
        .toImage();
  };
  auto black = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
  };
  ASSERT_FALSE(black(screenShows()));
  window->TakePhotograph();
  EXPECT_TRUE(black(screenShows()));
  // And the ticks bring the picture back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !black(screenShows()); }, 5000));
  qputenv("PATH", path);
}

}  // namespace
}  // namespace pumo
