// The diary window as a widget over generated pages: what it draws, what it asks the reader
// for, the readout under real pointer moves, its calendar ticks and edges, its two files and its
// empty faces. The reader and the boxes are injected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "tests/support/diary_page.h"
#include "tests/support/test_platform.h"
#include "ui/diary_window.h"

namespace pumo {
namespace {

using testing::TempFolder;

struct Box {
  std::string text, caption;
};

// The window over a page handed out by the test, with every range asked and every box and
// save dialog recorded.
class DiaryWindowTest : public ::testing::Test {
 protected:
  DiaryWindowTest() : page(testing::MonthPage()) {}

  DiaryWindow& Open() {
    DiaryWindow::Services s;
    s.read = [this](DiaryRange range) {
      asked.push_back(range);
      const auto own = pages.find(range);
      return own != pages.end() ? own->second : page;
    };
    s.exportCsv = [this](const std::string& path, std::string* error) {
      exported.push_back(path);
      if (!exportError.empty()) *error = exportError;
      return exportError.empty();
    };
    s.tell = [this](const Notice& notice) { boxes.push_back({notice.text, notice.caption}); };
    s.startFolder = [this] { return QString::fromStdString(folder.path()); };
    s.chooseSaveFile = [this](QWidget*, const QString&, const QString& suggested, const QString&) {
      suggestions.push_back(suggested);
      return chosen;
    };
    s.today = [] { return QDate(2026, 12, 17); };
    window = std::make_unique<DiaryWindow>(std::move(s), nullptr);
    window->show();
    return *window;
  }

  // Lays the shown window out, as the first paint would, so that the plot has its size.
  void Settle() {
    QChart* chart = window->chartView()->chart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([chart] { return chart->plotArea().width() > 100; }));
    QApplication::processEvents();
  }

  // Where a value of a series is drawn, in the pixels of the view's viewport.
  QPoint OnViewport(QPointF value, QAbstractSeries* series) const {
    QChart* chart = window->chartView()->chart();
    return window->chartView()->mapFromScene(
        chart->mapToScene(chart->mapToPosition(value, series)));
  }

  // The page every range reads, unless `pages` holds one of its own.
  DiaryPage page;
  std::map<DiaryRange, DiaryPage> pages;
  TempFolder folder;
  std::vector<DiaryRange> asked;
  std::vector<std::string> exported;
  std::string exportError;
  std::vector<Box> boxes;
  std::vector<QString> suggestions;
  QString chosen;
  std::unique_ptr<DiaryWindow> window;
};

TEST_F(DiaryWindowTest, OpensOnAMonthWithoutBlocking) {
  DiaryWindow& w = Open();
  // show() has returned with the window up: nothing runs a loop of its own.
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(w.isWindow());
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("日記"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], DiaryRange::Month);
  EXPECT_TRUE(w.rangeRadios[2]->isChecked());
}

TEST_F(DiaryWindowTest, LinesHoldEveryPointInTheirUnits) {
  DiaryWindow& w = Open();
  ASSERT_TRUE(w.showsChart());
  const DiaryPoint& p = page.points[100];
  struct Case {
    DiaryLine line;
    double value;
  };
  const Case cases[] = {{DiaryLine::Weight, p.weight * 200.0},
                        {DiaryLine::Happiness, p.happiness * 100.0},
                        {DiaryLine::Health, p.health * 100.0},
                        {DiaryLine::Fullness, p.fullness * 100.0},
                        {DiaryLine::Loneliness, p.loneliness * 100.0}};
  for (const Case& c : cases) {
    const QList<QPointF> points = w.line(c.line)->points();
    SCOPED_TRACE(w.line(c.line)->name().toStdString());
    ASSERT_EQ(points.size(), testing::kMonthHours);
    EXPECT_DOUBLE_EQ(points[100].x(), p.utc * 1000.0);
    EXPECT_NEAR(points[100].y(), c.value, 1e-3);
  }
  // The time axis spans the range asked for, with a little room beyond it at either edge, and
  // the weight's own axis holds every weight.
  auto* time = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Weight)->attachedAxes()[0]);
  ASSERT_NE(time, nullptr);
  const double span = (page.toUtc - page.fromUtc) * 1000.0;
  EXPECT_LT(time->min(), page.fromUtc * 1000.0);
  EXPECT_GT(time->min(), page.fromUtc * 1000.0 - span * 0.05);
  EXPECT_GT(time->max(), page.toUtc * 1000.0);
  EXPECT_LT(time->max(), page.toUtc * 1000.0 + span * 0.05);
  auto* weight = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Weight)->attachedAxes()[1]);
  ASSERT_NE(weight, nullptr);
  for (const QPointF& q : w.line(DiaryLine::Weight)->points()) {
    EXPECT_GE(q.y(), weight->min());
    EXPECT_LE(q.y(), weight->max());
  }
  // The lines stand above every marker.
  auto* percent = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Health)->attachedAxes()[1]);
  ASSERT_NE(percent, nullptr);
  for (QScatterSeries* s : w.marks(DiaryEventKind::Stroke))
    for (const QPointF& q : s->points()) EXPECT_LT(q.y(), 0);
}

