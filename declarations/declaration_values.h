#pragma once
// Values every declaration window shares: how the April-to-March rows of a
// window map onto calendar months, and the year's declaration table. (A typed
// amount is read with readTypedAmount, core/typed_amount.h, and written back
// with vb::NumberText.)
#include <string>
#include <string_view>

#include "platform/vb/date.h"

namespace tds {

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
