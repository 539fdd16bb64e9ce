/*
 * Edits twelve monthly amounts held in amounts_ and indexed by calendar month, while the rows on
 * screen run from April to March. The caller sets ArrAmt before showing the window, and loading
 * writes the amounts into the boxes. Ok reads the boxes back and sets prpSaveMode; Cancel leaves
 * the amounts as they were. After the window closes, the caller checks prpSaveMode and then reads
 * ArrAmt.
 */
#include "declarations/frm_declaration_monthly_input.h"

#include <algorithm>

#include "core/typed_amount.h"
#include "declarations/declaration_values.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds {

frmDeclarationMonthlyInput::frmDeclarationMonthlyInput() : Form("frmDeclarationMonthlyInput") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdCancel,
                        "The monthly amounts were not saved. Close the window and lose what "
                        "was typed?");
    Caption("Monthly Details");
    lblCaption[0].Visible(false);
    txtAmt[0].Visible(false);
    txtAmt[0].TabStop(false);
    cmdOk.Caption("Ok");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    // One row a month, April at the top: the month's name and its amount beside it.
    ui::FormLayout layout(*this);
    layout.unseen(lblCaption[0]).unseen(txtAmt[0]);
    const double names = ui::captionWidth("September");
    // The boxes take what the title bar needs beyond the names.
    const double boxes = std::max(
        1500.0, ui::titleWidth(Caption()) - 2 * ui::layout::kMargin - names - ui::layout::kGap);
    // Rows and months are numbered differently: row 0 is month 4 and row 11 is month 3. Controls
    // are indexed by month, so only their placement follows the row.
    for (int row = 0; row < 12; ++row) {
        const int m = CalendarMonthOfRow(row);
        txtAmt[m].Alignment(ui::vbRightJustify);
        layout.field(lblCaption[m], txtAmt[m], names, boxes).nextRow();
    }
    layout.nextRow().buttonsEndingAt({&cmdOk, &cmdCancel}, layout.right());
    layout.fitForm();

    onLoad = [this] {
        for (int m = 1; m <= 12; ++m) {
            lblCaption[m].Caption(vb::monthName(m, false));
            txtAmt[m].Text(vb::NumberText(amounts_[static_cast<std::size_t>(m)]));
        }
    };
    txtAmt.connect(&ui::TextBox::onKeyDown, [this](int index, int& keyCode, int) {
        if (keyCode == ui::vbKeyReturn) copyToLaterMonths(index);
    });
    cmdOk.onClick = [this] {
        for (int m = 1; m <= 12; ++m)
            amounts_[static_cast<std::size_t>(m)] = readTypedAmount(txtAmt[m].Text());
        prpSaveMode = true;
        Unload();
    };
    cmdCancel.onClick = [this] {
        prpSaveMode = false;
        Unload();
    };
}

void frmDeclarationMonthlyInput::copyToLaterMonths(int month) {
    // Element 0 of the array is a hidden box and not a month, so it has no row to copy from.
    if (month < 1 || month > 12) return;
    const std::string text = txtAmt[month].Text();
    // January is row 9, so its text goes to rows 10 and 11, February and March. March is row 11
    // and the loop does not run.
    for (int row = RowOfCalendarMonth(month) + 1; row < 12; ++row)
        txtAmt[CalendarMonthOfRow(row)].Text(text);
}

}  // namespace tds