TEST_F(DiaryWindowTest, EveryEventHasItsMarkerRowAndMealsTheirFood) {
  DiaryWindow& w = Open();
  const testing::MonthCounts n;
  const std::pair<DiaryEventKind, int> kinds[] = {{DiaryEventKind::Meal, n.meals},
                                                  {DiaryEventKind::Stroke, n.strokes},
                                                  {DiaryEventKind::RoughTouch, n.rough},
                                                  {DiaryEventKind::VoiceTaught, n.voicesTaught},
                                                  {DiaryEventKind::VoiceAnswered, n.voicesAnswered},
                                                  {DiaryEventKind::Photograph, n.photographs},
                                                  {DiaryEventKind::NewPet, n.newPets}};
  std::map<double, DiaryEventKind> rows;  // each kind in a row of its own
  for (const auto& [kind, count] : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    int drawn = 0;
    for (QScatterSeries* s : w.marks(kind)) {
      drawn += static_cast<int>(s->points().size());
      EXPECT_FALSE(s->lightMarker().isNull()) << "a picture, not a plain dot";
      for (const QPointF& q : s->points()) {
        const auto [it, fresh] = rows.emplace(q.y(), kind);
        EXPECT_EQ(it->second, kind);
      }
    }
    EXPECT_EQ(drawn, count);
  }
  EXPECT_EQ(rows.size(), std::size(kinds));
  // One series per food, each with its meals only and a picture of its own.
  const std::vector<QScatterSeries*> meals = w.marks(DiaryEventKind::Meal);
  ASSERT_EQ(meals.size(), 8u);
  for (const DiaryMark& m : page.marks) {
    if (m.kind != DiaryEventKind::Meal) continue;
    EXPECT_TRUE(meals[m.value]->points().contains(
        QPointF(m.utc * 1000.0, meals[m.value]->points().value(0).y())))
        << "meal of food " << m.value;
  }
  EXPECT_NE(meals[0]->lightMarker(), meals[7]->lightMarker());
}

