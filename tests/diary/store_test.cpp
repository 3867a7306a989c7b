// The diary's writer: what it keeps of the batches handed to it, how it sets aside a damaged
// diary or the previous pet's, and that a diary it cannot write only costs the diary, reported
// once. The program has no QCoreApplication: the store must work without one.
#include <sys/mount.h>

#include <filesystem>
#include <sstream>

#include "diary/diary_sql.h"
#include "tests/diary/diary_fixture.h"
#include "tests/support/private_disk.h"

namespace pumo::testing {
namespace {

namespace fs = std::filesystem;

using StoreTest = DiaryFixture;

TEST_F(StoreTest, ADaysSamplesAndAMealAreWrittenWithTheirLocalTimesInUtc) {
  DiaryBatch batch = Hours(1, 24);
  batch.samples[0].bodyColour = 0x00112233;
  const double mealTime = kBirthday + 0.25 + 30.0 / 86400;
  batch.events.push_back(EventAt(DiaryEventKind::Meal, mealTime, 3));
  batch.events.push_back(EventAt(DiaryEventKind::Photograph, mealTime + 0.01, 0, "ぷも写真.jpg"));
  WriteNow(std::move(batch), Opening());

  const auto samples = Rows(path(),
                            "SELECT hour, time, utc, weight, happiness, flies, colour "
                            "FROM samples ORDER BY hour");
  ASSERT_EQ(samples.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i][0].toLongLong(), i + 1);
    EXPECT_DOUBLE_EQ(samples[i][1].toDouble(), kBirthday + (i + 1) / 24.0);
    EXPECT_EQ(samples[i][2].toLongLong(), kBirthdayUtc + (i + 1) * 3600);
    EXPECT_FLOAT_EQ(samples[i][3].toFloat(), 101.0f + i);
    EXPECT_FLOAT_EQ(samples[i][4].toFloat(), 70.0f);
    EXPECT_EQ(samples[i][5].toInt(), 2);
  }
  EXPECT_EQ(samples[0][6].toLongLong(), 0x00112233);
  EXPECT_EQ(samples[1][6].toLongLong(), 0x00336699);

  const auto events = Rows(path(), "SELECT kind, time, utc, value, text FROM events ORDER BY id");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0][0].toInt(), static_cast<int>(DiaryEventKind::Meal));
  EXPECT_DOUBLE_EQ(events[0][1].toDouble(), mealTime);
  EXPECT_EQ(events[0][2].toLongLong(), kBirthdayUtc + 6 * 3600 + 30);
  EXPECT_EQ(events[0][3].toInt(), 3);
  EXPECT_EQ(events[1][4].toString().toStdString(), "ぷも写真.jpg");

  const auto birthday = Rows(path(), "SELECT value FROM meta WHERE key = 'birthday'");
  ASSERT_EQ(birthday.size(), 1u);
  EXPECT_DOUBLE_EQ(birthday[0][0].toDouble(), kBirthday);
  EXPECT_EQ(Rows(path(), "PRAGMA journal_mode")[0][0].toString(), "wal");
}

TEST_F(StoreTest, AnHourLivedAgainKeepsItsFirstRowAcrossBatchesAndOpenings) {
  WriteNow(Hours(1, 3), Opening());
  {
    auto store = OpenSqlDiary(Opening());
    DiaryBatch again;
    again.samples = {SampleAt(2, 555), SampleAt(4, 1), SampleAt(4, 2)};
    store->Write(std::move(again));
    DiaryBatch later;
    later.samples = {SampleAt(3, 666)};
    store->Write(std::move(later));
    ASSERT_TRUE(store->WaitWritten(kWait));
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
  }
  // The same pet's diary was opened again, not set aside.
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"diary.sqlite"}));
  const auto rows = Rows(path(), "SELECT hour, weight FROM samples ORDER BY hour");
  ASSERT_EQ(rows.size(), 4u);
  const float expected[] = {101, 102, 103, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(rows[i][1].toFloat(), expected[i]) << "hour " << i + 1;
}

