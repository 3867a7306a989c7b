#include "diary/diary_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>

#include "diary/diary_sql.h"

namespace pumo {

using namespace diary_sql;

namespace {

constexpr long long kDay = 86400;
// A read-only connection of the calling thread's own, closed and removed when it goes. Queries
// on it must be gone first, so each user keeps its queries in a narrower scope.
class ReadConnection {
 public:
  explicit ReadConnection(const std::string& path) : name_(NewConnectionName("reader")) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(QString::fromStdString(path));
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
    db_.open();
  }
  ~ReadConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  ReadConnection(const ReadConnection&) = delete;
  ReadConnection& operator=(const ReadConnection&) = delete;

  QSqlDatabase& db() { return db_; }

 private:
  QString name_;
  QSqlDatabase db_;
};

// A query bound in order, run forward only (the reader never scrolls back).
bool Run(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values) {
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  for (const QVariant& v : values) q.addBindValue(v);
  return q.exec();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Whether the writer has made the tables yet (a diary opened this very moment has none).
bool HasTables(QSqlQuery& q, bool* ok) {
  *ok = Run(q,
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                           "name IN ('samples', 'events')"),
            {}) &&
        q.next();
  return *ok && q.value(0).toInt() == 2;
}

struct Failure {
  std::string error;
};

// One value of a one-row query, or false.
bool Scalar(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> values,
            long long* value) {
  if (!Run(q, sql, values) || !q.next()) return false;
  *value = q.value(0).toLongLong();
  return true;
}

void ReadPoints(QSqlQuery& q, DiaryPage& page, int maxPoints, Failure& failure) {
  const QVariant from = page.fromUtc, to = page.toUtc;
  const auto fail = [&] {
    failure.error = Describe("reading the samples", q.lastError()).toStdString();
  };
  long long count = 0;
  if (!Scalar(q, QStringLiteral("SELECT COUNT(*) FROM samples WHERE utc BETWEEN ? AND ?"),
              {from, to}, &count))
    return fail();
  if (count == 0) return;
  bool ok;
  if (count <= maxPoints) {
    ok = Run(q,
             QStringLiteral("SELECT utc, weight, happiness, health, fullness, loneliness "
                            "FROM samples WHERE utc BETWEEN ? AND ? ORDER BY utc, hour"),
             {from, to});
  } else {
    long long total = 0;
    if (!Scalar(q, QStringLiteral("SELECT COUNT(*) FROM samples"), {}, &total)) return fail();
    long long firstDay = 0, lastDay = 0;
    if (total == count && (!Scalar(q, QStringLiteral("SELECT MIN(day) FROM days"), {}, &firstDay) ||
                           !Scalar(q, QStringLiteral("SELECT MAX(day) FROM days"), {}, &lastDay)))
      return fail();
    const long long days = lastDay - firstDay + 1;
    if (total == count && days >= maxPoints) {
      // The range holds the whole diary, and even whole days are more than the points: runs
      // of whole days from the days' sums, a row a day instead of every hour.
      const long long per = (days + maxPoints - 1) / maxPoints;
      ok = Run(q,
               QStringLiteral("SELECT MIN(utc), SUM(weight) / SUM(n), SUM(happiness) / SUM(n), "
                              "SUM(health) / SUM(n), SUM(fullness) / SUM(n), "
                              "SUM(loneliness) / SUM(n) FROM days GROUP BY (day - ?) / ? "
                              "ORDER BY 1"),
               {firstDay, per});
    } else {
      // Runs of `per` neighbouring hours, counted from the range's first: at most maxPoints
      // of them however the hours are spread, each the mean of the samples it holds.
      if (!Run(q,
               QStringLiteral("SELECT MIN(hour), MAX(hour) FROM samples WHERE utc BETWEEN ? AND ?"),
               {from, to}) ||
          !q.next())
        return fail();
      const long long firstHour = q.value(0).toLongLong(), lastHour = q.value(1).toLongLong();
      const long long per = (lastHour - firstHour + 1 + maxPoints - 1) / maxPoints;
      ok = Run(q,
               QStringLiteral("SELECT MIN(utc), AVG(weight), AVG(happiness), AVG(health), "
                              "AVG(fullness), AVG(loneliness) FROM samples "
                              "WHERE utc BETWEEN ? AND ? GROUP BY (hour - ?) / ? ORDER BY 1"),
               {from, to, firstHour, per});
    }
  }
  if (!ok) return fail();
  page.points.reserve(static_cast<std::size_t>(std::min<long long>(count, maxPoints)));
  while (q.next()) {
    DiaryPoint p;
    p.utc = q.value(0).toLongLong();
    p.weight = q.value(1).toFloat();
    p.happiness = q.value(2).toFloat();
    p.health = q.value(3).toFloat();
    p.fullness = q.value(4).toFloat();
    p.loneliness = q.value(5).toFloat();
    page.points.push_back(p);
  }
}

void AppendMarks(QSqlQuery& q, std::vector<DiaryMark>& marks) {
  while (q.next()) {
    DiaryMark m;
    m.utc = q.value(0).toLongLong();
    m.kind = static_cast<DiaryEventKind>(q.value(1).toInt());
    m.value = q.value(2).toInt();
    m.text = q.value(3).toString().toStdString();
    marks.push_back(std::move(m));
  }
}

// The kinds of marks by how they give way in a crowded range: spells of strokes and rough
// touches first, then meals; voices, photographs and a new pet are rare, and every one of them
// is shown.
constexpr const char* kRareKinds = "4, 5, 6, 7";
constexpr const char* kMealKinds = "1";
constexpr const char* kSpellKinds = "2, 3";

void ReadMarks(QSqlQuery& q, DiaryPage& page, Failure& failure) {
  const QVariant from = page.fromUtc, to = page.toUtc;
  const auto fail = [&] {
    failure.error = Describe("reading the events", q.lastError()).toStdString();
  };
  const auto inRange = [](const char* kinds) {
    return QStringLiteral(" FROM events WHERE kind IN (%1) AND utc BETWEEN ? AND ?")
        .arg(QLatin1String(kinds));
  };
  const QString columns = QStringLiteral("SELECT utc, kind, value, text");
  long long rare = 0, meals = 0, spells = 0;
  if (!Scalar(q, QStringLiteral("SELECT COUNT(*)") + inRange(kRareKinds), {from, to}, &rare) ||
      !Scalar(q, QStringLiteral("SELECT COUNT(*)") + inRange(kMealKinds), {from, to}, &meals) ||
      !Scalar(q, QStringLiteral("SELECT COUNT(*)") + inRange(kSpellKinds), {from, to}, &spells))
    return fail();
  // Kinds this program does not know (a newer diary's) are left out rather than guessed at.
  if (rare + meals + spells <= kDiaryMaxMarks) {
    if (!Run(q,
             columns + QStringLiteral(" FROM events WHERE kind BETWEEN 1 AND 7 AND utc BETWEEN ? "
                                      "AND ? ORDER BY utc, id"),
             {from, to}))
      return fail();
    AppendMarks(q, page.marks);
    if (q.lastError().isValid()) return fail();
    return;
  }
  // Reads the kinds whole when they fit the room left, else the first of each kind in each of
  // `room / kindCount` equal stretches of the range: even over time, never more than the room.
  const long long span = page.toUtc - page.fromUtc + 1;
  const auto readKinds = [&](const char* kinds, int kindCount, long long count) {
    const long long room = kDiaryMaxMarks - static_cast<long long>(page.marks.size());
    if (count <= room)
      return Run(q, columns + inRange(kinds) + QStringLiteral(" ORDER BY utc, id"), {from, to}) &&
             (AppendMarks(q, page.marks), !q.lastError().isValid());
    const long long stretches = room / kindCount;
    if (stretches <= 0) return true;
    const long long stretch = (span + stretches - 1) / stretches;
    return Run(q,
               QStringLiteral("SELECT MIN(utc), kind, value, text") + inRange(kinds) +
                   QStringLiteral(" GROUP BY kind, (utc - ?) / ?"),
               {from, to, page.fromUtc, stretch}) &&
           (AppendMarks(q, page.marks), !q.lastError().isValid());
  };
  if (!Run(q, columns + inRange(kRareKinds) + QStringLiteral(" ORDER BY utc, id"), {from, to}))
    return fail();
  AppendMarks(q, page.marks);
  if (q.lastError().isValid() || !readKinds(kMealKinds, 1, meals) ||
      !readKinds(kSpellKinds, 2, spells))
    return fail();
  std::stable_sort(page.marks.begin(), page.marks.end(),
                   [](const DiaryMark& a, const DiaryMark& b) { return a.utc < b.utc; });
}

}  // namespace

