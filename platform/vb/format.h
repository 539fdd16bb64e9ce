#pragma once
// VB Format for the date and number format strings the system uses.
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace tds::vb {

// Dates: d dd ddd dddd, m mm mmm mmmm (M is the same as m), yy yyyy (Y the
// same), h hh, n nn, s ss, AM/PM, literal characters and "quoted" or \escaped
// text; named "Short Date" (dd/MM/yyyy), "Long Date" (d MMMM yyyy), "General Date".
// Numbers: "0", "#", ".", "," grouping (groups of three), "%", literal text,
// up to three ";" sections; named "General Number", "Fixed", "Standard",
// "Percent". An empty format gives the text form (CStr).
// A text that is a date (parseDate) is formatted as a date by a date format, a
// numeric text as a number by a number format; other texts come back unchanged.
// Null and Empty give "".
std::string Format(const Variant& value, std::string_view format = {});

}  // namespace tds::vb
