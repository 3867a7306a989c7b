#include "diary/sql_diary.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <system_error>

#include "base/datetime.h"
#include "diary/diary_sql.h"

namespace pumo {

namespace fs = std::filesystem;
using namespace diary_sql;

namespace {

// Files SQLite keeps beside the database in WAL mode; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Moves the database and its companions to `to` (and `to`-wal, `to`-shm). Companions left
// from an older file of that name go first, so they can never be read with the new one.
bool MoveAside(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (const char* c : kCompanions) fs::remove(to + c, ec);
  fs::rename(from, to, ec);
  if (ec) return false;
  for (const char* c : kCompanions)
    if (Exists(from + c)) fs::rename(from + c, to + c, ec);
  return true;
}

// "diary-yyyymmdd_hhnnss.sqlite" beside the diary, named for `now`; "-2", "-3"… when taken.
std::string DatedName(const std::string& path, double now) {
  const std::string stamp = DateTimeStamp(now);
  const fs::path folder = fs::path(path).parent_path();
  for (int n = 1;; ++n) {
    std::string name = "diary-" + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    const std::string candidate = (folder / (name + ".sqlite")).string();
    if (!Exists(candidate) && !Exists(candidate + "-wal") && !Exists(candidate + "-shm"))
      return candidate;
  }
}

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value)",
    "CREATE TABLE IF NOT EXISTS samples(hour INTEGER PRIMARY KEY, time REAL NOT NULL, "
    "utc INTEGER NOT NULL, weight REAL, fullness REAL, moisture REAL, health REAL, "
    "sickness REAL, smell REAL, happiness REAL, loneliness REAL, anger REAL, flies INTEGER, "
    "colour INTEGER)",
    "CREATE INDEX IF NOT EXISTS samples_utc ON samples(utc)",
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, "
    "time REAL NOT NULL, utc INTEGER NOT NULL, value INTEGER NOT NULL, text TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS events_utc ON events(utc)",
    // The reader counts and thins a crowded range kind by kind.
    "CREATE INDEX IF NOT EXISTS events_kind ON events(kind, utc)",
    // Per day of life (hour / 24): the count and the sums of the charts' lines, so that a whole
    // life thinned to runs of days reads a row a day instead of averaging every hour.
    "CREATE TABLE IF NOT EXISTS days(day INTEGER PRIMARY KEY, utc INTEGER NOT NULL, "
    "n INTEGER NOT NULL, weight REAL, happiness REAL, health REAL, fullness REAL, "
    "loneliness REAL)",
};

// What the writer asks of every table it uses; a file that cannot answer has a schema we
// cannot read, and is set aside like a damaged one.
const char* const kSchemaCheck[] = {
    "SELECT key, value FROM meta LIMIT 0",
    ("SELECT hour, time, utc, weight, fullness, moisture, health, sickness, smell, happiness, "
     "loneliness, anger, flies, colour FROM samples LIMIT 0"),
    "SELECT kind, time, utc, value, text FROM events LIMIT 0",
    "SELECT day, utc, n, weight, happiness, health, fullness, loneliness FROM days LIMIT 0",
};

// What a day adds to its row of `days`.
struct DaySum {
  long long utc = 0;
  long long n = 0;
  double weight = 0, happiness = 0, health = 0, fullness = 0, loneliness = 0;
};

long long DayOf(long long hour) { return hour >= 0 ? hour / 24 : -((23 - hour) / 24); }

}  // namespace

// The writer thread's side: its one connection and the statements prepared on it. Everything
// here runs on that thread alone.
class SqlDiary::Writer {
 public:
  Writer(SqlDiary& owner, const DiaryOpening& opening)
      : owner_(owner), opening_(opening), newPet_(opening.newPet) {}
  ~Writer() { Close(); }