TEST_F(StoreTest, TheEndOfTheStoreWritesWhatIsStillQueued) {
  {
    auto store = OpenSqlDiary(Opening());
    for (int day = 0; day < 30; ++day) store->Write(Hours(1 + day * 24, 24));
  }
  EXPECT_EQ(Count(path(), "samples"), 30 * 24);
}

struct SetAsideCase {
  const char* name;
  bool newPet;
  double birthday;
  bool nameTaken;    // a diary kept aside at that very second already
  const char* kept;  // the name the old diary is kept under; null: it stays in use
};
void PrintTo(const SetAsideCase& c, std::ostream* os) { *os << c.name; }

class SetAsideTest : public DiaryFixture, public ::testing::WithParamInterface<SetAsideCase> {};

TEST_P(SetAsideTest, TheOldPetsDiaryIsKeptUnderItsDateAndTheNewPetStartsAnEmptyOne) {
  const SetAsideCase& c = GetParam();
  WriteNow(Hours(1, 24), Opening());
  if (c.nameTaken) WriteFile(folder.path() + "diary-20270102_030405.sqlite", "taken");
  DiaryOpening opening = Opening(c.birthday);
  opening.newPet = c.newPet;
  {
    auto store = OpenSqlDiary(opening);
    DiaryBatch batch;
    batch.events.push_back(EventAt(DiaryEventKind::NewPet, opening.now, 0, "たま"));
    store->Write(std::move(batch));
    ASSERT_TRUE(store->WaitWritten(kWait));
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
  }
  std::set<std::string> files{"diary.sqlite"};
  if (c.nameTaken) files.insert("diary-20270102_030405.sqlite");
  if (c.kept) files.insert(c.kept);
  EXPECT_EQ(Entries(folder.path()), files);
  if (c.kept) {
    EXPECT_EQ(Count(folder.path() + c.kept, "samples"), 24);
    EXPECT_EQ(Count(folder.path() + c.kept, "events"), 0);
    EXPECT_EQ(Count(path(), "samples"), 0);
    EXPECT_EQ(Rows(path(), "SELECT value FROM meta")[0][0].toDouble(), c.birthday);
  } else {
    EXPECT_EQ(Count(path(), "samples"), 24);
  }
  EXPECT_EQ(Count(path(), "events"), 1);
}

INSTANTIATE_TEST_SUITE_P(Openings, SetAsideTest,
                         ::testing::Values(SetAsideCase{"SamePet", false, kBirthday, false,
                                                        nullptr},
                                           SetAsideCase{"NewPet", true, kBirthday + 20, false,
                                                        "diary-20270102_030405.sqlite"},
                                           SetAsideCase{"NewPetOfTheSameBirthday", true, kBirthday,
                                                        false, "diary-20270102_030405.sqlite"},
                                           SetAsideCase{"AnotherBirthday", false, kBirthday + 1.5,
                                                        false, "diary-20270102_030405.sqlite"},
                                           SetAsideCase{"NameTaken", true, kBirthday + 20, true,
                                                        "diary-20270102_030405-2.sqlite"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ANewPetWithoutADiaryStartsOneAndKeepsNothingAside) {
  DiaryOpening opening = Opening();
  opening.newPet = true;
  WriteNow(Hours(1, 2), opening);
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"diary.sqlite"}));
  EXPECT_EQ(Count(path(), "samples"), 2);
}

