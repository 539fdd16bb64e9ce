// How the declaration windows read typed amounts and map window rows onto
// calendar months.
#include "declarations/declaration_values.h"
#include "core/typed_amount.h"
#include "platform/vb/numeric.h"

#include <gtest/gtest.h>

namespace tds {
namespace {

TEST(TypedAmount, GroupedDigitsAreTheWholeNumberAndOtherTextsKeepTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1,500", 1500},
        {"1,50,000", 150000},
        {"12,34,567.50", 1234567.5},
        {"1,500,000", 1500000},
        {" -2,500 ", -2500},
        {"+1,000", 1000},
        {"1500", 1500},
        {"12.5x", 12.5},
        {"1 500", 1500},
        {"", 0},
        {"abc", 0},
        {"1,500x", 1},  // not a grouped number: read as VB reads it
        {"500,", 500},
        {",500", 0},
        {"1e3", 1000},
        {"-7", -7},
    };
    for (const auto& c : cases) EXPECT_EQ(readTypedAmount(c.text), c.value) << c.text;
}

TEST(MonthMap, WindowRowsRunAprilToMarch) {
    const int months[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(CalendarMonthOfRow(row), months[row]) << row;
        EXPECT_EQ(RowOfCalendarMonth(months[row]), row) << row;
    }
}

TEST(AmountText, PlainDecimalWithoutGrouping) {
    EXPECT_EQ(vb::NumberText(120000), "120000");
    EXPECT_EQ(vb::NumberText(10.5), "10.5");
    EXPECT_EQ(vb::NumberText(0), "0");
}

}  // namespace
}  // namespace tds