  // Opens the diary, setting it aside first when it is damaged or another pet's. False (and
  // Unavailable raised) when it cannot be opened; the next batch tries again.
  bool Open() {
    if (open_) return true;
    if (Exists(opening_.path)) {
      const Verdict verdict = Inspect();
      Close();
      if (verdict == Verdict::Unusable) return Fail();
      if (verdict == Verdict::Damaged) {
        if (!MoveAside(opening_.path, opening_.path + ".bad")) return Fail();
        owner_.Raise(DiaryTrouble::Renewed);
      } else if (verdict == Verdict::Another) {
        // A sound diary: one writing connection's close folds its log in and removes the
        // companions the look left, so the kept diary is one file.
        if (Connect()) QSqlQuery(db_).exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        Close();
        if (!MoveAside(opening_.path, DatedName(opening_.path, opening_.now))) return Fail();
      }
    }
    // Whatever is there now is this pet's.
    newPet_ = false;
    if (!Connect()) return Fail();
    QSqlQuery q(db_);
    const auto run = [&](const QString& sql) { return q.exec(sql); };
    bool ok = run(QStringLiteral("PRAGMA journal_mode=WAL")) &&
              run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (ok && opening_.pageLimit > 0)
      ok = run(QStringLiteral("PRAGMA max_page_count=%1").arg(opening_.pageLimit));
    ok = ok && db_.transaction();
    for (const char* sql : kSchema) ok = ok && run(QLatin1String(sql));
    if (ok) {
      ok =
          q.prepare(QStringLiteral("INSERT OR IGNORE INTO meta(key, value) VALUES('birthday', ?)"));
      q.addBindValue(opening_.birthday);
      ok = ok && q.exec();
    }
    ok = ok && db_.commit();
    if (!ok) {
      db_.rollback();
      q = QSqlQuery();
      return Fail();
    }
    q = QSqlQuery();
    QString columns = QStringLiteral("hour, time, utc"), marks = QStringLiteral("?, ?, ?");
    for (const char* c : kStatColumns) {
      columns += QStringLiteral(", ") + QLatin1String(c);
      marks += QStringLiteral(", ?");
    }
    insertSample_.emplace(db_);
    insertEvent_.emplace(db_);
    addDay_.emplace(db_);
    if (!addDay_->prepare(QStringLiteral(
            "INSERT INTO days(day, utc, n, weight, happiness, health, fullness, loneliness) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(day) DO UPDATE SET "
            "utc = MIN(utc, excluded.utc), n = n + excluded.n, "
            "weight = weight + excluded.weight, happiness = happiness + excluded.happiness, "
            "health = health + excluded.health, fullness = fullness + excluded.fullness, "
            "loneliness = loneliness + excluded.loneliness")))
      return Fail();
    if (!insertSample_->prepare(
            QStringLiteral("INSERT OR IGNORE INTO samples(%1) VALUES(%2)").arg(columns, marks)) ||
        !insertEvent_->prepare(QStringLiteral(
            "INSERT INTO events(kind, time, utc, value, text) VALUES(?, ?, ?, ?, ?)")))
      return Fail();
    open_ = true;
    return true;
  }

  // Writes the batches queued together in one transaction; when that fails, each on its own,
  // so that one batch that cannot be written (a catch-up too big for the disk left) does not
  // take the others with it. A batch that cannot be written is dropped.
  void WriteAll(std::span<const DiaryBatch> batches) {
    if (WriteTogether(batches) || batches.size() == 1 || Abandoned()) return;
    for (std::size_t i = 0; i < batches.size(); ++i) WriteTogether(batches.subspan(i, 1));
  }

 private:
  enum class Verdict { Ours, Another, Damaged, Unusable };

  bool Abandoned() const { return owner_.abandon_.load(std::memory_order_relaxed); }

  bool Fail() {
    Close();
    owner_.Raise(DiaryTrouble::Unavailable);
    return false;
  }

