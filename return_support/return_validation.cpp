/*
 * Tests the texts of return cells field by field and records what fails against the cell it came
 * from. A check that can fail runs its tests in a fixed order and leaves at the first one broken,
 * so that order decides which message appears. Faults go through AddValidationError, which turns
 * the cell reference into column and row, marks the cell through the sink and raises the shared
 * error flag. Cell reads and marks both work on the grid's current sheet, so the sheet has to be
 * selected before either is used.
 */
#include "return_support/return_validation.h"

#include <cctype>
#include <cstdio>

#include "core/context.h"
#include "platform/os/clock.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds {

namespace {

struct CellRef {
    int col = 0;
    int row = 0;
};

// "C26" -> column 3, row 26; the second character decides whether the column
// has one letter or two.
CellRef splitCell(const std::string& ref) {
    // The length is tested first because the second character is read next.
    if (ref.size() < 2) throw vb::VbError(5, "Invalid procedure call or argument");
    // "C26" has a digit in second place, so one letter is cut off; "AB12" has a B there, so two
    // are. A third letter, as in "ABC1", lands among the digits and is refused below.
    const bool oneLetter = vb::IsDigit(ref[1]);
    const std::string letters = ref.substr(0, oneLetter ? 1 : 2);
    const std::string digits = ref.substr(oneLetter ? 1 : 2);
    // Refuses a reference such as "12", whose first digit was taken for the column. The cast is
    // needed because isalpha is undefined for negative char values.
    for (char c : letters)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            throw vb::VbError(5, "Invalid procedure call or argument");
    // Six digits make at most 999999, so std::stoi cannot overflow; "AB" leaves no digits and
    // stops here.
    if (digits.empty() || digits.size() > 6)
        throw vb::VbError(5, "Invalid procedure call or argument");
    for (char c : digits)
        if (!vb::IsDigit(c)) throw vb::VbError(5, "Invalid procedure call or argument");
    return {grid::Spread::ColLetterToNumber(vb::UCase(letters)), std::stoi(digits)};
}

// Looks for the space character alone; a tab is not found.
bool hasBlank(const std::string& s) {
    return s.find(' ') != std::string::npos;
}

// A "dd/MM/yyyy" text (day first, "/" or "-" between the parts) as a date.
std::optional<vb::Date> readDayFirst(const std::string& s) {
    // The fixed length has to hold before the loops index as far as s[9].
    if (s.size() != 10) return std::nullopt;
    for (int i : {2, 5})
        if (s[i] != '/' && s[i] != '-') return std::nullopt;
    // std::stoi throws on letters and would accept a sign as in "+1", so each position is proved a
    // digit first.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!vb::IsDigit(s[i])) return std::nullopt;
    const int d = std::stoi(s.substr(0, 2)), m = std::stoi(s.substr(3, 2)),
              y = std::stoi(s.substr(6, 4));
    // The month is proved before daysInMonth is asked about it. 31/02/2016 is refused because that
    // February has 29 days, where VB's own DateSerial would carry it into March.
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > vb::daysInMonth(y, m)) return std::nullopt;
    return vb::DateSerial(y, m, d);
}

}  // namespace

// The default is trimmed too, so both branches return text in the same form.
std::string NzTrim(const vb::Variant& value, const std::string& defaultValue) {
    if (value.isNull() || value.isEmpty()) return vb::Trim(defaultValue);
    return vb::Trim(value.toString());
}

std::string errorSheetKey(int sheet) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Qelvar%03d", sheet);
    return buf;
}

// Zero padding keeps the joined numbers apart: column 1, row 12 and column 11, row 2 would
// otherwise both end in "112". Sheet 2, column 3, row 26 gives "Qelvar0020000300026".
std::string errorCellKey(int sheet, int col, int row) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05d%05d", col, row);
    return errorSheetKey(sheet) + buf;
}

