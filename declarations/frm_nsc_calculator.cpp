/*
 * Works out the interest on up to twenty certificate purchases of one employee and hands the total
 * back to the declaration entry. Stored purchases are loaded into the rows; changing an amount or
 * leaving a date box reworks the interest of all rows, and a changed interest box reworks the
 * total. Saving replaces the stored purchases and then fills declaredBox. The caller sets
 * prpEmpid, and declaredBox if it wants the total, before showing the window.
 */
#include "declarations/frm_nsc_calculator.h"

#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/declaration_values.h"
#include "declarations/nsc_interest.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

frmNSCFrmInterestCalculator::frmNSCFrmInterestCalculator() : Form("frmNSCFrmInterestCalculator") {
    Caption("Calculator of NSC VIII");
    LblWindowCaption.Caption("Calculator of  National saving Certificate (VIII issue) :");
    lblDateHeading.Caption("Date of Purchase / Financial Year for eg 2001-2002");
    lblAmountHeading.Caption("Purchase Amount");
    lblInterestHeading.Caption("Interest Due");
    LblAmount.Caption("Total Interest");
    cmdOk.Caption("Save");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    layOut();

    onLoad = [this] { formLoad(); };
    TxtAmount.connect(&ui::TextBox::onChange, [this](int) { CalculateNSCInterest(); });
    // Dates are handled on leaving the box, not on each keystroke, because the calculation
    // rewrites a typed year and would disturb half-typed text.
    txtDateofPurchase.connect(&ui::TextBox::onLostFocus, [this](int) { CalculateNSCInterest(); });
    // The total has no other trigger: the calculation writes the interest boxes, and their change
    // event adds them up.
    txtIntrestDue.connect(&ui::TextBox::onChange, [this](int) { CalculateNSCTotal(); });
    cmdOk.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { Unload(); };
}

void frmNSCFrmInterestCalculator::formLoad() {
    table_ = nscDataTable(context().AssessmentYear);
    try {
        db::Recordset rs =
            openNscPurchases(*context().TdsDatabase, context().AssessmentYear, prpEmpid);
        for (int n = 0; !rs.Eof(); ++n, rs.MoveNext()) {
            // A stored purchase beyond the twentieth raises an error that the catch below shows;
            // the rows already filled stay, while the tab order and the final calculation are
            // skipped.
            if (n >= kRows) throw vb::VbError(vb::kSubscriptOutOfRange, "Subscript out of range");
            txtDateofPurchase[n].Text(NZ(rs["dt"], "").toString());
            // A Null amount gives an empty box, not a 0.
            const vb::Variant amount = NZ(rs["Investment"], "");
            TxtAmount[n].Text(amount.isString() ? amount.toString()
                                                : vb::NumberText(amount.toDouble()));
        }
    } catch (const vb::VbError& e) {
        ui::MsgBox(e.description());
        return;
    }
    SetNSCTabOrder();
    CalculateNSCInterest();
}

// The purchases, one to a row under the column headings, the total under the
// interest column and the buttons below. The interest of a row is worked out
// from its date and amount, so Tab runs from date to amount, row by row, and
// passes the interest boxes by (a click still reaches them).
void frmNSCFrmInterestCalculator::layOut() {
    ui::FormLayout l(*this);
    l.place(LblWindowCaption, ui::captionWidth(LblWindowCaption.Caption())).nextRow();
    const double dateWidth = 2700, amountWidth = 1500, interestWidth = 1500;
    l.columns({dateWidth, amountWidth, interestWidth});
    l.headings({&lblDateHeading, &lblAmountHeading, &lblInterestHeading});
    for (int i = 0; i < kRows; ++i) {
        // The purchase amounts and the interest read as amounts.
        TxtAmount[i].Alignment(ui::vbRightJustify);
        txtIntrestDue[i].Alignment(ui::vbRightJustify);
        txtIntrestDue[i].TabStop(false);
        // Never shown: the box carries the completed years from the calculation to save.
        txtCompletedYrs[i].Visible(false);
        l.unseen(txtCompletedYrs[i]);
        l.cells({&txtDateofPurchase[i], &TxtAmount[i], &txtIntrestDue[i]});
    }
    // The left edge of the third column: the two widths before it, 2700 + 1500, and two gaps. The
    // label ends one gap short of it.
    const double interestLeft = l.left() + dateWidth + amountWidth + 2 * ui::layout::kGap;
    const double totalWidth = ui::captionWidth(LblAmount.Caption());
    l.at(interestLeft - totalWidth - ui::layout::kGap, l.y());
    TxtTotalAmount.Alignment(ui::vbRightJustify);
    l.field(LblAmount, TxtTotalAmount, totalWidth, interestWidth).nextRow();
    l.nextRow().buttonsEndingAt({&cmdOk, &cmdCancel}, l.right());
    l.fitForm();
}

