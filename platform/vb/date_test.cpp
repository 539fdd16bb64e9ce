/*
 * Checks the date functions against fixed serials, tables of cases and round trips through text.
 * Most expected values are built with DateSerial or DateTime, so the first test ties DateSerial to
 * known serials on which the others can rest. Dates are compared by exact serial, which works
 * because both sides end in the same division of whole seconds by 86400. The table tests stream
 * their inputs into the failure message, so a failing row can be told from the others.
 */
#include "platform/vb/date.h"

#include <gtest/gtest.h>

#include "platform/vb/format.h"
#include "platform/vb/vb_error.h"
#include "testing/vb_error_number.h"

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

TEST(DateSerial, OleSerials) {
    EXPECT_EQ(DateSerial(1899, 12, 30).serial, 0);
    EXPECT_EQ(DateSerial(1900, 1, 1).serial, 2);
    EXPECT_EQ(DateSerial(2015, 4, 1).serial, 42095);
    // Days before the zero date have negative serials, with no gap around 0.
    EXPECT_EQ(DateSerial(1899, 12, 29).serial, -1);
    EXPECT_EQ(DateSerial(2200, 12, 31).serial, 109939);
}

TEST(DateSerial, RollsOverMonthsAndDays) {
    struct Case {
        // y, m and d go into DateSerial; ey, em and ed are the year, month and day expected back.
        int y, m, d;
        int ey, em, ed;
    };
    // Day -30 of January 2015 lies 31 days before the 1st, so it is 1 December 2014. Month 25 is
    // 24 months after January and gives 2017. 2100 is not a leap year, so its 29 February becomes
    // 1 March, and the years 15 and 45 fall on either side of the two-digit split.
    const Case cases[] = {
        {2015, 13, 1, 2016, 1, 1}, {2015, 0, 1, 2014, 12, 1},   {2015, 3, 0, 2015, 2, 28},
        {2016, 3, 0, 2016, 2, 29}, {2015, 1, 32, 2015, 2, 1},   {2015, -1, 1, 2014, 11, 1},
        {2015, 25, 1, 2017, 1, 1}, {2015, 1, -30, 2014, 12, 1}, {15, 4, 1, 2015, 4, 1},
        {45, 4, 1, 1945, 4, 1},    {2100, 2, 29, 2100, 3, 1},
    };
    for (const auto& c : cases) {
        Date d = DateSerial(c.y, c.m, c.d);
        EXPECT_EQ(Year(d), c.ey) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(Month(d), c.em) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(Day(d), c.ed) << c.y << "/" << c.m << "/" << c.d;
    }
    EXPECT_EQ(vbErrorNumber([] { DateSerial(10000, 1, 1); }), kInvalidProcedureCall);
}

TEST(DateParts, TimeOfDayAndNegativeSerials) {
    Date d = DateTime(2015, 4, 1, 13, 45, 30);
    EXPECT_EQ(Hour(d), 13);
    EXPECT_EQ(Minute(d), 45);
    EXPECT_EQ(Second(d), 30);
    // Exact equality holds because a date without a time is a whole number.
    EXPECT_EQ(DateOnly(d), DateSerial(2015, 4, 1));
    // Before the zero date the fraction still counts forward from the day.
    Date before{-1.25};
    EXPECT_EQ(Day(before), 29);
    // The fraction 0.25 is 21600 seconds, so the hour is 6, counted from the start of 29 December
    // and not back from its end.
    EXPECT_EQ(Hour(before), 6);
    EXPECT_EQ(DateTime(1899, 12, 29, 6, 0, 0), before);
    EXPECT_EQ(TimeSerial(12, 0, 0).serial, 0.5);
    // 25 hours are not wrapped: the serial is a little over 1, so the time read back is 01:00 on
    // day 1.
    EXPECT_EQ(Hour(TimeSerial(25, 0, 0)), 1);
    // A serial outside the range fails when it is read, with kOverflow, while building such a date
    // raises kInvalidProcedureCall.
    EXPECT_EQ(vbErrorNumber([] { Year(Date{1e12}); }), kOverflow);
}

