/*
 * Normalises and tests PAN texts, joins an employee's name and puts the workbook's PANs and TAN in
 * capitals. The text functions work on copies and keep no state, while PansAndTanInCapitals()
 * changes the grid and leaves the last sheet it visited selected. The format test and the
 * placeholder test are separate: "PANAPPLIED" has ten characters but fails checkpan() for want of
 * digits.
 */
#include "return_workbook/pan_rules.h"

#include "core/value_helpers.h"
#include "platform/grid/spread.h"
#include "platform/vb/strings.h"
#include "return_workbook/return_columns.h"

namespace tds {

namespace {

bool isLetter(char c) {
    // Capitals A to Z only, so callers upper-case the text first.
    return c >= 'A' && c <= 'Z';
}
}  // namespace

std::string HandlePAN(const std::string& passedpan) {
    // Blanks go first so that "Applied For" becomes "APPLIEDFOR" and is found below. The longer
    // word is tried first, since removing "APPLIED" from it would leave "FOR".
    std::string pan = vb::Replace(vb::UCase(passedpan), " ", "");
    if (pan.find("APPLIEDFOR") != std::string::npos) return vb::Replace(pan, "APPLIEDFOR", "");
    return vb::Replace(pan, "APPLIED", "");
}

bool checkpan(const std::string& passedpan) {
    const std::string pan = vb::UCase(passedpan);
    // "ABCPD1234 " has ten characters but nine once trimmed, and fails. The length test also keeps
    // the indexes below in range.
    if (pan.size() != 10 || vb::Trim(pan).size() != 10) return false;
    for (int i : {0, 1, 2})
        if (!isLetter(pan[i])) return false;
    // Indexes count from 0: in "abcpd1234e" these are 1, 2, 3 and 4, the fourth letter is P, and
    // the text passes.
    for (int i : {5, 6, 7, 8})
        if (!vb::IsDigit(pan[i])) return false;
    if (std::string("PHCJFATBLG").find(pan[3]) == std::string::npos) return false;
    return isLetter(pan[4]) && isLetter(pan[9]);
}

bool CheckWhetherValidPAN(const std::string& passedpan) {
    const std::string pan = vb::Trim(passedpan);
    return !(pan.empty() || pan == "PANNOTAVBL" || pan == "PANAPPLIED" || pan == "PANINVALID");
}

std::string GetEmployeeFullName(db::Recordset& employee) {
    // Trim takes the blank left by a missing first or last name.
    std::string name = vb::Trim(NZText(employee["Fname"]) + " " + NZText(employee["Mname"]) + " " +
                                NZText(employee["Lname"]));
    return vb::Replace(name, "  ", " ");
}

void PansAndTanInCapitals(grid::Spread& workbook) {
    // Acts on the sheet currently selected, so each block below calls Sheet() first.
    auto inCapitals = [&](int col, int row) {
        const std::string text = workbook.GetText(col, row);
        const std::string capitals = vb::UCase(text);
        if (capitals != text) workbook.SetText(col, row, capitals);
    };
    const int sheets = workbook.SheetCount();
    if (sheets >= ret::sheet::Deductor) {
        workbook.Sheet(ret::sheet::Deductor);
        inCapitals(ret::deductor::ValueCol, ret::deductor::Tan);
        inCapitals(ret::deductor::ValueCol, ret::deductor::Pan);
        inCapitals(ret::deductor::ValueCol, ret::deductor::ResponsiblePan);
    }
    if (sheets >= ret::sheet::Deductees) {
        workbook.Sheet(ret::sheet::Deductees);
        for (int r = 2; r <= workbook.MaxRows(); ++r) inCapitals(ret::deductee::Pan, r);
    }
    if (sheets >= ret::sheet::Salaries) {
        workbook.Sheet(ret::sheet::Salaries);
        for (int r = ret::salary::HeaderRows + 1; r <= workbook.MaxRows(); ++r)
            inCapitals(ret::salary::Pan, r);
    }
}

}  // namespace tds