void frmNSCFrmInterestCalculator::SetNSCTabOrder() {
    for (int i = 0; i < kRows; ++i) {
        // Date and amount get neighbouring numbers: 0 and 1 in the first row, 2 and 3 in the
        // second.
        ui::setTabIndex(*this, txtDateofPurchase[i], 2 * i);
        ui::setTabIndex(*this, TxtAmount[i], 2 * i + 1);
    }
}

// Recalculates all rows, so an interest figure typed by hand lasts only until an amount changes or
// a date box is left.
void frmNSCFrmInterestCalculator::CalculateNSCInterest() {
    for (int i = 0; i < kRows; ++i) {
        // Set first so that a row without a usable date, which skips the rest of the loop, counts
        // as 0 in the total.
        txtIntrestDue[i].Text("0");
        const double amount = readTypedAmount(TxtAmount[i].Text());
        const std::string text = txtDateofPurchase[i].Text();
        int completed = 0;
        double interest = 0;
        if (vb::parseDate(text)) {
            interest = GetNSCInterest(text, amount, completed);
        } else {
            // Text that is no date is read as a financial year starting on 1 April: "2001-2002"
            // has its dash at position 5, so the year is "2001" and the start "01/04/2001".
            // Without a dash the whole text is taken as the year.
            const long dash = vb::InStr(text, "-");
            const std::string year = dash > 1 ? vb::Left(text, dash - 1) : text;
            const std::string start = "01/04/" + year;
            const auto date = vb::parseDate(start);
            if (!date) {
                txtCompletedYrs[i].Text("0");
                continue;
            }
            interest = GetNSCInterest(start, amount, completed);
            // Writes the year back as a pair, so a lone 2001 read this way becomes 2001-2002.
            const int y = vb::Year(*date);
            txtDateofPurchase[i].Text(std::to_string(y) + "-" + std::to_string(y + 1));
        }
        txtIntrestDue[i].Text(vb::NumberText(interest));
        txtCompletedYrs[i].Text(std::to_string(completed));
    }
}

void frmNSCFrmInterestCalculator::CalculateNSCTotal() {
    double total = 0;
    for (int i = 0; i < kRows; ++i) total += readTypedAmount(txtIntrestDue[i].Text());
    TxtTotalAmount.Text(vb::NumberText(total));
}

void frmNSCFrmInterestCalculator::save() {
    // The employee's purchases are replaced as a whole, in window order, so
    // that row n stored is row n shown the next time.
    std::vector<NscPurchase> rows;
    // All twenty rows go in, blank ones included, which keeps the positions.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({txtDateofPurchase[i].Text(), readTypedAmount(TxtAmount[i].Text()),
                        readTypedAmount(txtIntrestDue[i].Text()),
                        readTypedAmount(txtCompletedYrs[i].Text())});
    replaceNscPurchases(*context().TdsDatabase, context().AssessmentYear, prpEmpid, rows);
    // Reached only when the purchases were stored; an exception above leaves the declared box as
    // it was and the window open.
    if (declaredBox) declaredBox->Text(TxtTotalAmount.Text());
    Unload();
}

}  // namespace tds
