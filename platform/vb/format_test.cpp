#include "platform/vb/format.h"

#include <gtest/gtest.h>

namespace tds::vb {
namespace {

struct FormatCase {
    Variant value;
    const char* format;
    const char* expected;
};

void expectAll(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.value, c.format), c.expected)
            << c.value.debugText() << " with \"" << c.format << '"';
    }
}

TEST(Format, Dates) {
    const Date d = DateTime(2015, 4, 1, 14, 5, 9);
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
    expectAll({
        {42095, "dd/MM/yyyy", "01/04/2015"},
        {"01-Apr-2015", "yyyymm", "201504"},
        {"2015-04-01", "dd/MMM/yyyy", "01/Apr/2015"},
        {"not a date", "dd/MM/yyyy", "not a date"},
        {"42095", "dd/MM/yyyy", "42095"},
    });
}

TEST(Format, Numbers) {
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

TEST(Format, NullAndEmptyGiveEmptyText) {
    EXPECT_EQ(Format(Variant(null), "0.00"), "");
    EXPECT_EQ(Format(Variant(), "dd/MM/yyyy"), "");
    EXPECT_EQ(Format(Variant("text")), "text");
    EXPECT_EQ(Format(Variant(true)), "True");
}

}  // namespace
}  // namespace tds::vb
