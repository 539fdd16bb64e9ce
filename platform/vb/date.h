#pragma once
// Dates as OLE automation serials: whole days since 30 December 1899, the time
// of day as the fraction. The locale is fixed: English month names, short date
// form dd/MM/yyyy, whatever the machine is set to.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vb/export.h"

namespace tds::vb {

struct KESTRUM_EXPORT Date {
    double serial = 0;  // 0 is the zero date, 30/12/1899 00:00:00
    auto operator<=>(const Date&) const = default;
};

// VB DateSerial: months and days out of range roll over (month 13 is January
// of the next year, day 0 the last day of the month before).
KESTRUM_EXPORT Date DateSerial(int year, int month, int day);
KESTRUM_EXPORT Date TimeSerial(int hour, int minute, int second);
KESTRUM_EXPORT Date DateTime(int year, int month, int day, int hour, int minute, int second);

KESTRUM_EXPORT int Year(Date d);
KESTRUM_EXPORT int Month(Date d);
KESTRUM_EXPORT int Day(Date d);
KESTRUM_EXPORT int Hour(Date d);
KESTRUM_EXPORT int Minute(Date d);
KESTRUM_EXPORT int Second(Date d);
// 1 = Sunday ... 7 = Saturday when firstDayOfWeek is 1 (vbSunday).
KESTRUM_EXPORT int Weekday(Date d, int firstDayOfWeek = 1);
KESTRUM_EXPORT Date DateOnly(Date d);  // the time part dropped (VB DateValue of a date)

// Intervals as VB spells them: "yyyy", "q", "m", "y", "d", "w", "ww", "h",
// "n", "s" (case-insensitive). DateAdd by months keeps the day where it can and
// falls back to the month's last day (31 Jan + 1 month = 28/29 Feb).
// An unknown interval raises VbError 5.
KESTRUM_EXPORT Date DateAdd(std::string_view interval, double number, Date d);
// Counts interval boundaries crossed from d1 to d2, as VB does.
KESTRUM_EXPORT long long DateDiff(std::string_view interval, Date d1, Date d2);

// Reads a date written as the system writes and reads them:
// "dd/MMM/yyyy", "dd-MMM-yyyy", "dd MMM yyyy" (month name, short or full, any
// case), "dd/MM/yyyy" and "dd-MM-yyyy" (day first), ISO "yyyy-MM-dd" with an
// optional " HH:MM[:SS]" or "THH:MM[:SS]" time, and "MMM dd, yyyy". The other
// forms also take a " HH:MM[:SS]" time, and "HH:MM[:SS]" alone is a time on the
// zero date, so that every dateText reads back. Surrounding blanks are ignored;
// a two-digit year is 19xx from 30 to 99, else 20xx; a four-digit year is 100 or
// later. Nothing else is a date (no partial matches, no invalid days such as 31/02).
KESTRUM_EXPORT std::optional<Date> parseDate(std::string_view text);

// The text form of a date (CStr): "dd/MM/yyyy", followed by " HH:MM:SS" when
// the time part is not zero; a date with only a time is "HH:MM:SS".
KESTRUM_EXPORT std::string dateText(Date d);
// ISO text used for storage: "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with a time.
KESTRUM_EXPORT std::string isoDateText(Date d);

// Days of a calendar month (Gregorian leap years); a month outside 1..12 raises
// VbError 5.
KESTRUM_EXPORT int daysInMonth(int year, int month);

// English month names, 1..12.
KESTRUM_EXPORT const std::string& monthName(int month, bool abbreviated);

}  // namespace tds::vb
