/*
 * Gives the diary's writer and reader their shared helpers: Qt connection names made unique by a
 * process-wide atomic counter, conversion of local day times to UTC seconds through Qt's local
 * time zone, a converter that caches one day's offset for runs of times, and the sorting and
 * wording of SQLite errors. Nothing holds state apart from that counter and each converter's
 * one-day cache.
 */
#include "diary/diary_sql.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <cmath>

#include "base/datetime.h"

namespace pumo::diary_sql {

namespace {
constexpr double kUnixEpochDay = 25569;  // 1970-01-01 as a day time
}

QString NewConnectionName(const char* role) {
  // Atomic, so stores opened on different threads never draw the same number; the first name ends
  // in 1.
  static std::atomic<unsigned long long> counter{0};
  return QStringLiteral("pumo-diary-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

long long LocalToUtc(double t) {
  // Times that are not finite or are huge give 0, so the cast to long long never gets a value out
  // of its range.
  const auto asUtc = [t] {
    return std::isfinite(t) && std::fabs(t) < 1e8
               ? static_cast<long long>(std::floor((t - kUnixEpochDay) * 86400.0 + 0.5))
               : 0LL;
  };
  if (!std::isfinite(t) || std::fabs(t) > 1e7) return asUtc();
  const DateTimeParts p = DecodeDateTime(t);
  const QDate date(p.year, p.month, p.day);
  const QTime time(p.hour, p.minute, p.second, p.millisecond);
  const QDateTime local(date, time, Qt::LocalTime);
  if (!local.isValid()) return asUtc();
  return local.toSecsSinceEpoch();
}

namespace {
long long AsUtc(double t) {
  return static_cast<long long>(std::floor((t - kUnixEpochDay) * 86400.0 + 0.5));
}
}  // namespace

long long LocalToUtcConverter::operator()(double t) {
  if (!std::isfinite(t) || std::fabs(t) > 1e7) return LocalToUtc(t);
  const double day = std::floor(t);
  if (day != day_) {
    day_ = day;
    // The offsets at the day's two midnights. For example, at +09:00 both are -32400, so 09:00
    // local becomes AsUtc(t) - 32400.
    const long long start = LocalToUtc(day) - AsUtc(day);
    const long long end = LocalToUtc(day + 1) - AsUtc(day + 1);
    steady_ = start == end;
    offset_ = start;
  }
  return steady_ ? AsUtc(t) + offset_ : LocalToUtc(t);
}

int NativeCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  // Masking keeps only the primary code, so an extended 267 becomes 11.
  return ok ? (code & 0xff) : 0;
}

bool IsDamage(const QSqlError& error) {
  const int code = NativeCode(error);
  return code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */;
}

QString Describe(const char* what, const QSqlError& error) {
  QString text = QLatin1String(what);
  const QString words = error.text().trimmed();
  if (!words.isEmpty()) text += QStringLiteral(": ") + words;
  if (!error.nativeErrorCode().isEmpty())
    text += QStringLiteral(" (") + error.nativeErrorCode() + QStringLiteral(")");
  return text;
}

}  // namespace pumo::diary_sql