// The readout under the view's own mouse moves, as a real pointer makes them.
TEST_F(DiaryWindowTest, ReadoutFollowsThePointerOverTheLinesAndTheMarks) {
  // The last day of the month, where an hour is wide enough to point between two.
  DiaryPage& day = pages[DiaryRange::Day];
  day = page;
  day.fromUtc = day.toUtc - 86400;
  std::erase_if(day.points, [&](const DiaryPoint& q) { return q.utc < day.fromUtc; });
  std::erase_if(day.marks, [&](const DiaryMark& m) { return m.utc < day.fromUtc; });
  DiaryWindow& w = Open();
  w.SetRange(DiaryRange::Day);
  Settle();
  QWidget* viewport = w.chartView()->viewport();
  QLineSeries* happiness = w.line(DiaryLine::Happiness);
  const DiaryPoint& p = day.points[5];
  EXPECT_TRUE(w.readoutText().isEmpty()) << "nothing before the pointer comes";

  // Between two hours, nearer the earlier, and high above the line: the nearest hour is told,
  // every line in its unit, and the line stands at that hour.
  QTest::mouseMove(viewport, OnViewport({p.utc * 1000.0 + 1400e3, 95}, happiness));
  const QString text = w.readoutText();
  const QStringList lines = text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 6) << text.toStdString();
  EXPECT_EQ(lines[0], QDateTime::fromSecsSinceEpoch(p.utc).toString("yyyy/MM/dd HH:mm"));
  EXPECT_EQ(lines[1], QString::fromUtf8("体重\t%1g").arg(std::lround(p.weight * 200)));
  EXPECT_EQ(lines[2], QString::fromUtf8("幸せ度\t%1%").arg(std::lround(p.happiness * 100)));
  EXPECT_EQ(lines[3], QString::fromUtf8("健康\t%1%").arg(std::lround(p.health * 100)));
  EXPECT_EQ(lines[4], QString::fromUtf8("満腹度\t%1%").arg(std::lround(p.fullness * 100)));
  EXPECT_EQ(lines[5], QString::fromUtf8("寂しさ\t%1%").arg(std::lround(p.loneliness * 100)));
  EXPECT_NEAR(w.readoutLineX(), OnViewport({p.utc * 1000.0, 50}, happiness).x(), 1.5);

  // A little later, past the middle: the next hour.
  const DiaryPoint& next = day.points[6];
  QTest::mouseMove(viewport, OnViewport({p.utc * 1000.0 + 2200e3, 40}, happiness));
  EXPECT_TRUE(w.readoutText().startsWith(
      QDateTime::fromSecsSinceEpoch(next.utc).toString("yyyy/MM/dd HH:mm")))
      << w.readoutText().toStdString();

  // Over a mark, a pixel off its centre: the event is named.
  QScatterSeries* rice = w.marks(DiaryEventKind::Meal)[0];
  const QPointF meal = rice->points().value(0);
  QTest::mouseMove(viewport, OnViewport(meal, happiness) + QPoint(0, -2));
  EXPECT_EQ(
      w.readoutText(),
      QDateTime::fromSecsSinceEpoch(std::llround(meal.x() / 1000)).toString("yyyy/MM/dd HH:mm") +
          QString::fromUtf8("\n食事: ご飯"))
      << w.readoutText().toStdString();
  EXPECT_NEAR(w.readoutLineX(), OnViewport(meal, happiness).x(), 1.5);

  // Off the plot (over the legend) it goes, and comes back over the plot.
  const QRectF plot = w.chartView()->chart()->plotArea();
  QTest::mouseMove(viewport, w.chartView()->mapFromScene(w.chartView()->chart()->mapToScene(
                                 QPointF(plot.right() + 20, plot.center().y()))));
  EXPECT_TRUE(w.readoutText().isEmpty()) << w.readoutText().toStdString();
  QTest::mouseMove(viewport, OnViewport({p.utc * 1000.0, 50}, happiness));
  EXPECT_FALSE(w.readoutText().isEmpty());
  // Out of the view altogether (the view hears it leave): gone.
  QTest::mouseMove(w.exportCsvButton);
  EXPECT_TRUE(w.readoutText().isEmpty()) << w.readoutText().toStdString();
}

TEST_F(DiaryWindowTest, RangeButtonsAndShowingAgainReadAnew) {
  DiaryWindow& w = Open();
  const DiaryRange ranges[] = {DiaryRange::Day, DiaryRange::Week, DiaryRange::Month,
                               DiaryRange::Life};
  for (int i : {3, 0, 1, 2}) {
    asked.clear();
    w.rangeRadios[i]->click();
    ASSERT_EQ(asked.size(), 1u) << i;
    EXPECT_EQ(asked[0], ranges[i]);
    EXPECT_EQ(w.range(), ranges[i]);
  }
  w.rangeRadios[0]->click();
  asked.clear();
  w.hide();
  w.show();
  ASSERT_EQ(asked.size(), 1u) << "a window shown again shows the diary as it has grown";
  EXPECT_EQ(asked[0], DiaryRange::Day);
}

