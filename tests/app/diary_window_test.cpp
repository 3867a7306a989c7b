// The diary window as a widget over generated pages: what it draws, what it asks the reader
// for, its two files and its empty faces. The reader and the boxes are injected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <map>
#include <memory>

#include "dialogs/fodiary.h"
#include "tests/support/diary_page.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TempFolder;

// One message box as the window asked for it, kept so tests can check its caption and text.
struct Box {
  std::string text, caption;
};

// The window over a page handed out by the test, with every range asked and every box and
// save dialog recorded.
class DiaryWindowTest : public ::testing::Test {
 protected:
  // Every test starts from the generated month page; a test that changes `page` before Open or
  // Refresh changes what the reader hands out.
  DiaryWindowTest() : page(testing::MonthPage()) {}

  // Builds the window over fakes that only record what they are given. The reader returns a copy
  // of `page` as it stands at each call, so assigning `page` and then refreshing shows the new
  // content. Each call replaces the previous window.
  TFo_Diary& Open() {
    TFo_Diary::Services s;
    s.read = [this](DiaryRange range) {
      asked.push_back(range);
      return page;
    };
    // Succeeds while `exportError` is empty; otherwise it writes that text into `*error` and
    // answers false, which the window must pass on in a box.
    s.exportCsv = [this](const std::string& path, std::string* error) {
      exported.push_back(path);
      if (!exportError.empty()) *error = exportError;
      return exportError.empty();
    };
    // Every box answers Ok, so no test ever waits on a real dialog.
    s.messageBox = [this](const std::string& text, const std::string& caption, MsgButtons) {
      boxes.push_back({text, caption});
      return MsgResult::Ok;
    };
    s.startFolder = [this] { return QString::fromStdString(folder.path()); };
    // Records the suggested path and answers `chosen`; an empty `chosen` stands for a cancelled
    // dialog.
    s.chooseSaveFile = [this](QWidget*, const QString&, const QString& suggested, const QString&) {
      suggestions.push_back(suggested);
      return chosen;
    };
    // A fixed day, so the suggested file names in the save tests can be spelt out exactly.
    s.today = [] { return QDate(2026, 12, 17); };
    window = std::make_unique<TFo_Diary>(std::move(s), nullptr);
    window->show();
    return *window;
  }

  DiaryPage page;
  TempFolder folder;
  std::vector<DiaryRange> asked;
  std::vector<std::string> exported;
  std::string exportError;
  std::vector<Box> boxes;
  std::vector<QString> suggestions;
  QString chosen;
  // Declared last, so it is destroyed first, before the fields its lambdas capture.
  std::unique_ptr<TFo_Diary> window;
};

TEST_F(DiaryWindowTest, OpensOnAMonthWithoutBlocking) {
  TFo_Diary& w = Open();
  // show() has returned with the window up: nothing runs a loop of its own.
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(w.isWindow());
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("日記"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], DiaryRange::Month);
  EXPECT_TRUE(w.Rb_Range[2]->isChecked());
}

TEST_F(DiaryWindowTest, LinesHoldEveryPointInTheirUnits) {
  TFo_Diary& w = Open();
  ASSERT_TRUE(w.showsChart());
  // Any interior point works; 100 is well inside the month's hours.
  const DiaryPoint& p = page.points[100];
  struct Case {
    DiaryLine line;
    double value;
  };
  // Weight is drawn in grams (share times 200, as the tooltip's "g" shows); the other four are
  // shown as percentages.
  const Case cases[] = {{DiaryLine::Weight, p.weight * 200.0},
                        {DiaryLine::Happiness, p.happiness * 100.0},
                        {DiaryLine::Health, p.health * 100.0},
                        {DiaryLine::Fullness, p.fullness * 100.0},
                        {DiaryLine::Loneliness, p.loneliness * 100.0}};
  for (const Case& c : cases) {
    const QList<QPointF> points = w.line(c.line)->points();
    SCOPED_TRACE(w.line(c.line)->name().toStdString());
    ASSERT_EQ(points.size(), testing::kMonthHours);
    // The chart's x is milliseconds since the epoch, so the page's seconds are multiplied by 1000.
    EXPECT_DOUBLE_EQ(points[100].x(), p.utc * 1000.0);
    EXPECT_NEAR(points[100].y(), c.value, 1e-3);
  }
  // The time axis spans the range asked for, and the weight's own axis holds every weight.
  auto* time = qobject_cast<QDateTimeAxis*>(w.line(DiaryLine::Weight)->attachedAxes()[0]);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->min().toSecsSinceEpoch(), page.fromUtc);
  EXPECT_EQ(time->max().toSecsSinceEpoch(), page.toUtc);
  auto* weight = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Weight)->attachedAxes()[1]);
  ASSERT_NE(weight, nullptr);
  for (const QPointF& q : w.line(DiaryLine::Weight)->points()) {
    EXPECT_GE(q.y(), weight->min());
    EXPECT_LE(q.y(), weight->max());
  }
  // The lines stand above every marker.
  auto* percent = qobject_cast<QCategoryAxis*>(w.line(DiaryLine::Health)->attachedAxes()[1]);
  ASSERT_NE(percent, nullptr);
  // Markers sit at negative y, below the 0 that the lines cannot go under.
  for (QScatterSeries* s : w.marks(DiaryEventKind::Stroke))
    for (const QPointF& q : s->points()) EXPECT_LT(q.y(), 0);
}

