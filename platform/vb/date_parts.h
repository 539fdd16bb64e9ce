#pragma once
// Calendar arithmetic behind the Date functions: a serial split into its
// calendar day and time of day, and back.
#include "platform/vb/date.h"

namespace tds::vb::detail {

// The earliest and latest serials VB accepts: 1/1/100 and 31/12/9999 23:59:59.
inline constexpr double kMinSerial = -657434.0;
inline constexpr double kMaxSerial = 2958465.99999;

// Days since 30/12/1899 of a civil date (any year, proleptic Gregorian).
long long dayNumber(long long year, int month, int day);
void civilDate(long long dayNumber, long long& year, int& month, int& day);

struct DateParts {
    long long day = 0;  // calendar day as a serial (whole days from 30/12/1899)
    int seconds = 0;    // time of day, 0..86399
    long long year = 1899;
    int month = 12;
    int dayOfMonth = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Splits a serial: the whole part is the day, the fraction (counted forward
// from that day, also for negative serials) the time, rounded to the second.
// A serial outside the VB date range raises VbError 6.
DateParts splitDate(Date d);
// The serial of a calendar day and a time of day in seconds.
Date joinDate(long long day, int seconds);

}  // namespace tds::vb::detail
