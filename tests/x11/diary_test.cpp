// The diary window on a real X server with a window manager: the title the window manager
// reads, where it opens beside the main window, and that the pet goes on living meanwhile.
// With PUMO_DIARY_SHOT set to a file name, the window with a month of the diary is written
// there as a picture, for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/fomain.h"
#include "dialogs/fodiary.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/diary_page.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

// One property of a window as xprop prints it (UTF-8 text in a UTF-8 locale).
QString Xprop(const QWidget* window, const char* property) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                 QString::fromLatin1(property)});
  EXPECT_TRUE(process.waitForFinished(10000));
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(DiaryX11Test, OpensTitledBesideTheMainWindowWhileThePetLives) {
  SetUpApplication();
  TestPlatform tp;
  TempFolder folder;
  { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
  const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
  auto main = std::make_unique<TFo_Main>(folders, "", tp.platform);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

  TFo_Diary::Services services;
  services.read = [](DiaryRange) { return testing::MonthPage(); };
  auto* diary = new TFo_Diary(std::move(services), main.get());  // the main window owns it
  diary->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(diary));

  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Xprop(diary, "_NET_WM_NAME") == QString::fromUtf8("_NET_WM_NAME = \"日記\""); },
      5000))
      << Xprop(diary, "_NET_WM_NAME").toStdString();
  // Kept above the main window by the window manager, not lost behind it.
  EXPECT_TRUE(
      Xprop(diary, "WM_TRANSIENT_FOR").endsWith(QStringLiteral("0x%1").arg(main->winId(), 0, 16)))
      << Xprop(diary, "WM_TRANSIENT_FOR").toStdString();

  // Wholly on the screen, level with the main window's top, and covering no more of it than
  // the screen forces.
  const QRect screen = main->screen()->availableGeometry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return diary->frameGeometry() != diary->geometry(); }, 5000));
  const QRect frame = diary->frameGeometry(), mainFrame = main->frameGeometry();
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
  // The window manager may shift it by a title bar as it frames it.
  EXPECT_NEAR(frame.top(), mainFrame.top(), 32);
  if (screen.right() - mainFrame.right() >= frame.width())
    EXPECT_GT(frame.left(), mainFrame.right()) << "beside it, to the right";
  else if (mainFrame.left() - screen.left() >= frame.width())
    EXPECT_LT(frame.right(), mainFrame.left()) << "beside it, to the left";
  else
    EXPECT_NEAR(frame.right(), screen.right(), 8)
        << "as far off the main window as the screen lets it";

  // The main window's frames go on under the open diary.
  ASSERT_TRUE(main->Ti_Timer->isActive());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  if (const QByteArray shot = qgetenv("PUMO_DIARY_SHOT"); !shot.isEmpty()) {
    QTest::qWait(300);
    diary->grab().save(QString::fromLocal8Bit(shot));
  }
  main->PM->hide();
}

}  // namespace
}  // namespace pumo