TEST_F(DiaryWindowTest, EveryEventHasItsMarkerRowAndMealsTheirFood) {
  TFo_Diary& w = Open();
  const testing::MonthCounts n;
  const std::pair<DiaryEventKind, int> kinds[] = {{DiaryEventKind::Meal, n.meals},
                                                  {DiaryEventKind::Stroke, n.strokes},
                                                  {DiaryEventKind::RoughTouch, n.rough},
                                                  {DiaryEventKind::VoiceTaught, n.voicesTaught},
                                                  {DiaryEventKind::VoiceAnswered, n.voicesAnswered},
                                                  {DiaryEventKind::Photograph, n.photographs},
                                                  {DiaryEventKind::NewPet, n.newPets}};
  // The first kind seen at a given y owns that row; a second kind landing on the same y fails the
  // check below, and the final size check requires seven distinct rows.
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
  // Meal series are indexed by the mark's value, the food number: eight foods, eight series.
  ASSERT_EQ(meals.size(), 8u);
  for (const DiaryMark& m : page.marks) {
    if (m.kind != DiaryEventKind::Meal) continue;
    // Every point in a series shares one row, so the expected y is taken from the series' first
    // point.
    EXPECT_TRUE(meals[m.value]->points().contains(
        QPointF(m.utc * 1000.0, meals[m.value]->points().value(0).y())))
        << "meal of food " << m.value;
  }
  EXPECT_NE(meals[0]->lightMarker(), meals[7]->lightMarker());
}

TEST_F(DiaryWindowTest, HoverTellsTheTimeAndTheValues) {
  TFo_Diary& w = Open();
  const DiaryPoint& p = page.points[5];
  // Between two points the nearer one is told.
  emit w.line(DiaryLine::Happiness)->hovered(QPointF(p.utc * 1000.0 + 1000, 50), true);
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.startsWith(QDateTime::fromSecsSinceEpoch(p.utc).toString("yyyy/MM/dd HH:mm")))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("幸せ度\t%1%").arg(std::lround(p.happiness * 100))))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("体重\t%1g").arg(std::lround(p.weight * 200))))
      << tip.toStdString();

  QScatterSeries* rice = w.marks(DiaryEventKind::Meal)[0];
  emit rice->hovered(rice->points().value(0), true);
  EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf8("食事: ご飯")))
      << QToolTip::text().toStdString();
}

TEST_F(DiaryWindowTest, RangeButtonsAndShowingAgainReadAnew) {
  TFo_Diary& w = Open();
  const DiaryRange ranges[] = {DiaryRange::Day, DiaryRange::Week, DiaryRange::Month,
                               DiaryRange::Life};
  // Month is already checked after Open and comes last. A click on the checked button would not
  // change the choice, so each click here moves to a new range.
  for (int i : {3, 0, 1, 2}) {
    asked.clear();
    w.Rb_Range[i]->click();
    ASSERT_EQ(asked.size(), 1u) << i;
    EXPECT_EQ(asked[0], ranges[i]);
    EXPECT_EQ(w.range(), ranges[i]);
  }
  // Leaves Day selected, so the re-read on showing again must use Day rather than the opening
  // Month.
  w.Rb_Range[0]->click();
  asked.clear();
  w.hide();
  w.show();
  ASSERT_EQ(asked.size(), 1u) << "a window shown again shows the diary as it has grown";
  EXPECT_EQ(asked[0], DiaryRange::Day);
}