// Damaged diaries, each made from a sound one where it needs one.
struct DamageCase {
  const char* name;
  std::string (*damage)(const std::string& path);
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::string NotADatabase(const std::string& path) {
  std::string bytes(8192, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  WriteFile(path, bytes);
  return bytes;
}

std::string WrittenDiary(const std::string& path) {
  DiaryOpening o;
  o.path = path;
  o.birthday = kBirthday;
  auto store = OpenSqlDiary(o);
  store->Write(Hours(0, 2000));
  store->WaitWritten(kWait);
  store.reset();
  return ReadFile(path);
}

std::string Scribbled(const std::string& path) {
  std::string bytes = WrittenDiary(path);
  for (std::size_t i = 3 * 4096; i < 6 * 4096 && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(0xA5 ^ i);
  WriteFile(path, bytes);
  return bytes;
}

std::string Truncated(const std::string& path) {
  std::string bytes = WrittenDiary(path);
  bytes.resize(bytes.size() / 2 / 4096 * 4096);
  WriteFile(path, bytes);
  return bytes;
}

std::string ForeignSchema(const std::string& path) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
    db.setDatabaseName(QString::fromStdString(path));
    db.open();
    QSqlQuery(db).exec("CREATE TABLE samples(x)");
    QSqlQuery(db).exec("CREATE TABLE events(y)");
    QSqlQuery(db).exec("CREATE TABLE meta(z)");
  }
  QSqlDatabase::removeDatabase("foreign");
  return ReadFile(path);
}

class DamagedDiaryTest : public DiaryFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDiaryTest, IsKeptAsBadWithItsCompanionsReportedOnceAndANewOneWorks) {
  const std::string damaged = GetParam().damage(path());
  WriteFile(path() + "-wal", "not a log");
  WriteFile(path() + "-shm", "not an index");
  WriteFile(path() + ".bad", "an older damaged diary");
  WriteFile(path() + ".bad-wal", "its log");
  {
    auto store = OpenSqlDiary(Opening());
    store->Write(Hours(1, 24));
    ASSERT_TRUE(store->WaitWritten(kWait));
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::Renewed);
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
    store->Write(Hours(25, 24));
    ASSERT_TRUE(store->WaitWritten(kWait));
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
  }
  EXPECT_EQ(Entries(folder.path()),
            (std::set<std::string>{"diary.sqlite", "diary.sqlite.bad", "diary.sqlite.bad-wal",
                                   "diary.sqlite.bad-shm"}));
  EXPECT_EQ(ReadFile(path() + ".bad"), damaged);
  EXPECT_EQ(ReadFile(path() + ".bad-wal"), "not a log");
  // The index is SQLite's to rebuild from the log; only that it moved along matters.
  EXPECT_TRUE(fs::exists(path() + ".bad-shm"));
  EXPECT_EQ(Count(path(), "samples"), 48);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedDiaryTest,
                         ::testing::Values(DamageCase{"NotADatabase", NotADatabase},
                                           DamageCase{"ScribbledPages", Scribbled},
                                           DamageCase{"Truncated", Truncated},
                                           DamageCase{"ForeignTables", ForeignSchema}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AFullDiaryIsReportedOnceKeepsWhatItHadAndStillTakesWhatFits) {
  DiaryOpening opening = Opening();
  opening.pageLimit = 12;
  auto store = OpenSqlDiary(opening);
  store->Write(Hours(1, 24));
  ASSERT_TRUE(store->WaitWritten(kWait));
  EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);

  store->Write(Hours(25, 5000));  // far more than twelve pages hold
  ASSERT_TRUE(store->WaitWritten(kWait));
  EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::Unavailable);
  EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);

  // Later batches are still tried: a meal fits in the room the failed batch gave back, also
  // when it is queued with another batch too big for it.
  DiaryBatch meal;
  meal.events.push_back(EventAt(DiaryEventKind::Meal, kBirthday + 2, 1));
  store->Write(Hours(25, 5000));
  store->Write(std::move(meal));
  store->Write(Hours(25, 5000));
  ASSERT_TRUE(store->WaitWritten(kWait));
  EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
  store.reset();

  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"diary.sqlite"}));
  // Each batch is all or nothing: the day and the meal, none of the failed hours.
  EXPECT_EQ(Count(path(), "samples"), 24);
  EXPECT_EQ(Count(path(), "events"), 1);
}

