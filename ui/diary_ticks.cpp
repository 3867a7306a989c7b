// The diary's calendar ticks; see diary_ticks.h.
#include "ui/diary_ticks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace pumo {

namespace {

using Unit = DiaryTickStep::Unit;

// The shortest a unit can be, so that the count of ticks a step gives is never underestimated:
// a day of a summer-time switch has 23 hours, February 28 days.
long long ShortestSeconds(Unit unit) {
  switch (unit) {
    case Unit::Hour: return 3600;
    case Unit::Day: return 23 * 3600;
    case Unit::Month: return 28 * 86400LL;
    case Unit::Year: return 365 * 86400LL;
  }
  return 3600;
}

QDateTime Local(long long utc) { return QDateTime::fromSecsSinceEpoch(utc, Qt::LocalTime); }

long long AtMidnight(QDate date) {
  return QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
}

}  // namespace

DiaryTickStep ChooseTickStep(long long fromUtc, long long toUtc, int most) {
  const long long span = std::max(toUtc - fromUtc, 0LL);
  most = std::max(most, 2);
  const auto fits = [&](Unit unit, long long count) {
    return span / (ShortestSeconds(unit) * count) + 1 <= most;
  };
  struct Steps {
    Unit unit;
    std::vector<int> counts;
  };
  const Steps finest[] = {
      {Unit::Hour, {1, 2, 3, 6, 12}}, {Unit::Day, {1, 2, 5, 10}}, {Unit::Month, {1, 2, 3, 6}}};
  for (const Steps& steps : finest)
    for (int count : steps.counts)
      if (fits(steps.unit, count)) return {steps.unit, count};
  // Years: 1, 2, 5, 10, 20, 50...
  for (long long power = 1; power < 1000000000; power *= 10)
    for (long long m : {1, 2, 5})
      if (fits(Unit::Year, m * power)) return {Unit::Year, static_cast<int>(m * power)};
  return {Unit::Year, 1000000000};
}

QString DayFormat() {
  //: A day on the diary's time axis, as a QDate format ("12/17")
  return QCoreApplication::translate("pumo::DiaryTicks", "M/d");
}

QString MonthFormat() {
  //: A month on the diary's time axis, as a QDate format ("2026/12")
  return QCoreApplication::translate("pumo::DiaryTicks", "yyyy/M");
}

QString TimeFormat() {
  //: The time of the diary's readout, as a QDateTime format ("2026/12/17 14:00")
  return QCoreApplication::translate("pumo::DiaryTicks", "yyyy/MM/dd HH:mm");
}

std::vector<DiaryTick> DiaryTicks(long long fromUtc, long long toUtc, int most) {
  std::vector<DiaryTick> ticks;
  const QString dayFormat = DayFormat();
  if (toUtc < fromUtc) return ticks;
  const DiaryTickStep step = ChooseTickStep(fromUtc, toUtc, most);
  const int n = step.count;
  const QDate first = Local(fromUtc).date(), last = Local(toUtc).date();
  const auto add = [&](long long utc, const QString& label) {
    if (utc >= fromUtc && utc <= toUtc) ticks.push_back({utc, label});
  };
  switch (step.unit) {
    case Unit::Hour:
      // Quarter hours in UTC reach every whole local hour, in zones half or three quarters of
      // an hour off UTC too, and both 2:00s of a night the clocks go back. The midnights say
      // the day, so the hours between them need not.
      for (long long utc = fromUtc - fromUtc % 900; utc <= toUtc; utc += 900) {
        const QDateTime local = Local(utc);
        const QTime time = local.time();
        if (time.minute() != 0 || time.second() != 0 || time.hour() % n != 0) continue;
        add(utc, time.hour() == 0 ? local.toString(dayFormat)
                                  : QStringLiteral("%1:00").arg(time.hour()));
      }
      break;
    case Unit::Day:
      for (QDate d = first; d <= last; d = d.addDays(1))
        if (d.toJulianDay() % n == 0) add(AtMidnight(d), d.toString(dayFormat));
      break;
    case Unit::Month:
      for (QDate d(first.year(), first.month(), 1); d <= last; d = d.addMonths(1))
        if ((d.year() * 12LL + d.month() - 1) % n == 0)
          add(AtMidnight(d), d.toString(MonthFormat()));
      break;
    case Unit::Year:
      for (int y = first.year(); y <= last.year(); ++y)
        if (y % n == 0) add(AtMidnight(QDate(y, 1, 1)), QString::number(y));
      break;
  }
  // The axis keys its ticks by label: the same hour on another day, or the second 2:00 of a
  // night the clocks go back, gets an invisible mark of its own.
  QSet<QString> labels;
  for (DiaryTick& t : ticks) {
    while (labels.contains(t.label)) t.label += QChar(0x200B);
    labels.insert(t.label);
  }
  return ticks;
}

}  // namespace pumo
