#pragma once
// What the diary's writer and reader share: the names of the file's tables and columns, the
// way a connection is named, the local-to-UTC conversion and how SQLite's errors are told apart.
#include <QSqlError>
#include <QString>

namespace pumo::diary_sql {

// The sample columns after `hour`, `time` and `utc`, in the order the writer binds them and
// the CSV lists them.
inline constexpr const char* kStatColumns[] = {"weight",   "fullness", "moisture",  "health",
                                               "sickness", "smell",    "happiness", "loneliness",
                                               "anger",    "flies",    "colour"};

// Qt keeps connections in a process-wide table by name: every connection gets one of its own,
// so the writer of one store, a reader and a second store never share one.
QString NewConnectionName(const char* role);

// Seconds since 1970 (UTC) of a local day time, as the local time zone had it then. A value
// no calendar holds falls back to reading it as UTC.
long long LocalToUtc(double tdatetime);

// LocalToUtc for many times in a row, as the writer converts a catch-up's hours. The zone's
// rules are asked twice a day at most (at the day's two midnights) instead of once a time:
// where both give the same offset, every time of that day has it; a day whose offset changes
// (a summer-time switch) is converted time by time. Results equal LocalToUtc's.
class LocalToUtcConverter {
 public:
  long long operator()(double tdatetime);

 private:
  double day_ = -1e300;   // the day the cache holds (a whole day time)
  bool steady_ = false;   // that day has one offset
  long long offset_ = 0;  // UTC minus the time read as UTC, in seconds
};

// SQLite's primary result code behind a Qt error (0 when there is none).
int NativeCode(const QSqlError& error);

// The file is not a database or is corrupt: it is set aside, not retried.
bool IsDamage(const QSqlError& error);

// "what: the driver's words (code)", for a reason to show.
QString Describe(const char* what, const QSqlError& error);

}  // namespace pumo::diary_sql
