#pragma once
// VB Format for the date and number format strings the system uses.
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace tds::vb {

// Dates: d dd ddd dddd, m mm mmm mmmm (M is the same as m), yy yyyy (Y the
// same), h hh, n nn, s ss, AM/PM, literal characters and "quoted" or \escaped
// text; named "General Date", "Long Date" (d mmmm yyyy), "Medium Date"
// (dd-mmm-yy), "Short Date" (dd/mm/yyyy), "Long Time" (hh:nn:ss), "Medium Time"
// (hh:nn AM/PM), "Short Time" (hh:nn). A date beyond the calendar: error 6.
// Numbers: "0", "#", ".", "," grouping (groups of three), "%", E+ E- e+ e-
// followed by digit placeholders for the scientific form ("0.00E+00": 1.23E+03),
// literal text, up to four ";" sections (positive; negative; zero; Null).
// Named: "General Number", "Currency" (Rs. 1,234.50 / Rs. -1,234.50), "Fixed"
// (0.00), "Standard" (#,##0.00), "Percent" (0.00%), "Scientific" (0.00E+00),
// "Yes/No", "True/False", "On/Off". Rounding is half away from zero on the
// number's decimal reading (a Double at 15 significant digits, a Currency to
// its four decimals). An empty format gives the text form (CStr).
// A text that is a date (parseDate) is formatted as a date by a date format, a
// numeric text as a number by a number format; other texts come back unchanged.
// Empty gives ""; Null gives the fourth section of a number format, else "".
std::string Format(const Variant& value, std::string_view format = {});

}  // namespace tds::vb