bool isNumericText(const std::string& value) {
    const std::string t = vb::Trim(value);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (vb::IsDigit(t[i])) {
            digit = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone "+" or "." gets through the loop, so at least one digit must have been seen.
    return digit;
}

// A malformed reference throws in splitCell before the cell is marked or the flag set. The flag is
// raised here and not lowered, so a later check that passes leaves an earlier fault standing.
void SubTDSValidation::AddValidationError(const std::string& cell, const std::string&,
                                          const std::string& message) {
    const CellRef ref = splitCell(cell);
    const int sheet = grid_.Sheet();
    sink_.markError(sheet, ref.col, ref.row, errorCellKey(sheet, ref.col, ref.row), message);
    context().ReturnErrorsFound = true;
}

std::string SubTDSValidation::GetSpreadValue(const std::string& cell) {
    const CellRef ref = splitCell(cell);
    return grid_.GetText(ref.col, ref.row);
}

std::vector<std::vector<std::string>> SubTDSValidation::GetSpreadBlock(
    const std::string& reference) {
    const auto colon = reference.find(':');
    if (colon == std::string::npos) return {{GetSpreadValue(reference)}};
    const CellRef a = splitCell(reference.substr(0, colon));
    const CellRef b = splitCell(reference.substr(colon + 1));
    std::vector<std::vector<std::string>> out;
    // Both ends belong to the block: "A2:N11" gives rows 2 to 11 and columns 1 to 14. An end row
    // above the start row gives an empty result.
    for (int r = a.row; r <= b.row; ++r) {
        std::vector<std::string> line;
        for (int c = a.col; c <= b.col; ++c) line.push_back(grid_.GetText(c, r));
        out.push_back(std::move(line));
    }
    return out;
}

void SubTDSValidation::ValidateDate(const std::string& value, const std::string& cell,
                                    const std::string& sheetLabel, int, bool withinYear) {
    const Context& cx = context();
    // "01.04.2015" has the right length, so without this test it would get only the general format
    // message.
    if (value.find('.') != std::string::npos)
        return AddValidationError(cell, sheetLabel, "Invalid Date : Dots not allowed");
    if (value.find('\\') != std::string::npos)
        return AddValidationError(cell, sheetLabel, "Invalid Date : '\\' not allowed");
    // A blank date ends here as well, its length being 0. The sample year comes from the context:
    // "2015-2016" gives 01/04/2015.
    if (value.size() != 10)
        return AddValidationError(
            cell, sheetLabel,
            "Invalid Date : Date Format Should be like 01/04/" + vb::Left(cx.FinancialYearText, 4) +
                ". If Date not present because of Nil Challan, it must be last date of the "
                "quarter.");
    const auto date = readDayFirst(value);
    if (!date) return AddValidationError(cell, sheetLabel, "Invalid Date : Invalid Format");
    // Both ends of the year are accepted, and today's date is not consulted in this branch.
    if (withinYear) {
        if (*date < vb::DateOnly(cx.FinancialYearStart) ||
            *date > vb::DateOnly(cx.FinancialYearEnd))
            AddValidationError(cell, sheetLabel, "Invalid Date : Not in a Financial Year");
        return;
    }
    // Today itself passes. The year's end is no limit here: with the year ending 31/03/2016 and
    // today 15/06/2016, 01/06/2016 is accepted.
    if (*date > os::today())
        return AddValidationError(cell, sheetLabel, "Invalid Date : Date greater than todays date");
    if (*date < vb::DateOnly(cx.FinancialYearStart))
        AddValidationError(cell, sheetLabel,
                           "Invalid Date : Date less than Financial Year Date - i.e.," +
                               vb::Format(vb::Variant(cx.FinancialYearStart), "dd/MM/yyyy"));
}

void SubTDSValidation::ValidateSection(const std::string& value, const std::string& cell,
                                       const std::string& sheetLabel, int formType) {
    // Form types other than 1 may carry any section.
    if (formType == 1 && vb::UCase(value) != "192")
        AddValidationError(cell, sheetLabel, "Invalid Section : Should be 192");
}

void SubTDSValidation::ValidateChallanNo(const std::string& value, const std::string& cell,
                                         const std::string& sheetLabel, int) {
    if (value.empty())
        AddValidationError(cell, sheetLabel,
                           "Invalid Challan No : Challan No. cannot be left blank");
}

void SubTDSValidation::ValidateAmount(std::string& value, const std::string& cell,
                                      const std::string& sheetLabel, int, bool allowNegative) {
    if (value.empty()) {
        value = "0";
        return;
    }
    if (!isNumericText(value))
        return AddValidationError(cell, sheetLabel, "Invalid Amount : Please rectify the Amount");
    // Val runs only on text already proved numeric, since VB's Val would read "12a" as 12.
    if (!allowNegative && vb::Val(value) < 0)
        AddValidationError(cell, sheetLabel, "Invalid Amount : Amount in Negative");
}

void SubTDSValidation::ValidateBSRCode(const std::string& value, const std::string& cell,
                                       const std::string& sheetLabel, int) {
    if (value.empty())
        return AddValidationError(cell, sheetLabel, "Invalid BSR Code : It cannot be left Blank");
    // Must precede the length tests: "051 308" is seven characters long and would pass them.
    if (hasBlank(vb::Trim(value)))
        return AddValidationError(cell, sheetLabel, "Invalid BSR Code : No spaces allowed");
    // Six characters is what remains of a code such as 0510308 once its leading zero is lost,
    // hence a message of its own.
    if (value.size() == 6)
        return AddValidationError(
            cell, sheetLabel,
            "Invalid BSR Code : Must be Seven Digits. If BSR code starts with Zero, Please put "
            "single quote (') before putting the BSR code in Excel Sheet.");
    if (value.size() != 7)
        AddValidationError(cell, sheetLabel, "Invalid BSR Code : Must be Seven Digits.");
}

void SubTDSValidation::ValidateDeducteeCode(const std::string&, const std::string&,
                                            const std::string&, int) {
    // Every deductee code is accepted in a salary return.
}

void SubTDSValidation::ValidatePAN(const std::string& value, const std::string& cell,
                                   const std::string& sheetLabel, int) {
    if (value.empty()) return;
    // Searches the untrimmed text, so a leading or trailing space is a fault too.
    if (hasBlank(value))
        return AddValidationError(cell, sheetLabel, "Invalid PAN : No spaces allowed");
    if (value.size() != 10) AddValidationError(cell, sheetLabel, "Invalid PAN : Must be 10 Digits");
}

void SubTDSValidation::ValidateDeducteeName(const std::string& value, const std::string& cell,
                                            const std::string& sheetLabel, int) {
    if (value.empty())
        AddValidationError(cell, sheetLabel, "Invalid Deductee Name : It cannot be left blank");
}

void SubTDSValidation::ValidateRate(const std::string&, const std::string&, const std::string&,
                                    int) {
    // Every rate is accepted in a salary return.
}

void SubTDSValidation::ValidateReasonCode(const std::string& value, const std::string& cell,
                                          const std::string& sheetLabel) {
    if (value.empty() || value == "A" || value == "B" || value == "C" || value == "Y") return;
    AddValidationError(cell, sheetLabel, "Invalid Value : Should be A or B Or C or Y");
}

void SubTDSValidation::ValidateTAN(const std::string& value, const std::string& cell,
                                   const std::string& sheetLabel) {
    if (value.empty()) return;
    // The three characters are judged together: "123ABCDEFG" fails, while "12ABCDEFGH" gives "12A"
    // and passes.
    if (isNumericText(vb::Left(value, 3)))
        return AddValidationError(cell, sheetLabel,
                                  "Invalid TAN : First three character cannot be numeric");
    if (hasBlank(vb::Trim(value)))
        return AddValidationError(cell, sheetLabel, "Invalid TAN : No spaces allowed");
    if (value.size() != 10) AddValidationError(cell, sheetLabel, "Invalid TAN : Must be 10 Digits");
}

void SubTDSValidation::ValidatePeriod(const std::string& value, const std::string& cell,
                                      const std::string& sheetLabel) {
    // The whole label has to match, letter case aside; a blank period is a fault.
    for (const char* label : {"Quarter 1 (April-June)", "Quarter 2 (July-September)",
                              "Quarter 3 (October-December)", "Quarter 4 (January-March)"})
        if (vb::EqualsIgnoreCase(value, label)) return;
    AddValidationError(cell, sheetLabel, "Invalid Period : Please select a period from the list");
}

void SubTDSValidation::ValidateStateCode(const std::string& value, const std::string& cell,
                                         const std::string& sheetLabel) {
    const std::string t = vb::Trim(value);
    if (t.empty()) return;
    // The code is read from the front of a list entry: "36 - TELANGANA" gives "36", and "9 -
    // DELHI" gives "9 ", which isNumericText accepts because it trims. "00" is numeric but falls
    // outside 1 to 36 and is refused.
    const std::string two = vb::Left(t, 2);
    if (isNumericText(two)) {
        const double code = vb::Val(two);
        if (code == 99 || (code > 0 && code <= 36)) return;
    }
    AddValidationError(cell, sheetLabel, "Invalid State Code : Choose from the List");
}

}  // namespace tds
