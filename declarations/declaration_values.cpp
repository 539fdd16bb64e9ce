/*
 * Converts between April-first rows and calendar months, and derives the table name and the year's
 * first day from the context's assessment year.
 */
#include "declarations/declaration_values.h"

#include "core/context.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace tds {

int CalendarMonthOfRow(int row) {
    // Row 8 is December (8 + 4 = 12), row 9 January (9 - 8 = 1).
    return row <= 8 ? row + 4 : row - 8;
}

int RowOfCalendarMonth(int month) {
    return month >= 4 ? month - 4 : month + 8;
}

std::string DeclarationTable() {
    return "tblDeclaration" + context().AssessmentYear;
}

vb::Date FirstDayOfFinancialYear() {
    // "20162017" gives 2016, hence 1 April 2015.
    const int y = vb::Variant(vb::Left(context().AssessmentYear, 4)).toInteger();
    return vb::DateSerial(y - 1, 4, 1);
}

}  // namespace tds
