#include "declarations/declaration_values.h"

#include <cctype>

#include "core/context.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace tds {

namespace {

// Whether `text` is a number written with digit grouping: optional blanks and
// sign, one to three leading digits, then groups of two or three digits each
// after a comma (the last group three), an optional decimal part, blanks.
bool isGroupedNumber(std::string_view text, std::string& digits) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipBlanks();
    digits.clear();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
    std::size_t lead = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        digits += text[i++];
        ++lead;
    }
    if (lead == 0 || lead > 3) return false;
    int groups = 0;
    std::size_t lastGroup = 0;
    while (i < text.size() && text[i] == ',') {
        ++i;
        std::size_t n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits += text[i++];
            ++n;
        }
        if (n != 2 && n != 3) return false;
        lastGroup = n;
        ++groups;
    }
    if (groups == 0 || lastGroup != 3) return false;
    if (i < text.size() && text[i] == '.') {
        digits += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            digits += text[i++];
    }
    skipBlanks();
    return i == text.size();
}

}  // namespace

double TypedAmount(std::string_view text) {
    std::string digits;
    if (isGroupedNumber(text, digits)) return vb::Val(digits);
    return vb::Val(text);
}

std::string AmountText(double value) {
    return vb::NumberText(value);
}

int CalendarMonthOfRow(int row) {
    return row <= 8 ? row + 4 : row - 8;
}

int RowOfCalendarMonth(int month) {
    return month >= 4 ? month - 4 : month + 8;
}

std::string DeclarationTable() {
    return "tblDeclaration" + context().AssessmentYear;
}

vb::Date FirstDayOfFinancialYear() {
    const int y = vb::Variant(vb::Left(context().AssessmentYear, 4)).toInteger();
    return vb::DateSerial(y - 1, 4, 1);
}

}  // namespace tds