TEST(Weekday, CountsFromTheFirstDayOfWeek) {
    Date wednesday = DateSerial(2015, 4, 1);
    EXPECT_EQ(Weekday(wednesday), 4);
    // Wednesday is 4 counted from Sunday; starting on Monday it becomes 4 - 2 + 1 = 3.
    EXPECT_EQ(Weekday(wednesday, 2), 3);  // Monday first
    EXPECT_EQ(Weekday(wednesday, 7), 5);  // Saturday first
    EXPECT_EQ(Weekday(Date{0}), 7);       // 30/12/1899 was a Saturday
    // Friday, the day before the zero date, checks that a negative day number still lands in 1..7.
    EXPECT_EQ(Weekday(Date{-1}), 6);
    EXPECT_EQ(vbErrorNumber([&] { Weekday(wednesday, 8); }), kInvalidProcedureCall);
}

TEST(DateAdd, MonthsClampTheDay) {
    struct Case {
        const char* interval;
        double number;
        Date from;
        Date expected;
    };
    // 30 November plus a quarter aims at 30 February 2016 and is cut to the 29th. "M" shows that
    // letter case is ignored, and the last row that the time survives a change of month. The "h"
    // and "n" rows cross midnight in both directions.
    const Case cases[] = {
        {"m", 1, DateSerial(2015, 1, 31), DateSerial(2015, 2, 28)},
        {"m", 1, DateSerial(2016, 1, 31), DateSerial(2016, 2, 29)},
        {"M", -1, DateSerial(2015, 3, 31), DateSerial(2015, 2, 28)},
        {"m", 11, DateSerial(2015, 4, 1), DateSerial(2016, 3, 1)},
        {"yyyy", 1, DateSerial(2016, 2, 29), DateSerial(2017, 2, 28)},
        {"q", 1, DateSerial(2015, 11, 30), DateSerial(2016, 2, 29)},
        {"d", -1, DateSerial(2015, 3, 1), DateSerial(2015, 2, 28)},
        {"ww", 2, DateSerial(2015, 4, 1), DateSerial(2015, 4, 15)},
        {"w", 3, DateSerial(2015, 4, 1), DateSerial(2015, 4, 4)},
        {"h", 25, DateSerial(2015, 4, 1), DateTime(2015, 4, 2, 1, 0, 0)},
        {"n", -1, DateSerial(2015, 4, 1), DateTime(2015, 3, 31, 23, 59, 0)},
        {"s", 90, DateTime(2015, 4, 1, 10, 0, 0), DateTime(2015, 4, 1, 10, 1, 30)},
        {"m", 1, DateTime(2015, 1, 31, 8, 30, 0), DateTime(2015, 2, 28, 8, 30, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateAdd(c.interval, c.number, c.from), c.expected)
            << c.interval << " " << c.number << " " << dateText(c.from);
    }
    EXPECT_EQ(vbErrorNumber([] { DateAdd("x", 1, Date{1}); }), kInvalidProcedureCall);
    // 9000 years after 1899 is past 9999, so the year check in addMonths raises the error.
    EXPECT_EQ(vbErrorNumber([] { DateAdd("yyyy", 9000, Date{1}); }), kInvalidProcedureCall);
}

TEST(DateDiff, CountsBoundaries) {
    struct Case {
        const char* interval;
        Date a;
        Date b;
        long long expected;
    };
    // Several rows cross a boundary in a short time: 23:00 to 01:00 is one day, and 31 December to
    // 1 January is one year. 1 April 2015 to 31 March 2016 crosses 11 month starts, one short of a
    // full year. The "y" row runs backwards over 29 February 2016 and gives -366. Sunday to the
    // Saturday after it stays within one week, so "ww" gives 0.
    const Case cases[] = {
        {"m", DateSerial(2015, 1, 31), DateSerial(2015, 2, 1), 1},
        {"m", DateSerial(2015, 4, 1), DateSerial(2016, 3, 31), 11},
        {"m", DateSerial(2016, 3, 31), DateSerial(2015, 4, 1), -11},
        {"yyyy", DateSerial(2015, 12, 31), DateSerial(2016, 1, 1), 1},
        {"q", DateSerial(2015, 3, 31), DateSerial(2015, 4, 1), 1},
        {"d", DateTime(2015, 4, 1, 23, 0, 0), DateTime(2015, 4, 2, 1, 0, 0), 1},
        {"d", DateSerial(2015, 4, 1), DateSerial(2016, 3, 31), 365},
        {"y", DateSerial(2016, 4, 1), DateSerial(2015, 4, 1), -366},
        {"ww", DateSerial(2015, 4, 4), DateSerial(2015, 4, 5), 1},  // Saturday to Sunday
        {"ww", DateSerial(2015, 4, 5), DateSerial(2015, 4, 11), 0},
        {"w", DateSerial(2015, 4, 4), DateSerial(2015, 4, 17), 1},
        {"h", DateTime(2015, 4, 1, 10, 59, 0), DateTime(2015, 4, 1, 11, 0, 0), 1},
        {"n", DateTime(2015, 4, 1, 10, 0, 59), DateTime(2015, 4, 1, 10, 1, 0), 1},
        {"s", DateSerial(2015, 4, 1), DateSerial(2015, 4, 2), 86400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.expected)
            << c.interval << " " << dateText(c.a) << " " << dateText(c.b);
    }
}

TEST(ParseDate, AcceptsTheSystemsForms) {
    struct Case {
        const char* text;
        Date expected;
    };
    // Numeric dates are read day first, so "01/04/2015" is 1 April. The years 30 and 29 mark the
    // two sides of the two-digit split, 1930 and 2029. A lone time must equal TimeSerial, which
    // means it lies on the zero date.
    const Case cases[] = {
        {"01/Apr/2015", DateSerial(2015, 4, 1)},
        {"01-Apr-2015", DateSerial(2015, 4, 1)},
        {"1 apr 2015", DateSerial(2015, 4, 1)},
        {"01 APRIL 2015", DateSerial(2015, 4, 1)},
        {"31/Mar/16", DateSerial(2016, 3, 31)},
        {"01/04/2015", DateSerial(2015, 4, 1)},
        {"1-4-2015", DateSerial(2015, 4, 1)},
        {"29/02/2016", DateSerial(2016, 2, 29)},
        {"2015-04-01", DateSerial(2015, 4, 1)},
        {"2015-04-01 13:45", DateTime(2015, 4, 1, 13, 45, 0)},
        {"2015-04-01T13:45:30", DateTime(2015, 4, 1, 13, 45, 30)},
        {"Apr 1, 2015", DateSerial(2015, 4, 1)},
        {"April 01, 2015", DateSerial(2015, 4, 1)},
        {"  01/Apr/2015  ", DateSerial(2015, 4, 1)},
        {"01/04/30", DateSerial(1930, 4, 1)},
        {"01/04/29", DateSerial(2029, 4, 1)},
        {"01/04/2015 08:05:09", DateTime(2015, 4, 1, 8, 5, 9)},
        {"12:30:00", TimeSerial(12, 30, 0)},
        {"31-Dec-9999", DateSerial(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        auto d = parseDate(c.text);
        // ASSERT stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(d.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*d, c.expected) << '"' << c.text << '"';
    }
}

TEST(ParseDate, RejectsEverythingElse) {
    // The texts fail at different stages. "31/02/2015" has a valid shape and is refused only by
    // makeDate, while "01/Apr-2015" mixes separators and "01//04/2015" has no digits where the
    // month should be. "42095" is a valid serial as a number, but its five digits are more than
    // the first field allows. "2015-04-01T" and "01/04/2015 10" begin a time and do not finish it.
    for (const char* text : {"",
                             "abc",
                             "31/02/2015",
                             "32-Jan-2015",
                             "29/02/2015",
                             "00/01/2015",
                             "01/13/2015",
                             "01/Apx/2015",
                             "01/Apr-2015",
                             "01/Apr/2015x",
                             "01/Apr/215",
                             "2015-13-01",
                             "2015/04/01",
                             "01/04/2015 25:00",
                             "01/04/2015 10:60",
                             "01/04/2015 10",
                             "Apr 2015",
                             "1e3",
                             "42095",
                             "01 04 2015",
                             "01/04/0099",
                             "-01/04/2015",
                             "01//04/2015",
                             "T12:00",
                             "2015-04-01T",
                             "12:30:00:00",
                             "01/Apr/2015 12",
                             "Apr 1 2015x"}) {
        EXPECT_FALSE(parseDate(text).has_value()) << '"' << text << '"';
    }
}

TEST(DateText, TextForms) {
    EXPECT_EQ(dateText(DateSerial(2015, 4, 1)), "01/04/2015");
    EXPECT_EQ(dateText(DateTime(2015, 4, 1, 8, 5, 9)), "01/04/2015 08:05:09");
    EXPECT_EQ(dateText(TimeSerial(13, 0, 0)), "13:00:00");
    // Day 0 prints its time even at midnight, so the text is never empty.
    EXPECT_EQ(dateText(Date{0}), "00:00:00");
    EXPECT_EQ(isoDateText(DateSerial(2015, 4, 1)), "2015-04-01");
    EXPECT_EQ(isoDateText(DateTime(2015, 4, 1, 8, 5, 9)), "2015-04-01 08:05:09");
    EXPECT_EQ(monthName(4, true), "Apr");
    EXPECT_EQ(monthName(9, false), "September");
    EXPECT_EQ(vbErrorNumber([] { monthName(13, true); }), kInvalidProcedureCall);
    EXPECT_EQ(daysInMonth(2016, 2), 29);
    // 2100 divides by 100 but not by 400, so February keeps 28 days.
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    EXPECT_EQ(daysInMonth(2015, 12), 31);
}

TEST(DateText, RoundTripsThroughFormatAndParse) {
    for (const char* format : {"dd/MMM/yyyy", "dd-MMM-yyyy", "dd/MM/yyyy", "Short Date"}) {
        // Steps of 97 days cover about 1130 dates for each format, spread over the months and over
        // leap and common years. All of them are whole days, so the serials can be compared
        // exactly.
        for (Date d = DateSerial(1900, 1, 1); d.serial <= DateSerial(2200, 12, 31).serial;
             d.serial += 97) {
            auto back = parseDate(Format(d, format));
            ASSERT_TRUE(back.has_value()) << format << " " << Format(d, format);
            EXPECT_EQ(*back, d) << format << " " << Format(d, format);
        }
    }
    EXPECT_EQ(Format(DateSerial(2015, 4, 1), "dd/MMM/yyyy"), "01/Apr/2015");
    EXPECT_EQ(Format(DateSerial(2015, 4, 1), "dd-MMM-yyyy"), "01-Apr-2015");
    // The first value lies before the zero date and the second has a time only. The last is close
    // to one second past midnight but is not the exact double for it.
    for (double serial : {-1.25, 0.5, 42095.75, 42095.000011574}) {
        Date d{serial};
        auto back = parseDate(dateText(d));
        ASSERT_TRUE(back.has_value()) << dateText(d);
        // Compares texts and not serials, since reading back yields the exact fraction for the
        // rounded second, which may differ from the serial that went in.
        EXPECT_EQ(dateText(*back), dateText(d));
        // The two forms differ most for 0.5, where dateText writes only "12:00:00" and isoDateText
        // writes "1899-12-30 12:00:00"; both must read back as the same date.
        EXPECT_EQ(parseDate(isoDateText(d)), back) << isoDateText(d);
    }
}

}  // namespace
}  // namespace tds::vb
