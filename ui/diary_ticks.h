#pragma once
// Where the diary's time axis puts its ticks: at the times people read a calendar by (whole
// hours, local midnights, the first of a month, New Year) rather than at even fractions of the
// range, which land at odd times like 12/14 11:29. Worked out in the local time zone, so a day
// with a summer-time switch still has its ticks at midnight, 23 or 25 hours after the last.
#include <QString>
#include <vector>

namespace pumo {

struct DiaryTick {
  long long utc = 0;  // seconds since 1970-01-01 UTC
  QString label;      // unique within one call's ticks
};

// The unit the ticks of a range step by, and how many of it each step is.
struct DiaryTickStep {
  enum class Unit { Hour, Day, Month, Year };
  Unit unit = Unit::Hour;
  int count = 1;
};

// The finest step of 1, 2, 3, 6 or 12 hours; 1, 2, 5 or 10 days; 1, 2, 3 or 6 months; or 1, 2,
// 5, 10... years that puts at most `most` ticks in [fromUtc, toUtc]: a day steps by hours, a week
// by days, a month by a few days, a long life by months or years.
DiaryTickStep ChooseTickStep(long long fromUtc, long long toUtc, int most = 9);

// The ticks of that step in [fromUtc, toUtc], in time order, each at the start of its unit in
// local time: hours whose number the step divides, midnights of days whose Julian day number it
// divides (so the ticks stay put as the range moves on), first days of months whose number from
// January of year 0 it divides, and New Years of years it divides. Labels: "H:00" for hours
// but "M/d" at a midnight, "M/d" for days, "yyyy/M" for months, "yyyy" for years; a label
// already given (the same hour of another day) gets zero-width spaces added, which show nothing.
//
// The formats are the player's language's (Qt's date formats, whose month names are English):
// in English "MMM d" ("Dec 17") for days and "MMM yyyy" for months.
std::vector<DiaryTick> DiaryTicks(long long fromUtc, long long toUtc, int most = 9);

// The formats of the axis's days and months, and of the readout's time ("yyyy/MM/dd HH:mm";
// in English "MMM d, yyyy HH:mm"), in the player's language.
QString DayFormat();
QString MonthFormat();
QString TimeFormat();

}  // namespace pumo
