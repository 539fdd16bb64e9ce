/*
 * Checks Format from value and pattern to exact output text, with tables of cases that expectAll
 * runs one by one. The Variant's type matters as much as the pattern, because a text, a number and
 * a date with the same digits can give different results. Only the date beyond the calendar is
 * checked through an error number.
 */
#include "platform/vb/format.h"

#include <gtest/gtest.h>

#include "testing/vb_error_number.h"

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

// The literal in the braces picks the Variant's type, so 42095, "42095" and Date{42095} are three
// different cases.
struct FormatCase {
    Variant value;
    const char* format;
    const char* expected;
};

// EXPECT_EQ lets the loop go on after a mismatch. All rows share one source line, so the message
// has to carry the value and the format to tell which row failed.
void expectAll(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.value, c.format), c.expected)
            << c.value.debugText() << " with \"" << c.format << '"';
    }
}

TEST(Format, Dates) {
    // The five fields after the year all differ and four have one digit, so a swapped field or a
    // lost leading zero changes the text.
    const Date d = DateTime(2015, 4, 1, 14, 5, 9);
    // "mm" is the month in "yyyymm" (04) but the minute after "hh:" (05). "y" is the day of the
    // year, 31 + 28 + 31 + 1 = 91, and "w" counts from Sunday as 1, so Wednesday is 4.
    expectAll({
        {d, "yyyymm", "201504"},
        {d, "YYYYMM", "201504"},
        {d, "mmmm", "April"},
        {d, "mmm", "Apr"},
        {d, "MMM", "Apr"},
        {d, "Mmm", "Apr"},
        {d, "dd/MM/yyyy", "01/04/2015"},
        {d, "dd/MMM/yyyy", "01/Apr/2015"},
        {d, "dd-MMM-yyyy", "01-Apr-2015"},
        {d, "d/m/yy", "1/4/15"},
        {d, "dddd, d mmmm yyyy", "Wednesday, 1 April 2015"},
        {d, "ddd", "Wed"},
        {d, "hh:mm:ss", "14:05:09"},
        {d, "hh:nn", "14:05"},
        {d, "h:nn AM/PM", "2:05 PM"},
        {d, "h:nn am/pm", "2:05 pm"},
        {d, "q", "2"},
        {d, "y", "91"},
        {d, "w", "4"},
        {d, "ww", "14"},
        {d, "\"Month \"mm", "Month 04"},
        {d, "\\d\\d dd", "dd 01"},
        {d, "Short Date", "01/04/2015"},
        {d, "Long Date", "1 April 2015"},
        {d, "Medium Date", "01-Apr-15"},
        {d, "General Date", "01/04/2015 14:05:09"},
        {d, "Short Time", "14:05"},
        {Date{42095}, "", "01/04/2015"},
        {DateTime(2015, 4, 1, 0, 30, 0), "hh:mm AM/PM", "12:30 AM"},
    });
}

TEST(Format, NumbersAndTextsAsDates) {
    // The number 42095 is read as a day count, but the text "42095" is no date and comes back
    // unchanged, although it is numeric.
    expectAll({
        {42095, "dd/MM/yyyy", "01/04/2015"},
        {"01-Apr-2015", "yyyymm", "201504"},
        {"2015-04-01", "dd/MMM/yyyy", "01/Apr/2015"},
        {"not a date", "dd/MM/yyyy", "not a date"},
        {"42095", "dd/MM/yyyy", "42095"},
    });
}