TEST_F(DiaryWindowTest, SavesTheChartAsAPngAndTellsAFailure) {
  DiaryWindow& w = Open();
  chosen = QString::fromStdString(folder.path() + "chart.png");
  w.savePictureButton->click();
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0], QString::fromStdString(folder.path() + "diary-20261217.png"));
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  file.close();
  const QImage saved(chosen);
  EXPECT_EQ(saved.size(), w.chartView()->size() * w.chartView()->devicePixelRatio());
  EXPECT_TRUE(boxes.empty());

  chosen = QString::fromStdString(folder.path() + "no such folder/chart.png");
  w.savePictureButton->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "日記");
  EXPECT_NE(boxes[0].text.find("画像を保存できませんでした"), std::string::npos);

  // Cancelled: nothing written, nothing told.
  chosen.clear();
  w.savePictureButton->click();
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DiaryWindowTest, ExportsCsvThroughTheDiaryAndTellsWhyNot) {
  DiaryWindow& w = Open();
  chosen = QString::fromStdString(folder.path() + "diary.csv");
  w.exportCsvButton->click();
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0], folder.path() + "diary.csv");
  EXPECT_EQ(suggestions.back(), QString::fromStdString(folder.path() + "diary-20261217.csv"));
  EXPECT_TRUE(boxes.empty());

  exportError = "disk full";
  w.exportCsvButton->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "日記");
  EXPECT_NE(boxes[0].text.find("disk full"), std::string::npos);

  chosen.clear();
  w.exportCsvButton->click();
  EXPECT_EQ(exported.size(), 2u) << "cancelled: the exporter is not called";
}

TEST_F(DiaryWindowTest, StartFolderFallsBackToHome) {
  DiaryWindow::Services s;
  s.read = [](DiaryRange) { return testing::MonthPage(); };
  s.startFolder = [] { return QStringLiteral("/nonexistent/album"); };
  s.today = [] { return QDate(2026, 1, 2); };
  QString suggested;
  s.chooseSaveFile = [&](QWidget*, const QString&, const QString& path, const QString&) {
    suggested = path;
    return QString();
  };
  DiaryWindow w(std::move(s), nullptr);
  w.show();
  w.savePictureButton->click();
  EXPECT_EQ(suggested, QDir::home().filePath("diary-20260102.png"));
}