TEST_F(DiaryWindowTest, SavesTheChartAsAPngAndTellsAFailure) {
  TFo_Diary& w = Open();
  chosen = QString::fromStdString(folder.path() + "chart.png");
  w.Bu_SavePicture->click();
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0], QString::fromStdString(folder.path() + "diary-20261217.png"));
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The eight-byte PNG signature, checked directly so that the format is not taken from the file
  // name.
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  file.close();
  const QImage saved(chosen);
  // The picture is saved in device pixels, so its size is the view's size scaled by the device
  // pixel ratio.
  EXPECT_EQ(saved.size(), w.chartView()->size() * w.chartView()->devicePixelRatio());
  EXPECT_TRUE(boxes.empty());

  // The parent folder does not exist, so writing fails and exactly one box must report it.
  chosen = QString::fromStdString(folder.path() + "no such folder/chart.png");
  w.Bu_SavePicture->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "日記");
  EXPECT_NE(boxes[0].text.find("画像を保存できませんでした"), std::string::npos);

  // Cancelled: nothing written, nothing told.
  chosen.clear();
  w.Bu_SavePicture->click();
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DiaryWindowTest, ExportsCsvThroughTheDiaryAndTellsWhyNot) {
  TFo_Diary& w = Open();
  chosen = QString::fromStdString(folder.path() + "diary.csv");
  w.Bu_ExportCsv->click();
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0], folder.path() + "diary.csv");
  // The CSV suggestion follows the same pattern as the picture's, with its own extension.
  EXPECT_EQ(suggestions.back(), QString::fromStdString(folder.path() + "diary-20261217.csv"));
  EXPECT_TRUE(boxes.empty());

  exportError = "disk full";
  w.Bu_ExportCsv->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "日記");
  EXPECT_NE(boxes[0].text.find("disk full"), std::string::npos);

  chosen.clear();
  w.Bu_ExportCsv->click();
  // The failed export above already counted as a call, so the count stays at 2 when the dialog is
  // cancelled.
  EXPECT_EQ(exported.size(), 2u) << "cancelled: the exporter is not called";
}

// Builds the window directly, so nothing is recorded in the fixture; only the suggested path is
// captured.
TEST_F(DiaryWindowTest, StartFolderFallsBackToHome) {
  TFo_Diary::Services s;
  s.read = [](DiaryRange) { return testing::MonthPage(); };
  s.startFolder = [] { return QStringLiteral("/nonexistent/album"); };
  s.today = [] { return QDate(2026, 1, 2); };
  QString suggested;
  s.chooseSaveFile = [&](QWidget*, const QString&, const QString& path, const QString&) {
    suggested = path;
    return QString();
  };
  // The window would suggest a path inside the missing album folder; it must fall back to the home
  // folder with the same file name.
  TFo_Diary w(std::move(s), nullptr);
  w.show();
  w.Bu_SavePicture->click();
  EXPECT_EQ(suggested, QDir::home().filePath("diary-20260102.png"));
}

TEST_F(DiaryWindowTest, AnEmptyOrUnreadableDiaryShowsAText) {
  struct Case {
    const char* name;
    DiaryPage::Status status;
    DiaryRange range;
    bool birthOnly;  // the new pet's event, and no hour yet to draw
    const char* says;
  };
  const Case cases[] = {
      {"missing", DiaryPage::Status::Missing, DiaryRange::Month, false, "日記はまだ白紙です"},
      {"a birth and no hour yet", DiaryPage::Status::Ok, DiaryRange::Life, true,
       "日記はまだ白紙です"},
      {"nothing in the range", DiaryPage::Status::Ok, DiaryRange::Day, true,
       "この期間の日記はまだありません"},
      {"unreadable", DiaryPage::Status::Unreadable, DiaryRange::Week, false,
       "file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty page, so nothing is left over from the previous case.
    page = DiaryPage{};
    page.status = c.status;
    if (c.status == DiaryPage::Status::Unreadable) page.error = "file is not a database";
    // A new-pet mark at the month's end: the same page gives a different text in the Life and Day
    // ranges.
    if (c.birthOnly) page.marks.push_back({testing::kMonthEndUtc, DiaryEventKind::NewPet, 0, "a"});
    TFo_Diary& w = Open();
    // Changing the range reads the page again, so the text reflects the case's range and not the
    // opening Month.
    w.SetRange(c.range);
    EXPECT_FALSE(w.showsChart());
    EXPECT_TRUE(w.emptyText().contains(QString::fromUtf8(c.says))) << w.emptyText().toStdString();
    EXPECT_FALSE(w.Bu_SavePicture->isEnabled());
  }
  // A diary that fills up again shows its chart.
  page = testing::MonthPage();
  window->Refresh();
  EXPECT_TRUE(window->showsChart());
  EXPECT_TRUE(window->Bu_SavePicture->isEnabled());
}

}  // namespace
}  // namespace pumo