  // The writing connection, or (readOnly) the one that looks at a diary before it is trusted.
  bool Connect(bool readOnly = false) {
    if (db_.isValid()) return db_.isOpen();
    name_ = NewConnectionName("writer");
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(QString::fromStdString(opening_.path));
    db_.setConnectOptions(readOnly
                              ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000")
                              : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    return db_.open();
  }

  void Close() {
    open_ = false;
    insertSample_.reset();
    insertEvent_.reset();
    addDay_.reset();
    if (!db_.isValid()) return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }

  // Looks at a diary already there: whether it is sound and whose it is. Read-only, so that
  // closing it neither checkpoints a log into a damaged file nor deletes the log that would be
  // set aside with it.
  Verdict Inspect() {
    if (!Connect(/*readOnly=*/true))
      return IsDamage(db_.lastError()) ? Verdict::Damaged : Verdict::Unusable;
    QSqlQuery q(db_);
    // quick_check skips the index cross-checks of integrity_check: linear in the file's size,
    // a few milliseconds for twenty years, and on this thread.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
      return IsDamage(q.lastError()) ? Verdict::Damaged : Verdict::Unusable;
    if (!q.next() || q.value(0).toString() != QStringLiteral("ok")) return Verdict::Damaged;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
      return IsDamage(q.lastError()) ? Verdict::Damaged : Verdict::Unusable;
    int tables = 0;
    while (q.next()) {
      const QString name = q.value(0).toString();
      tables += name == QStringLiteral("meta") || name == QStringLiteral("samples") ||
                name == QStringLiteral("events") || name == QStringLiteral("days");
    }
    if (tables == 0) return Verdict::Ours;  // an empty file holds no one's diary
    if (tables != 4) return Verdict::Damaged;
    for (const char* sql : kSchemaCheck)
      if (!q.exec(QLatin1String(sql)))
        return NativeCode(q.lastError()) == 1 || IsDamage(q.lastError()) ? Verdict::Damaged
                                                                         : Verdict::Unusable;
    if (newPet_) return Verdict::Another;
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'birthday'")))
      return IsDamage(q.lastError()) ? Verdict::Damaged : Verdict::Unusable;
    if (!q.next()) return Verdict::Ours;  // never stamped: adopt it
    bool ok = false;
    const double stored = q.value(0).toDouble(&ok);
    // A birthday is a day time saved to the millisecond; anything further off is another pet.
    return ok && std::fabs(stored - opening_.birthday) < 1e-9 ? Verdict::Ours : Verdict::Another;
  }

  // One transaction; a file found damaged while writing is set aside and the batches tried
  // once more on a new one.
  bool WriteTogether(std::span<const DiaryBatch> batches) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Open()) return false;
      const std::optional<QSqlError> error = TryWrite(batches);
      if (!error) return true;
      if (Abandoned()) return false;  // rolled back as the store closes: no trouble to tell
      Close();
      if (!IsDamage(*error)) {
        owner_.Raise(DiaryTrouble::Unavailable);
        return false;
      }
    }
    return false;
  }

  std::optional<QSqlError> TryWrite(std::span<const DiaryBatch> batches) {
    if (!db_.transaction()) return db_.lastError();
    QSqlQuery& s = *insertSample_;
    QSqlQuery& e = *insertEvent_;
    std::map<long long, DaySum> days;
    LocalToUtcConverter utcOf;
    std::size_t rows = 0;
    for (const DiaryBatch& batch : batches) {
      for (const DiarySample& x : batch.samples) {
        // A look every 256 rows keeps the store's close within a millisecond of asking.
        if (++rows % 256 == 0 && Abandoned())
          return Abandon(QSqlError(QString(), QStringLiteral("abandoned as the diary closed"),
                                   QSqlError::TransactionError));
        s.bindValue(0, static_cast<qlonglong>(x.hour));
        s.bindValue(1, x.time);
        s.bindValue(2, static_cast<qlonglong>(utcOf(x.time)));
        int i = 3;
        for (float v : {x.weight, x.fullness, x.moisture, x.health, x.sickness, x.smell,
                        x.happiness, x.loneliness, x.anger})
          s.bindValue(i++, static_cast<double>(v));
        s.bindValue(i++, x.flyCount);
        s.bindValue(i++, static_cast<qlonglong>(x.bodyColour));
        if (!s.exec()) return Abandon(s.lastError());
        if (s.numRowsAffected() != 1) continue;  // an hour lived again: its first row stays
        DaySum& d = days[DayOf(x.hour)];
        const long long utc = s.boundValue(2).toLongLong();
        d.utc = d.n == 0 ? utc : std::min(d.utc, utc);
        ++d.n;
        d.weight += x.weight;
        d.happiness += x.happiness;
        d.health += x.health;
        d.fullness += x.fullness;
        d.loneliness += x.loneliness;
      }
      for (const DiaryEvent& x : batch.events) {
        e.bindValue(0, static_cast<int>(x.kind));
        e.bindValue(1, x.time);
        e.bindValue(2, static_cast<qlonglong>(utcOf(x.time)));
        e.bindValue(3, x.value);
        e.bindValue(4, QString::fromUtf8(x.text.data(), static_cast<qsizetype>(x.text.size())));
        if (!e.exec()) return Abandon(e.lastError());
      }
    }
    QSqlQuery& a = *addDay_;
    for (const auto& [day, d] : days) {
      int i = 0;
      for (const QVariant& v :
           {QVariant(static_cast<qlonglong>(day)), QVariant(static_cast<qlonglong>(d.utc)),
            QVariant(static_cast<qlonglong>(d.n)), QVariant(d.weight), QVariant(d.happiness),
            QVariant(d.health), QVariant(d.fullness), QVariant(d.loneliness)})
        a.bindValue(i++, v);
      if (!a.exec()) return Abandon(a.lastError());
    }
    if (!db_.commit()) return Abandon(db_.lastError());
    return std::nullopt;
  }

  QSqlError Abandon(QSqlError error) {
    db_.rollback();
    return error;
  }

  SqlDiary& owner_;
  const DiaryOpening& opening_;
  bool newPet_;
  bool open_ = false;
  QString name_;
  QSqlDatabase db_;
  std::optional<QSqlQuery> insertSample_, insertEvent_, addDay_;
};