TEST_F(DiaryWindowTest, AnEmptyOrUnreadableDiaryShowsAText) {
  DiaryPage birthOnly;
  birthOnly.marks.push_back({testing::kMonthEndUtc, DiaryEventKind::NewPet, 0, "a"});
  struct Case {
    const char* name;
    DiaryPage::Status status;
    DiaryRange range;
    std::optional<DiaryPage> life;  // what the whole life holds, when not the range's page
    const char* says;
  };
  const Case cases[] = {
      {"missing", DiaryPage::Status::Missing, DiaryRange::Month, {}, "日記はまだ白紙です"},
      {"nothing anywhere, asked on the whole life",
       DiaryPage::Status::Ok,
       DiaryRange::Life,
       {},
       "日記はまだ白紙です"},
      // The hint must not send the player to a whole life just as empty.
      {"nothing anywhere, asked on a day",
       DiaryPage::Status::Ok,
       DiaryRange::Day,
       {},
       "日記はまだ白紙です"},
      {"nothing in the range, a birth before it", DiaryPage::Status::Ok, DiaryRange::Day, birthOnly,
       "この期間の日記はまだありません"},
      {"unreadable", DiaryPage::Status::Unreadable, DiaryRange::Week, {}, "file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page = DiaryPage{};
    page.status = c.status;
    if (c.status == DiaryPage::Status::Unreadable) page.error = "file is not a database";
    pages.clear();
    if (c.life) pages[DiaryRange::Life] = *c.life;
    DiaryWindow& w = Open();
    w.SetRange(c.range);
    EXPECT_FALSE(w.showsChart());
    EXPECT_TRUE(w.emptyText().contains(QString::fromUtf8(c.says))) << w.emptyText().toStdString();
    EXPECT_FALSE(w.savePictureButton->isEnabled());
  }
  // A diary that fills up again shows its chart.
  page = testing::MonthPage();
  pages.clear();
  window->Refresh();
  EXPECT_TRUE(window->showsChart());
  EXPECT_TRUE(window->savePictureButton->isEnabled());
}

// A new pet's first minutes: fed, stroked and photographed, and no hour kept yet.
TEST_F(DiaryWindowTest, EventsShowBeforeTheFirstHour) {
  const long long now = testing::kMonthEndUtc;
  for (DiaryRange range : {DiaryRange::Month, DiaryRange::Life}) {
    DiaryPage& first = pages[range];
    // The whole life of a pet born five minutes ago is those five minutes.
    first.fromUtc = range == DiaryRange::Life ? now - 300 : now - 30 * 86400;
    first.toUtc = now;
    first.marks = {{now - 300, DiaryEventKind::NewPet, 0, "ぷも"},
                   {now - 240, DiaryEventKind::Meal, 0, ""},
                   {now - 180, DiaryEventKind::Stroke, 0, ""},
                   {now - 60, DiaryEventKind::Photograph, 0, "20261217_085900.jpg"}};
  }
  DiaryWindow& w = Open();
  for (DiaryRange range : {DiaryRange::Month, DiaryRange::Life}) {
    SCOPED_TRACE(static_cast<int>(range));
    w.SetRange(range);
    Settle();
    ASSERT_TRUE(w.showsChart()) << w.emptyText().toStdString();
    EXPECT_TRUE(w.savePictureButton->isEnabled());
    EXPECT_EQ(w.line(DiaryLine::Weight)->count(), 0);
    const QRectF plot = w.chartView()->chart()->plotArea();
    for (DiaryEventKind kind : {DiaryEventKind::NewPet, DiaryEventKind::Meal,
                                DiaryEventKind::Stroke, DiaryEventKind::Photograph}) {
      int shown = 0;
      for (QScatterSeries* s : w.marks(kind))
        for (const QPointF& q : s->points()) {
          ++shown;
          EXPECT_TRUE(plot.contains(w.chartView()->chart()->mapToPosition(q, s)));
        }
      EXPECT_EQ(shown, 1) << static_cast<int>(kind);
    }
    // On the whole life the marks spread out, and the pointer finds the meal among them.
    if (range == DiaryRange::Life) {
      QScatterSeries* rice = w.marks(DiaryEventKind::Meal)[0];
      QTest::mouseMove(w.chartView()->viewport(), OnViewport(rice->points().value(0), rice));
      EXPECT_TRUE(w.readoutText().endsWith(QString::fromUtf8("\n食事: ご飯")))
          << w.readoutText().toStdString();
    }
  }
}

// Marks at the very first and last second of each range, in the top and the bottom row of the
// band: each is drawn whole inside the plot.
TEST_F(DiaryWindowTest, NoMarkIsCutAtEitherEdge) {
  struct Case {
    DiaryRange range;
    long long span;  // seconds
    long long step;  // between points
  };
  const Case cases[] = {{DiaryRange::Day, 86400, 3600},
                        {DiaryRange::Week, 7 * 86400, 3600},
                        {DiaryRange::Month, 30 * 86400, 3600},
                        {DiaryRange::Life, 3 * 365 * 86400LL, 86400}};
  for (const Case& c : cases) {
    DiaryPage& p = pages[c.range];
    p.toUtc = testing::kMonthEndUtc;
    p.fromUtc = p.toUtc - c.span;
    for (long long t = p.fromUtc; t <= p.toUtc; t += c.step)
      p.points.push_back({t, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f});
    for (long long t : {p.fromUtc, p.toUtc}) {
      p.marks.push_back({t, DiaryEventKind::Meal, 0, ""});     // the top row
      p.marks.push_back({t, DiaryEventKind::NewPet, 0, "a"});  // the bottom row
    }
  }
  DiaryWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.range));
    w.SetRange(c.range);
    Settle();
    QChart* chart = w.chartView()->chart();
    const QRectF plot = chart->plotArea();
    int checked = 0;
    for (DiaryEventKind kind : {DiaryEventKind::Meal, DiaryEventKind::NewPet})
      for (QScatterSeries* s : w.marks(kind))
        for (const QPointF& q : s->points()) {
          const QPointF centre = chart->mapToPosition(q, s);
          const double half = s->markerSize() / 2;
          const QRectF drawn(centre - QPointF(half, half), QSizeF(2 * half, 2 * half));
          EXPECT_TRUE(plot.contains(drawn))
              << "mark at " << q.x() << ": " << drawn.left() << ".." << drawn.right() << " x "
              << drawn.top() << ".." << drawn.bottom() << " in " << plot.left() << ".."
              << plot.right() << " x " << plot.top() << ".." << plot.bottom();
          ++checked;
        }
    EXPECT_EQ(checked, 4);
  }
}