DiaryPage ReadDiary(const std::string& path, DiaryRange range, long long nowUtc, int maxPoints) {
  DiaryPage page;
  page.toUtc = nowUtc;
  switch (range) {
    case DiaryRange::Day: page.fromUtc = nowUtc - kDay; break;
    case DiaryRange::Week: page.fromUtc = nowUtc - 7 * kDay; break;
    case DiaryRange::Month: page.fromUtc = nowUtc - 30 * kDay; break;
    case DiaryRange::Life: page.fromUtc = nowUtc; break;
  }
  if (!Exists(path)) {
    page.status = DiaryPage::Status::Missing;
    return page;
  }
  maxPoints = std::max(maxPoints, 1);
  Failure failure;
  ReadConnection connection(path);
  if (!connection.db().isOpen()) {
    failure.error = Describe("opening the diary", connection.db().lastError()).toStdString();
  } else {
    QSqlQuery q(connection.db());
    bool ok = false;
    const bool tables = HasTables(q, &ok);
    if (!ok) {
      failure.error = Describe("reading the diary", q.lastError()).toStdString();
    } else if (tables) {
      if (range == DiaryRange::Life) {
        if (Run(q,
                QStringLiteral("SELECT MIN(u) FROM (SELECT MIN(utc) AS u FROM samples "
                               "UNION ALL SELECT MIN(utc) FROM events)"),
                {}) &&
            q.next()) {
          if (!q.value(0).isNull()) page.fromUtc = std::min(nowUtc, q.value(0).toLongLong());
        } else {
          failure.error = Describe("reading the diary", q.lastError()).toStdString();
        }
      }
      if (failure.error.empty()) ReadPoints(q, page, maxPoints, failure);
      if (failure.error.empty()) ReadMarks(q, page, failure);
    }
  }
  if (!failure.error.empty()) {
    page.status = DiaryPage::Status::Unreadable;
    page.error = failure.error;
    page.points.clear();
    page.marks.clear();
  }
  return page;
}

