// What the diary window reads: the ranges, the thinning of long ones into means of neighbouring
// hours, the marks of a crowded range, the states of a diary that is not there or not a
// database, and the CSV export of the samples and the events.
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "diary/diary_reader.h"
#include "tests/diary/diary_fixture.h"

namespace pumo::testing {
namespace {

using ReaderTest = DiaryFixture;

TEST_F(ReaderTest, ADayShowsItsHoursAndItsMealInTimeOrder) {
  DiaryBatch batch = Hours(1, 72);  // three days
  batch.events.push_back(EventAt(DiaryEventKind::Meal, kBirthday + 2.5, 4));
  batch.events.push_back(EventAt(DiaryEventKind::Stroke, kBirthday + 0.5));  // the first day
  WriteNow(std::move(batch), Opening());

  const long long now = kBirthdayUtc + 72 * 3600 + 1800;
  const DiaryPage page = ReadDiary(path(), DiaryRange::Day, now);
  ASSERT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  EXPECT_EQ(page.fromUtc, now - 86400);
  EXPECT_EQ(page.toUtc, now);
  ASSERT_EQ(page.points.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(page.points[i].utc, kBirthdayUtc + (49 + i) * 3600);
    EXPECT_FLOAT_EQ(page.points[i].weight, 149.0f + i);
    EXPECT_FLOAT_EQ(page.points[i].happiness, 70);
    EXPECT_FLOAT_EQ(page.points[i].health, 90);
    EXPECT_FLOAT_EQ(page.points[i].fullness, 50);
    EXPECT_FLOAT_EQ(page.points[i].loneliness, 5);
  }
  ASSERT_EQ(page.marks.size(), 1u);
  EXPECT_EQ(page.marks[0].kind, DiaryEventKind::Meal);
  EXPECT_EQ(page.marks[0].value, 4);
  EXPECT_EQ(page.marks[0].utc, kBirthdayUtc + 60 * 3600);

  const DiaryPage life = ReadDiary(path(), DiaryRange::Life, now);
  EXPECT_EQ(life.fromUtc, kBirthdayUtc + 3600);
  EXPECT_EQ(life.points.size(), 72u);
  EXPECT_EQ(life.marks.size(), 2u);
}

// Ten hours of weights 1..10 in runs of neighbouring hours: each point the mean of its run,
// stamped with the run's first hour.
struct ThinningCase {
  const char* name;
  int maxPoints;
  std::vector<float> means;
};
void PrintTo(const ThinningCase& c, std::ostream* os) { *os << c.name; }

class ThinningTest : public DiaryFixture, public ::testing::WithParamInterface<ThinningCase> {};

TEST_P(ThinningTest, EachPointIsTheMeanOfARunOfHours) {
  DiaryBatch batch;
  for (int h = 0; h < 10; ++h) batch.samples.push_back(SampleAt(h, static_cast<float>(h + 1)));
  batch.samples[3].happiness = 30;  // pulls down the mean of the one run holding hour 3
  WriteNow(std::move(batch), Opening());
  const DiaryPage page =
      ReadDiary(path(), DiaryRange::Life, kBirthdayUtc + 86400, GetParam().maxPoints);
  ASSERT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  ASSERT_EQ(page.points.size(), GetParam().means.size());
  const int per =
      10 / static_cast<int>(GetParam().means.size()) + (10 % GetParam().means.size() != 0);
  for (std::size_t i = 0; i < page.points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(page.points[i].weight, GetParam().means[i]);
    EXPECT_EQ(page.points[i].utc, kBirthdayUtc + static_cast<long long>(i) * per * 3600);
    const int first = static_cast<int>(i) * per, last = std::min(first + per, 10);
    const bool holdsHour3 = first <= 3 && 3 < last;
    EXPECT_FLOAT_EQ(page.points[i].happiness, holdsHour3 ? 70 - 40.0f / (last - first) : 70);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ThinningTest,
    ::testing::Values(ThinningCase{"AllFit", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      ThinningCase{"Pairs", 5, {1.5, 3.5, 5.5, 7.5, 9.5}},
                      ThinningCase{"RunsOfFourAndAShortLast", 3, {2.5, 6.5, 9.5}},
                      ThinningCase{"OnePoint", 1, {5.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, AYearIsThinnedToTheLimitAndKeepsEveryRareMark) {
  DiaryBatch batch = Hours(1, 365 * 24);
  // Strokes every half hour crowd the marks; the rare events must all survive the thinning.
  for (int i = 0; i < 365 * 48; ++i)
    batch.events.push_back(EventAt(i % 7 ? DiaryEventKind::Stroke : DiaryEventKind::RoughTouch,
                                   kBirthday + i / 48.0 + 1e-4));
  const std::vector<DiaryEventKind> rare = {DiaryEventKind::Meal, DiaryEventKind::VoiceTaught,
                                            DiaryEventKind::VoiceAnswered,
                                            DiaryEventKind::Photograph, DiaryEventKind::NewPet};
  for (int day = 0; day < 300; ++day)
    batch.events.push_back(EventAt(rare[day % rare.size()], kBirthday + day + 0.3, day));
  WriteNow(std::move(batch), Opening());

  const long long now = kBirthdayUtc + 366 * 86400LL;
  const DiaryPage page = ReadDiary(path(), DiaryRange::Life, now, 2000);
  ASSERT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  EXPECT_LE(page.points.size(), 2000u);
  EXPECT_GT(page.points.size(), 1500u);
  EXPECT_TRUE(std::is_sorted(page.points.begin(), page.points.end(),
                             [](const auto& a, const auto& b) { return a.utc <= b.utc; }));
  // The hours rise by one each, so every mean lies within the year's weights.
  EXPECT_GE(page.points.front().weight, 101);
  EXPECT_LE(page.points.back().weight, 100 + 365 * 24);

  EXPECT_LE(page.marks.size(), static_cast<std::size_t>(kDiaryMaxMarks));
  EXPECT_TRUE(std::is_sorted(page.marks.begin(), page.marks.end(),
                             [](const auto& a, const auto& b) { return a.utc < b.utc; }));
  const auto rareMarks = std::count_if(page.marks.begin(), page.marks.end(), [](const auto& m) {
    return m.kind != DiaryEventKind::Stroke && m.kind != DiaryEventKind::RoughTouch;
  });
  EXPECT_EQ(rareMarks, 300);
  // The strokes left are spread over the whole year, not the first weeks of it.
  const auto lastStroke = std::find_if(page.marks.rbegin(), page.marks.rend(), [](const auto& m) {
    return m.kind == DiaryEventKind::Stroke;
  });
  ASSERT_NE(lastStroke, page.marks.rend());
  EXPECT_GT(lastStroke->utc, now - 30 * 86400);
  EXPECT_GT(page.marks.size(), 1500u);

  // A month of the same diary needs no thinning of its hours.
  const DiaryPage month = ReadDiary(path(), DiaryRange::Month, now, 2000);
  EXPECT_EQ(month.points.size(), 30u * 24 - 23);  // the last sample is a day before `now`
}

// A whole life of more days than points is read in runs of whole days from the days' sums;
// an hour lived again must not count twice there either.
TEST_F(ReaderTest, AWholeLifeIsThinnedToRunsOfDaysWithTheirMeans) {
  DiaryBatch batch;
  for (int h = 0; h < 240; ++h)
    batch.samples.push_back(SampleAt(h, static_cast<float>(h / 24 + 1)));
  batch.samples[30].happiness = 10;  // day 1, the first run
  DiaryBatch again;
  again.samples = {SampleAt(5, 1000), SampleAt(100, 1000)};
  {
    auto store = OpenSqlDiary(Opening());
    store->Write(std::move(batch));
    store->Write(std::move(again));
    ASSERT_TRUE(store->WaitWritten(kWait));
  }
  const DiaryPage page = ReadDiary(path(), DiaryRange::Life, kBirthdayUtc + 20 * 86400, 3);
  ASSERT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  ASSERT_EQ(page.points.size(), 3u);  // days 0-3, 4-7, 8-9
  const float weights[] = {2.5, 6.5, 9.5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page.points[i].utc, kBirthdayUtc + i * 4 * 86400LL);
    EXPECT_FLOAT_EQ(page.points[i].weight, weights[i]);
    EXPECT_FLOAT_EQ(page.points[i].happiness, i == 0 ? 70 - 60.0f / 96 : 70);
    EXPECT_FLOAT_EQ(page.points[i].health, 90);
  }
}

TEST_F(ReaderTest, MealsGiveWayOnlyWhenTheyAloneAreTooManyAndPhotographsNever) {
  DiaryBatch batch;
  for (int i = 0; i < 5000; ++i)
    batch.events.push_back(EventAt(DiaryEventKind::Meal, kBirthday + i / 24.0, i % 8));
  for (int i = 0; i < 10; ++i)
    batch.events.push_back(
        EventAt(DiaryEventKind::Photograph, kBirthday + i * 20 + 0.1, 0, "p.jpg"));
  for (int i = 0; i < 300; ++i)
    batch.events.push_back(EventAt(DiaryEventKind::RoughTouch, kBirthday + i / 2.0 + 0.01));
  WriteNow(std::move(batch), Opening());
  const DiaryPage page = ReadDiary(path(), DiaryRange::Life, kBirthdayUtc + 300 * 86400LL);
  ASSERT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  EXPECT_LE(page.marks.size(), static_cast<std::size_t>(kDiaryMaxMarks));
  const auto count = [&](DiaryEventKind kind) {
    return std::count_if(page.marks.begin(), page.marks.end(),
                         [&](const auto& m) { return m.kind == kind; });
  };
  EXPECT_EQ(count(DiaryEventKind::Photograph), 10);
  // The first meal of each equal stretch of the range (the meals fill 208 of its 300 days).
  EXPECT_GT(count(DiaryEventKind::Meal), 1300);
  std::vector<long long> meals;
  for (const auto& m : page.marks)
    if (m.kind == DiaryEventKind::Meal) meals.push_back(m.utc);
  EXPECT_EQ(meals.front(), kBirthdayUtc);
  EXPECT_GT(meals.back(), kBirthdayUtc + 4990 * 3600LL);
  EXPECT_LE(count(DiaryEventKind::RoughTouch), kDiaryMaxMarks - 10 - count(DiaryEventKind::Meal));
}

TEST_F(ReaderTest, ADiaryThatIsNotThereOrNotADatabaseSaysSo) {
  const DiaryPage missing = ReadDiary(path(), DiaryRange::Week, kBirthdayUtc);
  EXPECT_EQ(missing.status, DiaryPage::Status::Missing);
  EXPECT_TRUE(missing.points.empty());
  std::string error;
  EXPECT_FALSE(ExportDiaryCsv(path(), folder.path() + "out.csv", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path() + "out.csv")));

  WriteFile(path(), std::string(4096, 'x'));
  const DiaryPage garbage = ReadDiary(path(), DiaryRange::Week, kBirthdayUtc);
  EXPECT_EQ(garbage.status, DiaryPage::Status::Unreadable);
  EXPECT_FALSE(garbage.error.empty());
  error.clear();
  EXPECT_FALSE(ExportDiaryCsv(path(), folder.path() + "out.csv", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path() + "out.csv")));
  // The reader never writes: the file is as it was.
  EXPECT_EQ(ReadFile(path()), std::string(4096, 'x'));
}

TEST_F(ReaderTest, ADiaryJustStartedIsAnEmptyPage) {
  auto store = OpenSqlDiary(Opening());
  ASSERT_TRUE(store->WaitWritten(kWait));
  // Read while the writer holds it open, as the window does.
  const DiaryPage page = ReadDiary(path(), DiaryRange::Life, kBirthdayUtc);
  EXPECT_EQ(page.status, DiaryPage::Status::Ok) << page.error;
  EXPECT_TRUE(page.points.empty());
  EXPECT_TRUE(page.marks.empty());
  EXPECT_EQ(page.fromUtc, kBirthdayUtc);
}

TEST_F(ReaderTest, TheCsvHoldsEverySampleInTheChartsUnitsWithIsoLocalTimesInUtf8) {
  DiaryBatch batch = Hours(1, 3);
  DiarySample& s = batch.samples[1];
  s.weight = 0.798f;  // what the chart and the observation call 160 g
  s.happiness = 0.6543f;
  s.health = 1.0f;
  s.fullness = 0.0004f;
  s.loneliness = 0.125f;
  s.moisture = 0.3f;
  s.sickness = 0;
  s.smell = 0.05f;
  s.anger = -0.0001f;         // a stat a hair below zero is no "-0.0"
  s.bodyColour = 0x00CC8844;  // #4488CC
  WriteNow(std::move(batch), Opening());
  const std::string csv = folder.path() + "日記.csv";
  WriteFile(csv, "an older export");
  std::string error;
  ASSERT_TRUE(ExportDiaryCsv(path(), csv, &error)) << error;

  const std::string text = ReadFile(csv);
  const QStringList lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                .split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].toStdString(),
            "time,utc,hour,weight_g,happiness_pct,health_pct,fullness_pct,loneliness_pct,"
            "moisture_pct,sickness_pct,smell_pct,anger_pct,flies,colour");
  EXPECT_EQ(lines[2].toStdString(),
            "2026-12-17T11:00:00+09:00,1797472800,2,159.6,65.4,100.0,0.0,12.5,30.0,0.0,5.0,0.0,"
            "2,#4488CC");
  const QRegularExpression iso("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$");
  for (int i = 1; i < lines.size(); ++i)
    EXPECT_TRUE(iso.match(lines[i].section(',', 0, 0)).hasMatch()) << lines[i].toStdString();
  // No byte-order mark, no temporary file left beside it (only the companions a read-only
  // reader of a WAL diary may leave), and the events beside it.
  EXPECT_EQ(text.rfind("time,", 0), 0u);
  std::set<std::string> files = Entries(folder.path());
  files.erase("diary.sqlite-wal");
  files.erase("diary.sqlite-shm");
  EXPECT_EQ(files, (std::set<std::string>{"diary.sqlite", "日記.csv", "日記-events.csv"}));
}

TEST_F(ReaderTest, TheEventsGoBesideInAFileOfTheirOwnTheSameInEveryLanguage) {
  DiaryBatch batch = Hours(1, 2);
  const double minute = 1.0 / 1440;
  batch.events = {
      EventAt(DiaryEventKind::NewPet, kBirthday, 0, "ぷも, \"二代目\""),
      EventAt(DiaryEventKind::Meal, kBirthday + minute, 3),
      EventAt(DiaryEventKind::Stroke, kBirthday + 2 * minute),
      EventAt(DiaryEventKind::RoughTouch, kBirthday + 3 * minute),
      EventAt(DiaryEventKind::VoiceTaught, kBirthday + 4 * minute, 4),
      EventAt(DiaryEventKind::VoiceAnswered, kBirthday + 5 * minute, 5),
      EventAt(DiaryEventKind::Photograph, kBirthday + 6 * minute, 0, "20261217_090600.jpg"),
      EventAt(static_cast<DiaryEventKind>(9), kBirthday + 7 * minute, 1, "new")};
  WriteNow(std::move(batch), Opening());
  std::string error;
  ASSERT_TRUE(ExportDiaryCsv(path(), folder.path() + "diary-20261217.csv", &error)) << error;
  EXPECT_EQ(ReadFile(folder.path() + "diary-20261217-events.csv"),
            "time,utc,kind,value,text\n"
            "2026-12-17T09:00:00+09:00,1797465600,new_pet,0,\"ぷも, \"\"二代目\"\"\"\n"
            "2026-12-17T09:01:00+09:00,1797465660,meal,3,\n"
            "2026-12-17T09:02:00+09:00,1797465720,stroke,0,\n"
            "2026-12-17T09:03:00+09:00,1797465780,rough_touch,0,\n"
            "2026-12-17T09:04:00+09:00,1797465840,voice_taught,4,\n"
            "2026-12-17T09:05:00+09:00,1797465900,voice_answered,5,\n"
            "2026-12-17T09:06:00+09:00,1797465960,photograph,0,20261217_090600.jpg\n"
            "2026-12-17T09:07:00+09:00,1797466020,9,1,new\n");

  // The same bytes whatever language the interface speaks.
  const QLocale before;
  for (QLocale::Language language : {QLocale::German, QLocale::Japanese, QLocale::Arabic}) {
    SCOPED_TRACE(QLocale::languageToString(language).toStdString());
    QLocale::setDefault(QLocale(language));
    ASSERT_TRUE(ExportDiaryCsv(path(), folder.path() + "other.csv", &error)) << error;
    EXPECT_EQ(ReadFile(folder.path() + "other.csv"),
              ReadFile(folder.path() + "diary-20261217.csv"));
    EXPECT_EQ(ReadFile(folder.path() + "other-events.csv"),
              ReadFile(folder.path() + "diary-20261217-events.csv"));
  }
  QLocale::setDefault(before);

  // Where the events cannot be written, neither file is.
  std::filesystem::create_directory(folder.path() + "blocked-events.csv");
  EXPECT_FALSE(ExportDiaryCsv(path(), folder.path() + "blocked.csv", &error));
  EXPECT_NE(error.find("blocked-events.csv"), std::string::npos) << error;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path() + "blocked.csv")));
}

TEST(DiaryEventsCsvPath, NamesTheEventsAfterTheSamplesFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/a/diary-20261217.csv", "/home/a/diary-20261217-events.csv"},
      {"/home/a/Diary.CSV", "/home/a/Diary-events.csv"},
      {"/home/a/diary", "/home/a/diary-events.csv"},
      {"/home/a.b/diary", "/home/a.b/diary-events.csv"},
      {"/home/a/diary.txt", "/home/a/diary.txt-events.csv"},
  };
  for (const auto& [samples, events] : cases) EXPECT_EQ(DiaryEventsCsvPath(samples), events);
}

TEST_F(ReaderTest, ACsvThatCannotBeWrittenSaysWhy) {
  WriteNow(Hours(1, 3), Opening());
  std::string error;
  EXPECT_FALSE(ExportDiaryCsv(path(), folder.path() + "no-such-folder/out.csv", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace pumo::testing
