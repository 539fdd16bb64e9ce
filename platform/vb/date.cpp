/*
 * Converts between serial day numbers and calendar dates, and builds VB's date functions, date
 * parsing and date text on top. dayNumber and civilDate are inverse mappings between a day and its
 * year, month and day; splitDate and joinDate do the same for a serial with its time of day.
 * Functions that shift a date split it, work in whole months or seconds, and join the result
 * again. Shifted dates, and dates built from numbers that include a year, pass through
 * checkedDate. Text is read by a cursor that must match a whole form, or no date results.
 */
#include "platform/vb/date.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/vb/date_parts.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::vb {

namespace detail {

namespace {
// Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before. A leap
    // day then falls at the very end of a year and shifts no later month.
    y -= m <= 2;
    // Integer division cuts toward zero; taking off 399 first rounds negative years down, which
    // keeps yoe within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // With n months since March, (153 * n + 2) / 5 is the number of days before that month: 31 for
    // April (n = 1), 61 for May (n = 2).
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years hold 146097 days, and 719468 days lie between 1 March of year 0 and
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

// Works out to -25569. dayNumber subtracts it and civilDate adds it back, so both must use the
// same value.
const long long kEpoch = daysFromCivil(1899, 12, 30);
}  // namespace

long long dayNumber(long long year, int month, int day) {
    return daysFromCivil(year, month, day) - kEpoch;
}

void civilDate(long long dayNumber, long long& year, int& month, int& day) {
    // Day 42095 gives z = 735994, which is era 5 with doe = 5509. That leads to yoe = 15, doy = 31
    // and mp = 1, hence 1 April 2015.
    long long z = dayNumber + kEpoch + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The correction terms take out the leap days before the division by 365; without them the
    // last days of some years would be counted into the next year.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March, so 0..9 become March to December and 10 and 11 become January and
    // February, which belong to the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

DateParts splitDate(Date d) {
    // The test is written as a negated range so that NaN, which fails every comparison, is
    // rejected too.
    if (!(d.serial >= kMinSerial && d.serial < kMaxSerial + 0.00001)) throw VbError(kOverflow);
    DateParts p;
    double whole = std::trunc(d.serial);
    // Truncation moves toward zero and the fraction loses its sign, so -1.25 is day -1 at 06:00,
    // not 18:00 on day -2.
    double fraction = std::fabs(d.serial - whole);
    p.day = static_cast<long long>(whole);
    // Most times of day have no exact binary fraction, so rounding is needed to get the intended
    // second back. It can reach 86400, which is midnight of the next day and is carried into the
    // day below.
    long long secs = std::llround(fraction * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        p.day += 1;
    }
    p.seconds = static_cast<int>(secs);
    civilDate(p.day, p.year, p.month, p.dayOfMonth);
    p.hour = p.seconds / 3600;
    p.minute = p.seconds / 60 % 60;
    p.second = p.seconds % 60;
    return p;
}

Date joinDate(long long day, int seconds) {
    double t = seconds / 86400.0;
    // For a negative day the time is subtracted, to match how splitDate reads it: day -1 with
    // 21600 seconds becomes -1.25.
    return Date{day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t};
}

}  // namespace detail

using detail::DateParts;
using detail::joinDate;
using detail::splitDate;

namespace {

bool isLeap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int monthDays(long long year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table directly, so callers must have brought it into 1..12 first.
    return month == 2 && isLeap(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    // Lowers the truncated quotient when the signs differ and something is left over: -2 / 12
    // gives 0 in C++, but -1 here.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

Date checkedDate(long long day, int seconds) {
    // Compares whole days only, so the last day, 2958465, passes with whatever time it carries.
    // Results out of range raise kInvalidProcedureCall, while splitDate raises kOverflow for such
    // an input.
    if (day < static_cast<long long>(detail::kMinSerial) ||
        day > static_cast<long long>(detail::kMaxSerial)) {
        throw VbError(kInvalidProcedureCall);
    }
    return joinDate(day, seconds);
}

// The calendar day of a year, month and day with VB's roll-over of months and
// days; the years 0 to 99 are read as two-digit years like DateSerial does.
long long rolledDay(long long year, long long month, long long day) {
    // The century is chosen before months roll over, so year 99 with month 13 is January 2000.
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    long long m0 = month - 1;
    // Month -1 gives m0 = -2, so the year drops by one and m0 becomes 10, which is November of the
    // year before.
    year += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    if (year < 100 || year > 9999) throw VbError(kInvalidProcedureCall);
    // Days are counted from the first of the month, so day 0 or day 32 needs no case of its own.
    // This step can still leave the valid range, which is left to checkedDate.
    return detail::dayNumber(year, static_cast<int>(m0 + 1), 1) + day - 1;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval parseInterval(std::string_view interval) {
    std::string i = LCase(interval);
    if (i == "yyyy") return Interval::Year;
    // "m" is the month and "n" the minute; "y" is the day of the year, while the year itself is
    // "yyyy".
    if (i == "q") return Interval::Quarter;
    if (i == "m") return Interval::Month;
    if (i == "y") return Interval::DayOfYear;
    if (i == "d") return Interval::Day;
    if (i == "w") return Interval::Weekday;
    if (i == "ww") return Interval::Week;
    if (i == "h") return Interval::Hour;
    if (i == "n") return Interval::Minute;
    if (i == "s") return Interval::Second;
    throw VbError(kInvalidProcedureCall);
}

Date addMonths(Date d, long long months) {
    DateParts p = splitDate(d);
    // Counts months from year 0 so that one division yields both year and month. January 2015 plus
    // one is 24181, which is year 2015 with remainder 1, so February.
    long long m0 = p.year * 12 + (p.month - 1) + months;
    long long year = floorDiv(m0, 12);
    int month = static_cast<int>(m0 - year * 12) + 1;
    if (year < 100 || year > 9999) throw VbError(kInvalidProcedureCall);
    // Cuts the day to the length of the target month, so 31 January plus one month ends on 28 or
    // 29 February.
    int day = std::min(p.dayOfMonth, monthDays(year, month));
    return checkedDate(detail::dayNumber(year, month, day), p.seconds);
}

Date addSeconds(Date d, long long seconds) {
    DateParts p = splitDate(d);
    // Seconds count forward from the day even before the zero date, so this sum is a single
    // unbroken scale. Rounding the day down below keeps the remainder within 0..86399.
    long long total = p.day * 86400 + p.seconds + seconds;
    long long day = floorDiv(total, 86400);
    return checkedDate(day, static_cast<int>(total - day * 86400));
}

}  // namespace

int daysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw VbError(kInvalidProcedureCall);
    return monthDays(year, month);
}

Date DateSerial(int year, int month, int day) {
    return checkedDate(rolledDay(year, month, day), 0);
}

Date TimeSerial(int hour, int minute, int second) {
    // Widened before multiplying, since a large hour count times 3600 could overflow an int.
    long long total =
        static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    return Date{static_cast<double>(total) / 86400.0};
}

Date DateTime(int year, int month, int day, int hour, int minute, int second) {
    long long total =
        static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    // Times beyond one day move the date: hour 25 adds a day and leaves 01:00, while minute -1
    // takes a day off and leaves 23:59. The days are added before the range check, so the final
    // day is what gets checked.
    long long extraDays = floorDiv(total, 86400);
    return checkedDate(rolledDay(year, month, day) + extraDays,
                       static_cast<int>(total - extraDays * 86400));
}

int Year(Date d) {
    return static_cast<int>(splitDate(d).year);
}
int Month(Date d) {
    return splitDate(d).month;
}
int Day(Date d) {
    return splitDate(d).dayOfMonth;
}
int Hour(Date d) {
    return splitDate(d).hour;
}
int Minute(Date d) {
    return splitDate(d).minute;
}
int Second(Date d) {
    return splitDate(d).second;
}

int Weekday(Date d, int firstDayOfWeek) {
    // 0 is accepted and means the same as 1, Sunday.
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) throw VbError(kInvalidProcedureCall);
    long long day = splitDate(d).day;
    // Day 0 (30/12/1899) was a Saturday, 7 counted from Sunday.
    long long sundayBased = ((day + 6) % 7 + 7) % 7 + 1;
    // The doubled remainder keeps negative differences in range. For Wednesday (4) with Saturday
    // first (7), -3 becomes 4 and the result is 5.
    return static_cast<int>(((sundayBased - firstDayOfWeek) % 7 + 7) % 7 + 1);
}

Date DateOnly(Date d) {
    return joinDate(splitDate(d).day, 0);
}

Date DateAdd(std::string_view interval, double number, Date d) {
    Interval iv = parseInterval(interval);
    // The limit comes before the cast because converting a double that does not fit is undefined.
    // It also keeps the largest product, 1e10 * 7 * 86400, well inside 64 bits.
    if (!std::isfinite(number) || std::fabs(number) > 1e10) throw VbError(kInvalidProcedureCall);
    // Fractions are dropped toward zero, so 1.9 adds 1 and -1.9 adds -1.
    long long n = static_cast<long long>(std::trunc(number));
    switch (iv) {
        case Interval::Year:
            return addMonths(d, n * 12);
        case Interval::Quarter:
            return addMonths(d, n * 3);
        case Interval::Month:
            return addMonths(d, n);
        case Interval::DayOfYear:
        case Interval::Day:
        case Interval::Weekday:
            // All three intervals add plain days; "w" does not skip weekends.
            return addSeconds(d, n * 86400);
        case Interval::Week:
            return addSeconds(d, n * 7 * 86400);
        case Interval::Hour:
            return addSeconds(d, n * 3600);
        case Interval::Minute:
            return addSeconds(d, n * 60);
        case Interval::Second:
            return addSeconds(d, n);
    }
    throw VbError(kInvalidProcedureCall);
}

long long DateDiff(std::string_view interval, Date d1, Date d2) {
    Interval iv = parseInterval(interval);
    DateParts a = splitDate(d1);
    DateParts b = splitDate(d2);
    long long ta = a.day * 86400 + a.seconds;
    long long tb = b.day * 86400 + b.seconds;
    switch (iv) {
        case Interval::Year:
            return b.year - a.year;
        case Interval::Quarter:
            // Numbers the quarters in one running count, so 31 March to 1 April is one quarter,
            // though only a day has passed.
            return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
        case Interval::Month:
            return (b.year * 12 + b.month) - (a.year * 12 + a.month);
        case Interval::DayOfYear:
        case Interval::Day:
            return b.day - a.day;
        case Interval::Weekday:
            // Unlike "ww", this counts full spans of seven days, whatever weekday they begin on:
            // 13 days give 1.
            return (b.day - a.day) / 7;
        case Interval::Week: {
            // Sundays crossed: the weeks' first days compared.
            long long startA = a.day - (Weekday(d1) - 1);
            long long startB = b.day - (Weekday(d2) - 1);
            // Both starts are Sundays, so the difference is a multiple of seven. From Saturday to
            // the next day the starts are 7 days apart, which gives 1.
            return (startB - startA) / 7;
        }
        case Interval::Hour:
            // Each side is rounded down to its hour before subtracting, so 10:59 to 11:00 counts
            // as 1. Rounding down rather than toward zero keeps this true before the zero date.
            return floorDiv(tb, 3600) - floorDiv(ta, 3600);
        case Interval::Minute:
            return floorDiv(tb, 60) - floorDiv(ta, 60);
        case Interval::Second:
            return tb - ta;
    }
    throw VbError(kInvalidProcedureCall);
}

const std::string& monthName(int month, bool abbreviated) {
    static const std::array<std::string, 12> kFull{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
    static const std::array<std::string, 12> kShort{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) throw VbError(kInvalidProcedureCall);
    // Returns a reference to a static table entry, so the caller neither owns nor copies it.
    return abbreviated ? kShort[static_cast<size_t>(month - 1)]
                       : kFull[static_cast<size_t>(month - 1)];
}

namespace {

// A small reader over the text of a date.
class DateReader {
  public:
    // Holds only a view, so the text must outlive the reader. A failed read does not move the
    // cursor back; a caller that wants to try something else works on a copy.
    explicit DateReader(std::string_view s) : s_(s) {}

    bool atEnd() const { return i_ == s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[i_]; }
    bool take(char c) {
        // peek gives '\0' at the end, so the extra atEnd test keeps take('\0') from stepping past
        // the text.
        if (peek() != c || atEnd()) return false;
        ++i_;
        return true;
    }
    size_t blanks() {
        size_t n = 0;
        while (!atEnd() && s_[i_] == ' ') ++i_, ++n;
        return n;
    }
    // A run of digits; its length must lie in [minLen, maxLen].
    bool number(size_t minLen, size_t maxLen, int& value, size_t* length = nullptr) {
        size_t start = i_;
        while (!atEnd() && vb::IsDigit(s_[i_])) ++i_;
        size_t n = i_ - start;
        // The whole run is read before its length is judged, so "215" fails a two-digit field
        // instead of being split. With at most four digits asked for in this file, the value
        // cannot overflow.
        if (n < minLen || n > maxLen) return false;
        value = 0;
        for (size_t k = start; k < i_; ++k) value = value * 10 + (s_[k] - '0');
        if (length) *length = n;
        return true;
    }
    // A month's English name, short or full, any case.
    bool monthWord(int& month) {
        size_t start = i_;
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
        std::string word = LCase(s_.substr(start, i_ - start));
        for (int m = 1; m <= 12; ++m) {
            // The entire word must match, so "Apx" or "Apri" is no month.
            if (word == LCase(monthName(m, true)) || word == LCase(monthName(m, false))) {
                month = m;
                return true;
            }
        }
        return false;
    }
    bool isDigitNext() const { return vb::IsDigit(peek()); }
    bool isAlphaNext() const { return std::isalpha(static_cast<unsigned char>(peek())) != 0; }
    // "HH:MM[:SS]".
    bool time(int& seconds) {
        int h, m, s = 0;
        if (!number(1, 2, h) || !take(':') || !number(2, 2, m)) return false;
        // Once the second colon is there, two digits must follow; without it the seconds stay 0.
        if (take(':') && !number(2, 2, s)) return false;
        if (h > 23 || m > 59 || s > 59) return false;
        seconds = h * 3600 + m * 60 + s;
        return true;
    }
    // An optional time after `separator`, then the end of the text.
    bool optionalTimeThenEnd(int& seconds, bool allowT) {
        seconds = 0;
        if (atEnd()) return true;
        // take is tried first, so a 'T' stands in for the blanks. With neither, leftover text such
        // as the "x" in "2015x" makes the date fail.
        if (!(allowT && take('T')) && blanks() == 0) return false;
        return time(seconds) && atEnd();
    }

  private:
    std::string_view s_;
    size_t i_ = 0;
};

bool yearOf(int value, size_t length, int& year) {
    if (length == 2) {
        year = value < 30 ? 2000 + value : 1900 + value;
        return true;
    }
    year = value;
    // Three-digit years fail on length, and four digits below 100, such as "0099", fail on value.
    return length == 4 && value >= 100;
}

std::optional<Date> makeDate(int year, int month, int day, int seconds) {
    // The month is tested first because monthDays uses it as an index. Days are not rolled over
    // here as in DateSerial, so 31/02 yields no date.
    if (month < 1 || month > 12 || day < 1 || day > monthDays(year, month)) return std::nullopt;
    return joinDate(detail::dayNumber(year, month, day), seconds);
}

}  // namespace

std::optional<Date> parseDate(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    DateReader r(text.substr(b, e - b));
    int seconds = 0;
    if (r.isAlphaNext()) {  // "MMM dd, yyyy"
        int month, day, yearValue, year;
        size_t yearLength;
        if (!r.monthWord(month) || r.blanks() == 0 || !r.number(1, 2, day)) return std::nullopt;
        bool comma = r.take(',');
        // blanks must be called first, so that blanks after a comma are skipped too. A comma or a
        // blank is enough, so "Apr 1 2015" is also read.
        if (r.blanks() == 0 && !comma) return std::nullopt;
        if (!r.number(2, 4, yearValue, &yearLength) || !yearOf(yearValue, yearLength, year))
            return std::nullopt;
        if (!r.optionalTimeThenEnd(seconds, false)) return std::nullopt;
        return makeDate(year, month, day, seconds);
    }
    int first;
    size_t firstLength;
    {
        // The first number may be an hour, a day or a year, so a copy reads ahead. If a colon
        // follows, r is still at the start and time reads the hour again.
        DateReader probe = r;
        if (!probe.number(1, 4, first, &firstLength)) return std::nullopt;
        if (probe.peek() == ':') {  // a time alone
            if (!r.time(seconds) || !r.atEnd()) return std::nullopt;
            return Date{seconds / 86400.0};
        }
        r = probe;
    }
    // Four leading digits can only be an ISO year here, one or two are a day, and three are
    // refused below.
    if (firstLength == 4) {  // ISO yyyy-MM-dd
        int month, day;
        if (!r.take('-') || !r.number(1, 2, month) || !r.take('-') || !r.number(1, 2, day))
            return std::nullopt;
        if (first < 100 || !r.optionalTimeThenEnd(seconds, true)) return std::nullopt;
        return makeDate(first, month, day, seconds);
    }
    if (firstLength > 2) return std::nullopt;
    int day = first;
    // Kept so that the second separator must be the same as the first: "01/Apr-2015" is not a
    // date.
    char separator = r.peek();
    if (separator == ' ') {
        r.blanks();
    } else if (separator == '/' || separator == '-') {
        r.take(separator);
    } else {
        return std::nullopt;
    }
    int month;
    if (r.isAlphaNext()) {
        if (!r.monthWord(month)) return std::nullopt;
    } else if (separator == ' ' || !r.number(1, 2, month)) {
        // Between blanks only a month name is taken, so "01 04 2015" is refused while "01/04/2015"
        // is read.
        return std::nullopt;
    }
    if (separator == ' ') {
        if (r.blanks() == 0) return std::nullopt;
    } else if (!r.take(separator)) {
        return std::nullopt;
    }
    int yearValue, year;
    size_t yearLength;
    if (!r.number(2, 4, yearValue, &yearLength) || !yearOf(yearValue, yearLength, year))
        return std::nullopt;
    if (!r.optionalTimeThenEnd(seconds, false)) return std::nullopt;
    return makeDate(year, month, day, seconds);
}

namespace {
std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
std::string fourDigits(long long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lld", v);
    return buf;
}
std::string timeText(const DateParts& p) {
    return twoDigits(p.hour) + ":" + twoDigits(p.minute) + ":" + twoDigits(p.second);
}
}  // namespace

std::string dateText(Date d) {
    DateParts p = splitDate(d);
    std::string date =
        twoDigits(p.dayOfMonth) + "/" + twoDigits(p.month) + "/" + fourDigits(p.year);
    // Depends on parseDate reading a lone time as day 0, so that 0.5 becomes "12:00:00" and comes
    // back as 0.5.
    if (p.day == 0) return timeText(p);  // the zero date shows its time only, as VB does
    if (p.seconds == 0) return date;
    return date + " " + timeText(p);
}

std::string isoDateText(Date d) {
    DateParts p = splitDate(d);
    std::string date =
        fourDigits(p.year) + "-" + twoDigits(p.month) + "-" + twoDigits(p.dayOfMonth);
    // Tests the rounded seconds, so a fraction under half a second prints as a plain date. Day 0
    // gets no special form here and keeps its date.
    if (p.seconds == 0) return date;
    return date + " " + timeText(p);
}

}  // namespace tds::vb