TEST(Format, Numbers) {
    // The comma that ends "#,##0," divides by a thousand: 1234567 becomes 1234.567 and then 1,235.
    // A value that rounds to zero loses its minus sign, as -0.001 does.
    expectAll({
        {1234.5, "0.00", "1234.50"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234567.891, "#,##0.00", "-1,234,567.89"},
        {1234.5, "0", "1235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {7, "00", "07"},
        {123, "00", "123"},
        {1234.5, "###0", "1235"},
        {0, "###0", "0"},
        {0, "#", ""},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        {0.5, "0.0#", "0.5"},
        {0.567, "0.0#", "0.57"},
        {1234.5, "Fixed", "1234.50"},
        {1234.5, "Standard", "1,234.50"},
        {0.256, "Percent", "25.60%"},
        {0.256, "0%", "26%"},
        {1234.5, "General Number", "1234.5"},
        {-0.001, "0.00", "0.00"},
        {-5, "0;(0)", "(5)"},
        {0, "0.00;(0.00);\"nil\"", "nil"},
        {5, "0.00;(0.00);\"nil\"", "5.00"},
        {12, "\"Rs. \"0.00", "Rs. 12.00"},
        {12, "0.00\" only\"", "12.00 only"},
        {1234567, "#,##0,", "1,235"},
        {100, "0000", "0100"},
        {1e20, "0", "100000000000000000000"},
        {Currency{123456}, "0.00", "12.35"},
        {true, "0", "-1"},
        {1, "Yes/No", "Yes"},
        {0, "True/False", "False"},
        {"1,500.5", "#,##0.00", "1,500.50"},
        {"12abc", "0.00", "12abc"},
        {1500, "", "1500"},
        {0.1 + 0.2, "", "0.3"},
    });
}

TEST(Format, NamedNumberFormats) {
    // Currency{1234567890123456} counts ten-thousandths and stands for 123456789012.3456. Read at
    // 15 digits it would show .3460 under "0.0000".
    expectAll({
        {1234.5, "Currency", "Rs. 1,234.50"},
        {-1234567.891, "Currency", "Rs. -1,234,567.89"},
        {0.004, "Currency", "Rs. 0.00"},
        {"1234.5", "currency", "Rs. 1,234.50"},
        {-0.5, "Fixed", "-0.50"},
        {1234567.891, "Standard", "1,234,567.89"},
        {-0.256, "Percent", "-25.60%"},
        {12345.67, "Scientific", "1.23E+04"},
        {0.000123, "Scientific", "1.23E-04"},
        {-12345.67, "Scientific", "-1.23E+04"},
        {0, "Scientific", "0.00E+00"},
        {12345.67, "General Number", "12345.67"},
        {-1, "Yes/No", "Yes"},
        {0, "On/Off", "Off"},
        {true, "True/False", "True"},
        {false, "Yes/No", "No"},
        // A Currency keeps its four decimals beyond 15 significant digits.
        {Currency{1234567890123456}, "General Number", "123456789012.3456"},
        {Currency{1234567890123456}, "0.0000", "123456789012.3456"},
        {Currency{1234567890123456}, "Standard", "123,456,789,012.35"},
        {Currency{1234567890123456}, "", "123456789012.3456"},
    });
}

TEST(Format, NamedDateFormats) {
    const Date d = DateTime(2015, 4, 1, 14, 5, 9);
    // General Date leaves out the part that is zero: 42095 has no time and shows the day alone,
    // 0.5 has no day and shows noon alone.
    expectAll({
        {d, "Long Time", "14:05:09"},
        {d, "Medium Time", "02:05 PM"},
        {d, "short time", "14:05"},
        {Date{42095}, "General Date", "01/04/2015"},
        {Date{0.5}, "General Date", "12:00:00"},
        {"01-Apr-2015", "Long Date", "1 April 2015"},
    });
    // As a day count 1e10 lies millions of years ahead, so an error is due, not an unchanged text.
    EXPECT_EQ(vbErrorNumber([] { Format(Variant(1e10), "Short Date"); }), kOverflow);
}

// E+ E- e+ e- followed by digit placeholders: the scientific form. The
// placeholders after the sign give the least digits of the exponent; E+ always
// signs the exponent, E- only when it is negative.
TEST(Format, ScientificPatterns) {
    // The whole-digit placeholders set the exponent: 1234 is 1.23E+03 with one and 12.34E+02 with
    // two. Rounding can move it too: 9.999 becomes 10.00, written 1.00E+01.
    expectAll({
        {1234, "0.00E+00", "1.23E+03"},
        {1234, "0.00E-00", "1.23E03"},
        {0.00123, "0.00E-00", "1.23E-03"},
        {0.00123, "0.00e+00", "1.23e-03"},
        {1234, "00.00E+00", "12.34E+02"},
        {9.999, "0.00E+00", "1.00E+01"},
        {-1234, "0.0E+0", "-1.2E+3"},
        {1234, "#.##E+##", "1.23E+3"},
        {1e100, "0.00E+000", "1.00E+100"},
        {1234, "0.00E+00\" units\"", "1.23E+03 units"},
        {"1234", "0.0E+00", "1.2E+03"},
    });
}

TEST(Format, SectionsForNegativeZeroAndNull) {
    const char* f = "#,##0.00;(#,##0.00);\"Zero\";\"NA\"";
    // Sections go by position, so the empty second and third in "0.00;;;\\-" still count. With
    // only three sections Null gives an empty text, not the zero section.
    expectAll({
        {1234567.891, f, "1,234,567.89"},
        {-1234567.891, f, "(1,234,567.89)"},
        {0, f, "Zero"},
        {null, f, "NA"},
        {null, "0.00;;;\\-", "-"},
        {null, "0.00;(0.00);0", ""},
        {null, "0.00", ""},
        {null, "Currency", ""},
        {null, "dd/mm/yyyy", ""},
    });
}

TEST(Format, EmptyGivesEmptyText) {
    // Empty must not be taken as zero, which would print a date here and "0.00" below.
    EXPECT_EQ(Format(Variant(), "dd/MM/yyyy"), "");
    EXPECT_EQ(Format(Variant(), "0.00"), "");
    EXPECT_EQ(Format(Variant("text")), "text");
    EXPECT_EQ(Format(Variant(true)), "True");
}

}  // namespace
}  // namespace tds::vb
