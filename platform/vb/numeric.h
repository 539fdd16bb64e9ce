#pragma once
// Reading numbers out of texts, and the text form of numbers. The decimal
// separator is always the point, whatever the machine's settings.
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace tds::vb {

// VB Val: blanks, tabs and line feeds are skipped wherever they stand; then an
// optional sign, digits with at most one decimal point and an optional exponent
// (E or D, optional sign, digits) are read up to the first character that cannot
// continue the number; "&H" and "&O" introduce a hexadecimal or octal whole
// number. A text that does not start with a number reads 0. A reading beyond
// the range of a double raises error 6 (overflow), as VB does.
double Val(std::string_view text);

// The plain text form of a number (CStr/Str without the leading blank): at most
// 15 significant digits, "." as separator, no grouping, no trailing zeros;
// very large or small magnitudes in VB's "1E+16" / "1E-05" form.
std::string NumberText(double value);

// The numeric reading of a value through its text form (VB Val of the value):
// Empty reads 0; every other value is turned into its text form (CStr) and that
// text read with Val. So a Double reads at 15 significant digits, a Boolean
// ("True", "False") reads 0 and a date ("01/04/2015") its day of the month.
// Null has no text form: error 94. An infinite or undefined Double overflows
// (error 6), as Val of a number too large does.
double NumericReading(const Variant& value);

// CDbl of a text, strict: surrounding blanks allowed, sign, digits with ","
// grouping, one ".", exponent, "&H"/"&O"; anything else raises error 13.
double ParseNumberStrict(std::string_view text);
bool TryParseNumberStrict(std::string_view text, double& out);

}  // namespace tds::vb
