#pragma once
// A diary file as a test checks it from outside the game: opened read-only on a connection of
// its own, asked whether SQLite finds it whole, and how many hours and events it holds.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <atomic>
#include <string>

namespace pumo::testing {

struct DiaryFileFacts {
  bool opened = false;
  std::string integrity;  // "ok" for a whole file
  long long samples = -1, events = -1;
  double firstSampleTime = 0, lastSampleTime = 0;  // day time
};

inline DiaryFileFacts ReadDiaryFacts(const std::string& path) {
  static std::atomic<int> serial{0};
  const QString name = QStringLiteral("diary-facts-%1").arg(serial++);
  DiaryFileFacts facts;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QString::fromStdString(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    facts.opened = db.open();
    if (facts.opened) {
      QSqlQuery q(db);
      if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
        facts.integrity = q.value(0).toString().toStdString();
      if (q.exec(QStringLiteral("SELECT COUNT(*), MIN(time), MAX(time) FROM samples")) &&
          q.next()) {
        facts.samples = q.value(0).toLongLong();
        facts.firstSampleTime = q.value(1).toDouble();
        facts.lastSampleTime = q.value(2).toDouble();
      }
      if (q.exec(QStringLiteral("SELECT COUNT(*) FROM events")) && q.next())
        facts.events = q.value(0).toLongLong();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return facts;
}

}  // namespace pumo::testing
