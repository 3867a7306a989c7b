// The diary window on a real X server with a window manager: the title the window manager
// reads, where it opens beside the main window, that the pet goes on living meanwhile, and the
// readout under the real pointer, moved by xdotool as a player's hand moves it.
// With PUMO_DIARY_SHOT set to a file name, the window with a month of the diary is written
// there as a picture, for a person to look at; with PUMO_DIARY_READOUT_SHOT, the screen around
// the window with the readout over the lines (and "-mark" added before ".png": over a meal).
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <memory>

#include "tests/pet/pet_fixture.h"
#include "tests/support/diary_page.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/diary_window.h"
#include "ui/main_window.h"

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
  auto main = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

  DiaryWindow::Services services;
  services.read = [](DiaryRange) { return testing::MonthPage(); };
  auto* diary = new DiaryWindow(std::move(services), main.get());  // the main window owns it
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
  ASSERT_TRUE(main->frameTimer->isActive());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  if (const QByteArray shot = qgetenv("PUMO_DIARY_SHOT"); !shot.isEmpty()) {
    QTest::qWait(300);
    diary->grab().save(QString::fromLocal8Bit(shot));
  }
  main->menu->hide();
}

// Moves the X server's pointer to a point of a widget, as a player's hand would.
void MovePointer(const QWidget* widget, QPoint at) {
  // xdotool counts the screen's pixels; Qt's global points are those over the scale factor.
  const QPointF global = QPointF(widget->mapToGlobal(at)) * widget->devicePixelRatioF();
  QProcess process;
  process.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(std::lround(global.x())),
                 QString::number(std::lround(global.y()))});
  ASSERT_TRUE(process.waitForFinished(10000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The screen around a window, frame and all, as a person sees it.
void SaveScreenAround(const QWidget* window, const QString& path) {
  QScreen* screen = window->screen();
  const QRect frame = window->frameGeometry().adjusted(-10, -10, 10, 10);
  screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

TEST(DiaryX11Test, TheReadoutFollowsTheRealPointer) {
  SetUpApplication();
  // The last day of a month of the diary: an hour is wide enough to point between two.
  DiaryPage day = testing::MonthPage();
  day.fromUtc = day.toUtc - 86400;
  std::erase_if(day.points, [&](const DiaryPoint& p) { return p.utc < day.fromUtc; });
  std::erase_if(day.marks, [&](const DiaryMark& m) { return m.utc < day.fromUtc; });
  DiaryWindow::Services services;
  services.read = [&day](DiaryRange range) {
    return range == DiaryRange::Day ? day : testing::MonthPage();
  };
  DiaryWindow diary(std::move(services), nullptr);
  diary.SetRange(DiaryRange::Day);
  diary.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&diary));
  QChart* chart = diary.chartView()->chart();
  ASSERT_TRUE(QTest::qWaitFor([chart] { return chart->plotArea().width() > 100; }));
  QWidget* viewport = diary.chartView()->viewport();
  QLineSeries* happiness = diary.line(DiaryLine::Happiness);
  const auto onViewport = [&](QPointF value) {
    const QPointF inChart = chart->mapToPosition(value, happiness);
    return diary.chartView()->mapFromScene(chart->mapToScene(inChart));
  };
  const QByteArray shot = qgetenv("PUMO_DIARY_READOUT_SHOT");

  // Between two hours, nearer the earlier, above the lines.
  const DiaryPoint& p = day.points[8];
  MovePointer(viewport, onViewport({p.utc * 1000.0 + 1400e3, 90}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !diary.readoutText().isEmpty(); }, 5000))
      << "no readout under the real pointer";
  const QStringList lines = diary.readoutText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 6) << diary.readoutText().toStdString();
  EXPECT_EQ(lines[0], QDateTime::fromSecsSinceEpoch(p.utc).toString("yyyy/MM/dd HH:mm"));
  EXPECT_EQ(lines[1], QString::fromUtf8("体重\t%1g").arg(std::lround(p.weight * 200)));
  EXPECT_EQ(lines[2], QString::fromUtf8("幸せ度\t%1%").arg(std::lround(p.happiness * 100)));
  // The readout is drawn wholly on the view.
  const QLabel* box = viewport->findChild<QLabel*>(QStringLiteral("readoutLabel"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(viewport->rect().contains(box->geometry()));
  if (!shot.isEmpty()) {
    QTest::qWait(200);  // a person's picture: the frame drawn
    SaveScreenAround(&diary, QString::fromLocal8Bit(shot));
  }

  // Over a meal's mark: the food is named.
  QScatterSeries* meal = nullptr;
  for (QScatterSeries* s : diary.marks(DiaryEventKind::Meal))
    if (!meal && s->count() > 0) meal = s;
  ASSERT_NE(meal, nullptr);
  const QPointF at = meal->at(0);
  MovePointer(viewport, onViewport(at));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return diary.readoutText().contains(QString::fromUtf8("食事: ")); }, 5000))
      << diary.readoutText().toStdString();
  if (!shot.isEmpty()) {
    QTest::qWait(200);
    QString path = QString::fromLocal8Bit(shot);
    path.insert(path.endsWith(QStringLiteral(".png")) ? path.size() - 4 : path.size(),
                QStringLiteral("-mark"));
    SaveScreenAround(&diary, path);
  }

  // Off the window altogether: the readout goes.
  const QRect screen = diary.screen()->geometry().adjusted(5, 5, -5, -5);
  const QRect frame = diary.frameGeometry().adjusted(-20, -20, 20, 20);
  QPoint away = screen.topLeft();
  for (QPoint corner : {screen.topRight(), screen.bottomLeft(), screen.bottomRight()})
    if (frame.contains(away)) away = corner;
  MovePointer(viewport, viewport->mapFromGlobal(away));
  EXPECT_TRUE(QTest::qWaitFor([&] { return diary.readoutText().isEmpty(); }, 5000))
      << diary.readoutText().toStdString();
}

}  // namespace
}  // namespace pumo