SqlDiary::SqlDiary(const DiaryOpening& opening) : opening_(opening) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: a diary that is never written, said once, rather than a game that
    // cannot start.
    opened_ = true;
    unavailableRaised_ = unavailablePending_ = true;
  }
}

SqlDiary::~SqlDiary() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    if (!done_.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                        [&] { return opened_ && finished_ >= target; }))
      abandon_ = true;
  }
  if (thread_.joinable()) thread_.join();
}

void SqlDiary::Write(DiaryBatch&& batch) {
  if (batch.empty() || !thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(batch));
    ++queued_;
  }
  wake_.notify_one();
}

DiaryTrouble SqlDiary::TakeTrouble() {
  std::lock_guard lock(mutex_);
  if (renewedPending_) {
    renewedPending_ = false;
    return DiaryTrouble::Renewed;
  }
  if (unavailablePending_) {
    unavailablePending_ = false;
    return DiaryTrouble::Unavailable;
  }
  return DiaryTrouble::None;
}

bool SqlDiary::WaitWritten(int timeoutMs) {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = queued_;
  return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return opened_ && finished_ >= target; });
}

void SqlDiary::Raise(DiaryTrouble trouble) {
  std::lock_guard lock(mutex_);
  if (trouble == DiaryTrouble::Renewed && !renewedRaised_) renewedRaised_ = renewedPending_ = true;
  if (trouble == DiaryTrouble::Unavailable && !unavailableRaised_)
    unavailableRaised_ = unavailablePending_ = true;
}

void SqlDiary::Run() {
  Writer writer(*this, opening_);
  writer.Open();
  {
    std::lock_guard lock(mutex_);
    opened_ = true;
  }
  done_.notify_all();
  std::vector<DiaryBatch> batches;
  for (;;) {
    bool last = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      batches.swap(queue_);
      last = stop_;
    }
    // Batches queued together go into one transaction.
    if (!batches.empty()) writer.WriteAll(batches);
    const std::uint64_t count = batches.size();
    // Freed here, off the UI thread, like everything else about a batch.
    batches.clear();
    {
      std::lock_guard lock(mutex_);
      finished_ += count;
      last = last && queue_.empty();
    }
    done_.notify_all();
    if (last) return;
  }
}

std::unique_ptr<SqlDiary> OpenSqlDiary(const DiaryOpening& opening) {
  return std::make_unique<SqlDiary>(opening);
}

}  // namespace pumo
