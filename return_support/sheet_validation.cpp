// The three sheet validators of the return workbook: the deductor sheet cell
// by cell, and the challan and deductee rows read ten at a time. Each reads
// its cells where the workbook's column map places them, so a workbook as
// built is checked in the columns the build wrote.
#include <cmath>
#include <functional>
#include <optional>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "return_support/return_validation.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

std::string cellRef(int col, int row) {
    return grid::Spread::ColNumberToLetter(col) + std::to_string(row);
}

// The quarter of the period cell C9 of the deductor sheet: its ninth
// character when the text is longer than nine, the whole text otherwise.
std::string quarterDigit(SubTDSValidation& v) {
    // Selects the deductor sheet and leaves it selected, so a caller must select its own sheet
    // again after this call. The string index is zero-based, so position 8 is the ninth character,
    // and a text of exactly nine characters is still returned whole.
    v.grid().Sheet(ret::sheet::Deductor);
    std::string q = vb::UCase(NzTrim(vb::Variant(
        v.GetSpreadValue(cellRef(ret::deductor::ValueCol, ret::deductor::ReturnPeriod)))));
    if (q.size() > 9) q = q.substr(8, 1);
    return q;
}

// The number a cell's text begins with, 0 when it begins with none.
double numberOf(const std::string& text) {
    // A failed conversion becomes 0 here so that one bad cell cannot stop the walk. The checks
    // built on this therefore treat a blank cell, a cell of plain words and a typed 0 alike.
    try {
        return vb::Val(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// A sum taken to fifteen significant digits, as the amounts are compared.
double fifteenDigits(double x) {
    // The round trip through text drops binary residue: 0.1 + 0.2 is held as 0.30000000000000004,
    // comes back as 0.3, and then equals a cell reading 0.3. Without it the exact comparisons of
    // totals would report sums that agree on the sheet.
    return vb::Val(vb::NumberText(x));
}

// How far the walk looks ahead from a blank row r of the block starting at s
// before it ends: the challan rows eleven rows from r, the deductee rows to
// the first row of the next block.
int elevenRowsAhead(int r, int) {
    return r + 10;
}
// Takes the start of the block and ignores the row, the reverse of the function above; both keep
// the same signature so that walkRows can take either one.
int toTheNextBlock(int, int s) {
    return s + 10;
}

// Walks rows from 2 down, ten at a time, until a blank key column whose
// look-ahead (the rows from it to `lookAheadEnd`) is blank too.
template <class RowCheck>
void walkRows(SubTDSValidation& v, int lastCol, int keyCol, int (*lookAheadEnd)(int r, int s),
              RowCheck&& check, const std::function<void(int)>& label) {
    // The look-ahead reads through the grid itself, so the sheet to be walked must already be
    // selected when this is called.
    grid::Spread& g = v.grid();
    for (int s = 2; s <= 65536; s += 10) {
        // Blocks start at 2, 12, 22 and so on, so the last one starts at 65532 and is cut to five
        // rows here.
        const int e = std::min(s + 9, 65536);
        const auto block = v.GetSpreadBlock(cellRef(1, s) + ":" + cellRef(lastCol, e));
        for (int i = 0; i < static_cast<int>(block.size()); ++i) {
            const int r = s + i;
            // The label is set before the blank test, so it also moves on over rows that are then
            // skipped.
            label(r);
            ui::DoEvents();
            const auto& row = block[i];
            // The block's columns count from 0 while the sheet's count from 1, hence the minus one
            // here and in the row checks.
            if (NzTrim(vb::Variant(row[keyCol - 1])).empty()) {
                bool allBlank = true;
                // For a blank row 5 in the block starting at 2, the challan walk looks at rows 5
                // to 15 and the deductee walk at rows 5 to 12. A key in row 15 keeps the challan
                // walk going, while one in row 16 does not. The cells are read from the grid
                // because the range can run past the block in hand.
                for (int k = r; k <= std::min(lookAheadEnd(r, s), 65536) && allBlank; ++k)
                    allBlank = NzTrim(vb::Variant(g.GetText(keyCol, k))).empty();
                // Ends the whole walk, not just this block.
                if (allBlank) return;
                // A gap inside the data is passed over: a row with a blank key column gets no
                // checks, whatever its other cells hold.
                continue;
            }
            check(r, row);
        }
    }
}

}  // namespace

// Reads fixed rows of column C and adds an error for each rule that fails without stopping, so one
// pass reports them together. The status in row 26 is looked up first because its group decides,
// at the end, what rows 44 to 47 must hold.
void ValidateDeducterSheet(SubTDSValidation& v, int formType, ui::Label& caption,
                           ui::Label& rowLabel) {
    const std::string L = "Deducter";
    caption.Caption("Verifying Deducter Details");
    rowLabel.Caption("");
    v.grid().Sheet(ret::sheet::Deductor);
    auto text = [&](int row) { return NzTrim(vb::Variant(v.GetSpreadValue(cellRef(3, row)))); };
    auto err = [&](int row, const std::string& m) { v.AddValidationError(cellRef(3, row), L, m); };
    auto c = [](int row) { return cellRef(3, row); };

    const std::string status = vb::UCase(text(26));
    const ret::DeductorStatus* known = nullptr;
    for (const ret::DeductorStatus& s : ret::deductorStatuses())
        if (!known && status == vb::UCase(s.text)) known = &s;
    if (status.empty())
        err(26, "Deducter status can not left blank.");
    else if (!known)
        err(26, "Invalid Deducter Status.");

    v.ValidatePeriod(text(9), c(9), L);
    if (text(10).empty()) err(10, "Name of the Deducter Cannot be blank");
    if (text(11).empty()) err(11, "Branch/Division Name can not be left blank.");
    v.ValidateTAN(text(12), c(12), L);
    if (text(12).empty()) err(12, "TAN can not be left blank.");
    if (text(14).empty())
        err(14, "PAN can not be left blank.");
    else
        v.ValidatePAN(text(14), c(14), L, formType);
    if (text(16).empty()) err(16, "Address 1 can not be left blank");
    v.ValidateStateCode(text(21), c(21), L);
    if (text(21).empty()) err(21, "Deducter State can not be left blank");
    // A pincode passes only when it is filled in, numeric and exactly six characters long, so
    // 11000 fails on length.
    auto pinOk = [&](int row) {
        const std::string t = text(row);
        return !t.empty() && isNumericText(t) && t.size() == 6;
    };
    if (!pinOk(22)) err(22, "Deducter - Pincode can not be left blank");
    if (text(30).empty()) err(30, "Name of the Person Responsible cannot be blank");
    if (text(31).empty())
        err(31, "Designation of the Person Responsible cannot be blank");
    else if (text(31).size() > 20)
        err(31, "Length of Designation Cannot be more than 20 characters");
    if (text(32).empty()) err(32, "Responsible Person Address 1 can not be left blank");
    v.ValidateStateCode(text(37), c(37), L);
    if (text(37).empty()) err(37, "Responsible Person State can not be left blank");
    if (!pinOk(38)) err(38, "Person Responsible for Deduction - Pincode can not be left blank");
    // Row 62 is looked at only when row 61 reads exactly Yes, in that case, and it must then hold
    // exactly 15 characters. Another non-blank answer leaves row 62 unchecked.
    if (text(61).empty())
        err(61, "Please choose has regular statement for Form24Q filed for earlier period");
    else if (text(61) == "Yes" && text(62).size() != 15)
        err(62, "Please mention 15 digit Receipt No. of earlier statement filed for Form ");
    if (text(43).empty()) err(43, "Place can not be left blank");
    if (!IsValidPAN(text(51))) err(51, "PAN of Responsible Person structure not ok");
    const std::string mobile = text(50);
    if (!(isNumericText(mobile) && mobile.size() == 10)) err(50, "Mobile must be of 10 digit");
    // Blank passes, since the email is optional. Otherwise the text must hold both a dot and an at
    // sign, in any position.
    auto emailBad = [&](int row) {
        const std::string t = text(row);
        return !t.empty() && (t.find('.') == std::string::npos || t.find('@') == std::string::npos);
    };
    if (emailBad(23)) err(23, "Email Address not in proper format");
    if (emailBad(39)) err(39, "Email Address not in proper format");

    // Shared by the three government-side groups below. It asks for the name in row 47 only when
    // row 46 is exactly the text Others-99.
    auto otherMinistry = [&] {
        if (text(46) == "Others-99" && text(47).empty())
            err(47, "Ministry Other Name should be provided if Ministry Name is Other");
    };
    // An unknown status leaves this empty, which equals none of the groups. No branch below then
    // runs, and the status error is not followed by errors that depend on guessing a group.
    const auto group = known ? std::optional(known->group) : std::nullopt;
    // Central government must fill PAO code, DDO code and ministry; a statutory body only the
    // ministry; other government none of them. For non-government deductors the same three cells
    // must be blank.
    if (group == ret::DeductorGroup::CentralGovernment) {
        if (text(44).empty())
            err(44, "PAO code can not be blank if deducter type is Central Government");
        if (text(45).empty())
            err(45, "DDO code can not be blank if deducter type is Central Government");
        if (text(46).empty())
            err(46, "Ministry Name can not be blank if deducter type is Central Government");
        otherMinistry();
    } else if (group == ret::DeductorGroup::StatutoryBody) {
        if (text(46).empty())
            err(46, "Ministry Name can not be blank if deducter type is " + status);
        otherMinistry();
    } else if (group == ret::DeductorGroup::OtherGovernment) {
        otherMinistry();
    } else if (group == ret::DeductorGroup::NonGovernment) {
        if (!text(44).empty()) err(44, "PAO code should be blank if deducter type is " + status);
        if (!text(45).empty()) err(45, "DDO code should be blank if deducter type is " + status);
        if (!text(46).empty())
            err(46, "Ministry Name should be be blank if deducter type is " + status);
        if (mobile.size() < 10) err(50, "Mobile must be 10 Digit");
    }
}

void ValidateChallanSheet(SubTDSValidation& v, int formType, ui::Label& caption,
                          ui::Label& rowLabel) {
    using namespace ret::challan;
    const std::string L = "ChallanDetails";
    const Context& cx = context();
    caption.Caption("Challan Details: Verifying Excel Data");
    // Must come before the challan sheet is selected, because quarterDigit switches to the
    // deductor sheet.
    const std::string q = quarterDigit(v);
    const std::string fyStart = std::to_string(vb::Year(cx.FinancialYearStart));
    const std::string fyEnd = std::to_string(vb::Year(cx.FinancialYearEnd));
    // The first three quarters end in the year the financial year starts and the fourth in the
    // year it ends. For a year running from 2023 to 2024, quarter 3 gives 31/12/2023 and quarter 4
    // gives 31/03/2024. Any other quarter text gives an empty date.
    const std::string lastDay = q == "1"   ? "30/06/" + fyStart
                                : q == "2" ? "30/09/" + fyStart
                                : q == "3" ? "31/12/" + fyStart
                                : q == "4" ? "31/03/" + fyEnd
                                           : "";
    v.grid().Sheet(ret::sheet::Challans);
    auto label = [&](int r) {
        // Shows the data row, not the sheet row: the walk starts at sheet row 2, which appears as
        // 1.
        rowLabel.Caption("Row No. [" + L + ":" + std::to_string(r - 1) + "]");
    };
    walkRows(
        v, LastCol, Section, elevenRowsAhead,
        [&](int r, const std::vector<std::string>& row) {
            auto text = [&](int col) { return NzTrim(vb::Variant(row[col - 1])); };
            auto num = [&](int col) { return numberOf(text(col)); };
            auto at = [&](int col) { return cellRef(col, r); };
            if (num(Serial) == 0)
                v.AddValidationError(at(Serial), L, "Challan Sr No. not Present.");
            // The section is also the walk's key column, so it is never blank by the time it gets
            // here.
            v.ValidateSection(text(Section), at(Section), L, formType);
            const std::pair<int, const char*> parts[] = {{IncomeTax, "Income Tax"},
                                                         {Surcharge, "Surcharge"},
                                                         {Ecess, "Edu Cess"},
                                                         {Interest, "Interest"},
                                                         {Others, "Others"}};
            for (const auto& [col, name] : parts) {
                std::string amount = vb::NumberText(num(col));
                v.ValidateAmount(amount, at(col), L, formType, false);
                // The test is on the value, not the spelling: 100.00 passes, while 100.5 differs
                // from its whole part 100 and is reported.
                if (num(col) != std::trunc(num(col)))
                    v.AddValidationError(at(col), L,
                                         std::string("Challan - ") + name +
                                             " can not be in decimals. In this case it is " +
                                             vb::NumberText(num(col)));
            }
            std::string fee = vb::NumberText(num(Fee234E));
            v.ValidateAmount(fee, at(Fee234E), L, formType, false);
            const double gross = num(Gross);
            std::string grossText = vb::NumberText(gross);
            v.ValidateAmount(grossText, at(Gross), L, formType, false);
            // The challan's total holds the fee under section 234E as well.
            const double sum = fifteenDigits(num(IncomeTax) + num(Surcharge) + num(Ecess) +
                                             num(Interest) + num(Others) + num(Fee234E));
            // Only the sum is rounded, since the gross was read from a single cell. Income tax
            // 1000, cess 40 and fee 200 need a gross of 1240; a gross of 1040 is reported.
            if (sum != gross) {
                std::string m =
                    "Challan Gross Amount must be equal to the total of Challan Income Tax, "
                    "Surcharge, Edu. Cess, Interest & Others. In this case Challan Income Tax - " +
                    vb::NumberText(num(IncomeTax)) + ", Surcharge - " +
                    vb::NumberText(num(Surcharge)) + ", Edu. Cess - " + vb::NumberText(num(Ecess)) +
                    " , Interest - " + vb::NumberText(num(Interest)) + "  & Others - " +
                    vb::NumberText(num(Others));
                // The fee is named only when there is one, so that the figures listed in the
                // message account for the whole sum.
                if (num(Fee234E) != 0) m += ", Fee - " + vb::NumberText(num(Fee234E));
                v.AddValidationError(at(Gross), L, m);
            }
            if (gross != std::trunc(gross))
                v.AddValidationError(
                    at(Gross), L,
                    "Challan - Total Tax Amount can not be in decimals. In this case it is " +
                        vb::NumberText(gross));
            // Only the full word YES, in any case, marks a book entry. It switches off the BSR
            // code and challan number checks below, but not the date check.
            const bool bookEntry = vb::UCase(text(BookEntry)) == "YES";
            if (gross > 0 && !bookEntry) v.ValidateBSRCode(text(BsrCode), at(BsrCode), L, formType);
            if (gross <= 0 && !bookEntry && !text(BsrCode).empty())
                v.AddValidationError(
                    at(BsrCode), L,
                    "If Gross Amount of a challan is Zero, BSR Code must be blank.");
            if (gross != 0)
                v.ValidateDate(text(DepositDate), at(DepositDate), L, formType, false);
            else if (!cx.TdsMarchToFebSetting && text(DepositDate) != lastDay)
                v.AddValidationError(at(DepositDate), L,
                                     "If Gross Amount of a challan is Zero, date of deposit must "
                                     "be last date of the quarter.");
            if (gross != 0 && !bookEntry)
                v.ValidateChallanNo(text(ChallanNo), at(ChallanNo), L, formType);
            const std::string first = vb::UCase(vb::Left(text(BookEntry), 1));
            // Only the first letter counts, in either case, and a blank cell is accepted.
            if (!text(BookEntry).empty() && first != "Y" && first != "N")
                v.AddValidationError(at(BookEntry), L,
                                     "Invalid Entry : It should be Yes, No or Blank");
        },
        label);
}

void ValidateDeducteeSheet(SubTDSValidation& v, int formType, ui::Label& caption,
                           ui::Label& rowLabel) {
    using namespace ret::deductee;
    const std::string L = "Deductee";
    caption.Caption("Deductee Details: Verifying Excel Data");
    ui::DoEvents();
    // Read before the deductee sheet is selected, since this call changes the selected sheet. It
    // is needed only for the employee serial rule at the end of each row.
    const std::string q = quarterDigit(v);
    // A quarter that is not a number is not the fourth quarter.
    const bool fourthQuarter = isNumericText(q) && vb::Val(q) == 4;
    v.grid().Sheet(ret::sheet::Deductees);
    auto label = [&](int r) {
        rowLabel.Caption("Row No. [ " + L + " : " + std::to_string(r - 1) + " ]");
    };
    walkRows(
        v, LastCol, Section, toTheNextBlock,
        [&](int r, const std::vector<std::string>& row) {
            auto text = [&](int col) { return NzTrim(vb::Variant(row[col - 1])); };
            auto num = [&](int col) { return numberOf(text(col)); };
            auto at = [&](int col) { return cellRef(col, r); };
            // Passes on the number read from the cell, not its raw text, so a blank amount is
            // checked as 0.
            auto amount = [&](int col) {
                std::string a = vb::NumberText(num(col));
                v.ValidateAmount(a, at(col), L, formType, false);
            };
            if (num(ChallanSerial) == 0)
                v.AddValidationError(at(ChallanSerial), L, "Challan Sr. No. not Specified");
            v.ValidateSection(text(Section), at(Section), L, formType);
            // Going through a number normalises the code before it is checked, so a cell reading
            // 02 is checked as 2.
            v.ValidateDeducteeCode(vb::NumberText(num(Code)), at(Code), L, formType);
            v.ValidatePAN(text(Pan), at(Pan), L, formType);
            v.ValidateDeducteeName(text(Name), at(Name), L, formType);
            v.ValidateDate(text(PaymentDate), at(PaymentDate), L, formType, false);
            amount(AmountPaid);
            if (!text(GrossingUp).empty())
                v.AddValidationError(
                    at(GrossingUp), L,
                    "Invalid GrossingUp Indicator : It should be Blank for Form24, Form 26 & 27E "
                    "(TCS)");
            amount(IncomeTax);
            amount(Surcharge);
            amount(Ecess);
            amount(TotalTax);
            // The parts are summed and rounded as for the challans: 100 tax, 0 surcharge and 4
            // cess need a total of 104.
            if (fifteenDigits(num(IncomeTax) + num(Surcharge) + num(Ecess)) != num(TotalTax))
                v.AddValidationError(
                    at(TotalTax), L,
                    "Total TDS Must be equal to total of Income Tax, Surcharge and Edu. Cess");
            // The deduction date matters only when tax was deducted, so a row with a zero total
            // may leave it blank.
            if (num(TotalTax) > 0)
                v.ValidateDate(text(DeductionDate), at(DeductionDate), L, formType, true);
            // The raw cell is searched because the conversion to a number stops at the sign: 10%
            // would be read as 10 and go on to the rate check unnoticed.
            if (row[Rate - 1].find('%') != std::string::npos)
                v.AddValidationError(at(Rate), L, "Rate can not contain Percentage (%) sign");
            else
                v.ValidateRate(vb::NumberText(num(Rate)), at(Rate), L, formType);
            v.ValidateReasonCode(text(Reason), at(Reason), L);
            amount(Deposited);
            // Depositing less than was deducted passes; only an excess is reported.
            if (num(TotalTax) < num(Deposited))
                v.AddValidationError(at(Deposited), L,
                                     "TDS Deposited can not be greater than TDS Deducted.");
            // The link to an employee row is demanded only in the fourth quarter; in the others
            // this cell is not checked.
            if (fourthQuarter && num(EmployeeSerial) == 0)
                v.AddValidationError(at(EmployeeSerial), L,
                                     "Corresponding Employee Sr. No. must be entered in case of "
                                     "salary fourth quarter return.");
        },
        label);
}

// Runs the three checks in sheet order over one validator, with form type 1 throughout. Errors on
// one sheet do not keep the next from being checked. Each validator selects the sheet it needs,
// and the deductee sheet is the one left selected at the end.
void ValidateReturnSheets(grid::Spread& grid, ReturnErrorSink& sink, ui::Label& caption,
                          ui::Label& row) {
    SubTDSValidation v(grid, sink);
    ValidateDeducterSheet(v, 1, caption, row);
    ValidateChallanSheet(v, 1, caption, row);
    ui::DoEvents();
    ValidateDeducteeSheet(v, 1, caption, row);
}

}  // namespace tds