namespace {

// "2026-12-17T09:00:00+09:00": Qt's ISO form of a local time leaves the offset out, and a
// spreadsheet needs it to place the row in time across a change of summer time.
QByteArray IsoLocal(long long utc) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(utc, Qt::LocalTime);
  const int offset = local.offsetFromUtc();
  const int minutes = std::abs(offset) / 60;
  char zone[8];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60 % 100,
                minutes % 60);
  return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + zone;
}

// One decimal, with a point whatever the locale ("159.6"); never "-0.0".
void AppendTenths(QByteArray& line, double v) {
  if (std::abs(v) < 0.05) v = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  line.append(buffer, result.ptr - buffer);
}

// A field as RFC 4180 has it: quoted, its quotes doubled, where it holds a comma, a quote or a
// line break (a pet's name or a photograph's file name may).
void AppendField(QByteArray& line, const QByteArray& field) {
  if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
    QByteArray quoted = field;
    quoted.replace('"', "\"\"");
    line += '"' + quoted + '"';
  } else {
    line += field;
  }
}

// The sample columns as the chart shows them: the lines first, in the legend's order, then the
// rest; each stat from the record's 0..1 in percent, the weight in grams.
struct CsvColumn {
  const char* column;  // in the samples table
  const char* header;
  double scale;
};
constexpr CsvColumn kCsvColumns[] = {
    {"weight", "weight_g", kDiaryGramsPerWeight},
    {"happiness", "happiness_pct", 100},
    {"health", "health_pct", 100},
    {"fullness", "fullness_pct", 100},
    {"loneliness", "loneliness_pct", 100},
    {"moisture", "moisture_pct", 100},
    {"sickness", "sickness_pct", 100},
    {"smell", "smell_pct", 100},
    {"anger", "anger_pct", 100},
};

// The kinds' names in the events file: words of the file's own, the same in every language of
// the interface (the values are the diary's, which never change).
QByteArray KindWord(int kind) {
  switch (static_cast<DiaryEventKind>(kind)) {
    case DiaryEventKind::Meal: return "meal";
    case DiaryEventKind::Stroke: return "stroke";
    case DiaryEventKind::RoughTouch: return "rough_touch";
    case DiaryEventKind::VoiceTaught: return "voice_taught";
    case DiaryEventKind::VoiceAnswered: return "voice_answered";
    case DiaryEventKind::Photograph: return "photograph";
    case DiaryEventKind::NewPet: return "new_pet";
  }
  return QByteArray::number(kind);  // a newer diary's kind
}

}  // namespace

