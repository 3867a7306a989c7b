#pragma once
// A diary in a temporary folder, the pet's clock in a fixed zone (nine hours east of UTC, no
// summer time, so every local time has one UTC second to check against) and what the tests
// need to look into the file directly.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "diary/sql_diary.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

// 2026-12-17 09:00 local = 00:00 UTC. A literal: a namespace-scope value worked out by a
// function of another file could be read before that file's own constants are set.
inline constexpr double kBirthday = 46373.375;
inline constexpr long long kBirthdayUtc = 1797465600;
inline constexpr int kWait = 60000;  // a bound for a hung writer, never reached when it works

// Seconds of a local day time in the tests' zone, worked out apart from the code under test.
inline long long UtcOf(double t) {
  return kBirthdayUtc + static_cast<long long>(std::llround((t - kBirthday) * 86400));
}

// The sample of a hour of life, its values made from the hour so each row is recognisable.
inline DiarySample SampleAt(long long hour, float weight = 0) {
  DiarySample s;
  s.hour = hour;
  s.time = kBirthday + hour / 24.0;
  s.weight = weight != 0 ? weight : 100 + hour;
  s.fullness = 50;
  s.moisture = 40;
  s.health = 90;
  s.sickness = 1;
  s.smell = 2;
  s.happiness = 70;
  s.loneliness = 5;
  s.anger = 3;
  s.flyCount = 2;
  s.bodyColour = 0x00336699;  // 0x00BBGGRR
  return s;
}

inline DiaryEvent EventAt(DiaryEventKind kind, double time, int value = 0, std::string text = {}) {
  DiaryEvent e;
  e.kind = kind;
  e.time = time;
  e.value = value;
  e.text = std::move(text);
  return e;
}

inline DiaryBatch Hours(long long first, long long count) {
  DiaryBatch batch;
  for (long long h = first; h < first + count; ++h) batch.samples.push_back(SampleAt(h));
  return batch;
}

// The rows a query gives on a connection of the test's own; empty when the file cannot answer.
inline std::vector<std::vector<QVariant>> Rows(const std::string& path, const QString& sql) {
  static int counter = 0;
  const QString name = QStringLiteral("test-%1").arg(++counter);
  std::vector<std::vector<QVariant>> rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QString::fromStdString(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec(sql))
        while (q.next()) {
          std::vector<QVariant> row;
          for (int i = 0; i < q.record().count(); ++i) row.push_back(q.value(i));
          rows.push_back(std::move(row));
        }
    }
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

inline long long Count(const std::string& path, const char* table) {
  const auto rows = Rows(path, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
  return rows.empty() ? -1 : rows[0][0].toLongLong();
}

class DiaryFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
  }

  std::string path() const { return folder.path() + "diary.sqlite"; }

  DiaryOpening Opening(double birthday = kBirthday) const {
    DiaryOpening o;
    o.path = path();
    o.birthday = birthday;
    o.now = 46389 + (3 * 3600 + 4 * 60 + 5) / 86400.0;  // 2027-01-02 03:04:05
    return o;
  }

  // Writes the batch into the diary of the given opening and waits for it.
  void WriteNow(DiaryBatch batch, const DiaryOpening& opening) {
    auto store = OpenSqlDiary(opening);
    store->Write(std::move(batch));
    ASSERT_TRUE(store->WaitWritten(kWait));
    EXPECT_EQ(store->TakeTrouble(), DiaryTrouble::None);
  }

  TempFolder folder;
};

}  // namespace pumo::testing