// Sets the local time zone for one test and puts the old one back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Central Europe, whose clocks go forward on 2026-03-29 (2:00 CET is 3:00 CEST) and back on
// 2026-10-25 (3:00 CEST is 2:00 CET). The times are worked out by hand in UTC.
TEST_F(DiaryWindowTest, TicksStandAtLocalHoursAndMidnightsAcrossSummerTimeSwitches) {
  ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Tick {
    long long utc;
    const char* label;
  };
  struct Case {
    const char* name;
    DiaryRange range;
    long long from, to;
    std::vector<Tick> ticks;
  };
  const Case cases[] = {
      {"a week across the spring switch: a day of 23 hours",
       DiaryRange::Week,
       1774526400,             // 2026-03-26 12:00 UTC
       1775131200,             // 2026-04-02 12:00 UTC
       {{1774566000, "3/27"},  // 03-26 23:00 UTC
        {1774652400, "3/28"},
        {1774738800, "3/29"},
        {1774821600, "3/30"},  // 03-29 22:00 UTC: summer time
        {1774908000, "3/31"},
        {1774994400, "4/1"},
        {1775080800, "4/2"}}},
      {"a day from midnight to midnight: each told by its date, the hours between by the hour",
       DiaryRange::Day,
       1772406000,  // 2026-03-01 23:00 UTC, 03-02 0:00 CET
       1772492400,
       {{1772406000, "3/2"},
        {1772416800, "3:00"},
        {1772427600, "6:00"},
        {1772438400, "9:00"},
        {1772449200, "12:00"},
        {1772460000, "15:00"},
        {1772470800, "18:00"},
        {1772481600, "21:00"},
        {1772492400, "3/3"}}},
      {"the day the clocks go forward: 0:00, then 3:00 two hours later",
       DiaryRange::Day,
       1774733400,             // 2026-03-28 21:30 UTC, 22:30 CET
       1774819800,             // 2026-03-29 21:30 UTC, 23:30 CEST
       {{1774738800, "3/29"},  // 03-28 23:00 UTC
        {1774746000, "3:00"},  // 03-29 01:00 UTC
        {1774756800, "6:00"},
        {1774767600, "9:00"},
        {1774778400, "12:00"},
        {1774789200, "15:00"},
        {1774800000, "18:00"},
        {1774810800, "21:00"}}},
      {"the day the clocks go back: 0:00, then 3:00 four hours later",
       DiaryRange::Day,
       1792877400,              // 2026-10-24 21:30 UTC, 23:30 CEST
       1792963800,              // 2026-10-25 21:30 UTC, 22:30 CET
       {{1792879200, "10/25"},  // 10-24 22:00 UTC
        {1792893600, "3:00"},   // 10-25 02:00 UTC
        {1792904400, "6:00"},
        {1792915200, "9:00"},
        {1792926000, "12:00"},
        {1792936800, "15:00"},
        {1792947600, "18:00"},
        {1792958400, "21:00"}}},
  };
  DiaryWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiaryPage& p = pages[c.range];
    p = DiaryPage{};
    p.fromUtc = c.from;
    p.toUtc = c.to;
    for (long long t = c.from; t <= c.to; t += 3600) p.points.push_back({t, 0.8f, 0.5f});
    w.SetRange(c.range);
    auto* time = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Weight)->attachedAxes()[0]);
    ASSERT_NE(time, nullptr);
    const QStringList labels = time->categoriesLabels();
    ASSERT_EQ(labels.size(), static_cast<int>(c.ticks.size())) << labels.join(' ').toStdString();
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      EXPECT_EQ(labels[static_cast<int>(i)].toStdString(), c.ticks[i].label);
      EXPECT_EQ(time->endValue(labels[static_cast<int>(i)]), c.ticks[i].utc * 1000.0)
          << c.ticks[i].label;
    }
  }
}

}  // namespace
}  // namespace pumo
