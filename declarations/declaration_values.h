#pragma once
// Values every declaration window shares: how a typed amount is read, how the
// April-to-March rows of a window map onto calendar months, and the year's
// declaration table.
#include <string>
#include <string_view>

#include "platform/vb/date.h"

namespace tds {

// The amount a person typed into a box or a grid cell, read as the projection
// windows read theirs: digits grouped with commas ("1,500", "1,50,000") are the
// whole number; otherwise the leading number as VB reads it ("12.5x" is 12.5,
// "1 500" is 1500, "" and "abc" are 0).
double TypedAmount(std::string_view text);

// The plain text form of an amount written back into a box: no grouping, no
// fixed decimals ("120000", "10.5", "0").
std::string AmountText(double value);

// Window rows list the financial year from April (row 0) to March (row 11);
// stored columns are numbered by calendar month (1 January ... 12 December).
int CalendarMonthOfRow(int row);
int RowOfCalendarMonth(int month);

// "tblDeclaration" followed by the assessment year of the context.
std::string DeclarationTable();

// 1 April of the financial year of the context's assessment year (the first
// four digits less one).
vb::Date FirstDayOfFinancialYear();

}  // namespace tds