// A read-only folder, for real (root writes through file modes): a file system of a forked
// child's own, mounted read-only, empty or over a diary written before.
TEST_F(StoreTest, AReadOnlyFolderIsReportedOnceAndNothingBreaks) {
  for (const bool withDiary : {false, true}) {
    SCOPED_TRACE(withDiary ? "over a diary" : "empty");
    const std::string report = TextFromChild([&]() -> std::string {
      std::ostringstream failed;
      const auto check = [&](bool ok, const std::string& what) {
        if (!ok) failed << what << "\n";
      };
      // Room for a diary with its log and index (the index alone takes 32 KiB).
      if (std::string why = MountPrivateDisk(folder.path(), 0, "1m"); !why.empty())
        return "skip: " + why;
      std::string before;
      if (withDiary) {
        WriteNow(Hours(1, 24), Opening());
        before = ReadFile(path());
      }
      if (::mount(nullptr, folder.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return "skip: cannot remount read-only";
      auto store = OpenSqlDiary(Opening());
      store->Write(Hours(1, 48));
      check(store->WaitWritten(kWait), "first batch not finished");
      check(store->TakeTrouble() == DiaryTrouble::Unavailable, "not reported");
      check(store->TakeTrouble() == DiaryTrouble::None, "reported twice in a row");
      store->Write(Hours(49, 24));
      check(store->WaitWritten(kWait), "second batch not finished");
      check(store->TakeTrouble() == DiaryTrouble::None, "reported again");
      store.reset();
      check(ReadFile(path()) == before, "the diary changed");
      std::set<std::string> files;
      if (withDiary) files.insert("diary.sqlite");
      check(Entries(folder.path()) == files, "files changed");
      return failed.str();
    });
    if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
  }
}

// Closing the store while it writes decades of hours waits a while, then gives them up rather
// than hold up the game's end: whichever comes first, the batch is all there or not at all,
// the file is whole, and the next store writes into it.
TEST_F(StoreTest, ClosingWhileDecadesAreWrittenLeavesTheBatchWholeOrAbsent) {
  const long long decades = 40LL * 8766;
  auto store = OpenSqlDiary(Opening());
  store->Write(Hours(1, 24));
  ASSERT_TRUE(store->WaitWritten(kWait));
  store->Write(Hours(25, decades));
  store.reset();
  const long long n = Count(path(), "samples");
  EXPECT_TRUE(n == 24 || n == 24 + decades) << n;
  EXPECT_EQ(Rows(path(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), "ok");
  WriteNow(Hours(1, 48), Opening());
  EXPECT_EQ(Count(path(), "samples"), std::max(n, 48LL));
}

// The writer asks the zone's rules twice a day rather than once an hour. Across both summer-time
// switches and the days around them its answers must still be the zone's, time by time.
TEST(LocalToUtcConverter, AgreesWithTheZoneAcrossSummerTimeSwitches) {
  const char* was = std::getenv("TZ");
  const std::string saved = was ? was : "";
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  using diary_sql::LocalToUtc;
  // The zone really switches: two days across the spring switch are an hour short.
  EXPECT_EQ(LocalToUtc(EncodeDateTime(2026, 3, 30, 12, 0, 0)) -
                LocalToUtc(EncodeDateTime(2026, 3, 28, 12, 0, 0)),
            2 * 86400 - 3600);
  diary_sql::LocalToUtcConverter convert;
  for (const double first :
       {EncodeDateTime(2026, 3, 27, 0, 0, 0), EncodeDateTime(2026, 10, 23, 0, 0, 0)})
    for (int minute = 0; minute < 4 * 1440; minute += 7) {
      const double t = first + minute / 1440.0;
      ASSERT_EQ(convert(t), LocalToUtc(t)) << minute << " minutes after " << first;
    }
  if (was) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace pumo::testing