std::string DiaryEventsCsvPath(const std::string& csvPath) {
  const std::size_t slash = csvPath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = csvPath;
  const std::size_t dot = csvPath.find_last_of('.');
  if (dot != std::string::npos && dot > nameStart &&
      QString::fromStdString(csvPath.substr(dot))
              .compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0)
    stem = csvPath.substr(0, dot);
  return stem + "-events.csv";
}

bool ExportDiaryCsv(const std::string& path, const std::string& csvPath, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!Exists(path)) return fail("there is no diary yet: " + path);
  const std::string eventsPath = DiaryEventsCsvPath(csvPath);
  // Both through temporary files, renamed into place only once both are whole.
  QSaveFile samples(QString::fromStdString(csvPath));
  if (!samples.open(QIODevice::WriteOnly))
    return fail("cannot write " + csvPath + ": " + samples.errorString().toStdString());
  QSaveFile events(QString::fromStdString(eventsPath));
  if (!events.open(QIODevice::WriteOnly))
    return fail("cannot write " + eventsPath + ": " + events.errorString().toStdString());
  QByteArray header = "time,utc,hour";
  for (const CsvColumn& c : kCsvColumns) header += QByteArray(",") + c.header;
  header += ",flies,colour\n";
  samples.write(header);
  events.write("time,utc,kind,value,text\n");
  {
    ReadConnection connection(path);
    if (!connection.db().isOpen())
      return fail(Describe("opening the diary", connection.db().lastError()).toStdString());
    QSqlQuery q(connection.db());
    bool ok = false;
    const bool tables = HasTables(q, &ok);
    if (!ok) return fail(Describe("reading the diary", q.lastError()).toStdString());
    if (tables) {
      QString sql = QStringLiteral("SELECT utc, hour");
      for (const CsvColumn& c : kCsvColumns) sql += QStringLiteral(", ") + QLatin1String(c.column);
      if (!Run(q, sql + QStringLiteral(", flies, colour FROM samples ORDER BY utc, hour"), {}))
        return fail(Describe("reading the samples", q.lastError()).toStdString());
      constexpr int kFlies = 2 + static_cast<int>(std::size(kCsvColumns));
      QByteArray line;
      while (q.next()) {
        line.clear();
        const long long utc = q.value(0).toLongLong();
        line += IsoLocal(utc);
        line += ',' + QByteArray::number(utc) + ',' + QByteArray::number(q.value(1).toLongLong());
        for (int i = 0; i < static_cast<int>(std::size(kCsvColumns)); ++i) {
          line += ',';
          AppendTenths(line, static_cast<double>(q.value(2 + i).toFloat()) * kCsvColumns[i].scale);
        }
        line += ',' + QByteArray::number(q.value(kFlies).toInt());
        // 0x00BBGGRR as the colour people write: #RRGGBB.
        const unsigned colour = static_cast<unsigned>(q.value(kFlies + 1).toLongLong());
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour & 0xff, (colour >> 8) & 0xff,
                      (colour >> 16) & 0xff);
        line += ',';
        line += hex;
        line += '\n';
        samples.write(line);
      }
      if (q.lastError().isValid())
        return fail(Describe("reading the samples", q.lastError()).toStdString());

      if (!Run(q, QStringLiteral("SELECT utc, kind, value, text FROM events ORDER BY utc, id"), {}))
        return fail(Describe("reading the events", q.lastError()).toStdString());
      while (q.next()) {
        line.clear();
        const long long utc = q.value(0).toLongLong();
        line += IsoLocal(utc) + ',' + QByteArray::number(utc) + ',' + KindWord(q.value(1).toInt()) +
                ',' + QByteArray::number(q.value(2).toInt()) + ',';
        AppendField(line, q.value(3).toString().toUtf8());
        line += '\n';
        events.write(line);
      }
      if (q.lastError().isValid())
        return fail(Describe("reading the events", q.lastError()).toStdString());
    }
  }
  if (!samples.commit())
    return fail("cannot write " + csvPath + ": " + samples.errorString().toStdString());
  if (!events.commit())
    return fail("cannot write " + eventsPath + ": " + events.errorString().toStdString());
  return true;
}

}  // namespace pumo
