/*
 * Runs a small modal dialog that sends an employee list's monthly TDS into one payroll month. Both
 * transfer handlers first call confirmedMonth, where an empty result ends the transfer, and then
 * pass the month and the rows from the summaryRows callback to a transfer function on the Temp
 * database. The returned outcome decides the rest: a missing column is reported and the window
 * stays open, while success is reported and unloads it. Months, locks and the TDS head's formula
 * are read from the Company database.
 */
#include "projection_windows/frm_tds_transfer_to_month.h"

#include "core/context.h"
#include "platform/ui/form_layout.h"

namespace tds {

namespace {

void message(const std::string& text, int icon) {
    ui::MsgBox(text, ui::vbOKOnly + icon, context().ApplicationTitle);
}

}  // namespace

FrmTDSTransferToMonth::FrmTDSTransferToMonth() : Form("FrmTDSTransferToMonth") {
    Caption("Transfer TDS to Month");
    lblBand.BackColor(ui::vbWhite);
    lblChoose.Caption("Choose month to transfer Calculated Monthly TDS");
    lblChoose.FontBold(true);
    lblChoose.BackColor(ui::vbWhite);
    lblMonth.Caption("Month");
    CmbMonth.Style(ui::ComboBox::vbComboDropdownList);
    CmdTransferToTDSColumn.Caption("&Transfer to TDS Column");
    CmdTransferToTDSSetting.Caption("&Transfer to TDS Setting");
    CmdCancel.Caption("&Cancel");
    CmdCancel.actsDuringRun(true);
    // The bold line on a white band across the top; the month; the buttons.
    ui::FormLayout l(*this);
    // The button row sets the width, so the heading label is made just as wide as the buttons
    // beneath it.
    const double width =
        ui::buttonRowWidth({&CmdTransferToTDSColumn, &CmdTransferToTDSSetting, &CmdCancel});
    l.place(lblChoose, width, ui::layout::kLabelHeight).nextRow(ui::layout::kMargin);
    l.field(lblMonth, CmbMonth, ui::captionWidth(lblMonth.Caption()), 1500).nextRow();
    l.nextRow().buttons({&CmdTransferToTDSColumn, &CmdTransferToTDSSetting, &CmdCancel});
    l.fitForm();
    // The band is sized last because it needs the form width that fitForm settles and the label's
    // final position.
    lblBand.Move(0, 0, Width() - ui::layout::kWindowFrameWidth,
                 lblChoose.Top() + lblChoose.Height() + ui::layout::kMargin);

    onLoad = [this] { formLoad(); };
    CmdTransferToTDSColumn.onClick = [this] { transferToColumn(); };
    CmdTransferToTDSSetting.onClick = [this] { transferToSetting(); };
    CmdCancel.onClick = [this] { Unload(); };
}

// Clearing first keeps a repeated load from listing each month twice. No entry is selected here,
// so the list index stays below 0 until the user picks one, which is what confirmedMonth tests.
void FrmTDSTransferToMonth::formLoad() {
    CmbMonth.Clear();
    for (const std::string& month :
         transferMonths(*context().CompanyDatabase, context().AssessmentYear))
        CmbMonth.AddItem(month);
}

// Calling an unset std::function would throw, so a window opened without a callback transfers an
// empty list.
std::vector<SummaryTransferRow> FrmTDSTransferToMonth::rows() const {
    return summaryRows ? summaryRows() : std::vector<SummaryTransferRow>{};
}

// The lock is read after the question is answered, so a month that gets locked while the question
// is open is still refused.
std::string FrmTDSTransferToMonth::confirmedMonth(const std::string& question) {
    if (CmbMonth.ListIndex() < 0) {
        message("Please choose a month.", ui::vbInformation);
        if (CmbMonth.reachable()) CmbMonth.SetFocus();
        return "";
    }
    if (ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, context().ApplicationTitle) == ui::vbNo)
        return "";
    const std::string month = CmbMonth.Text();
    if (transferMonthLocked(*context().CompanyDatabase, month)) {
        message("This month is locked.", ui::vbCritical);
        return "";
    }
    return month;
}

void FrmTDSTransferToMonth::transferToColumn() {
    const std::string month = confirmedMonth(
        "Do you wish to transfer Calculated Monthly TDS to TDS Column for the selected month?");
    if (month.empty()) return;
    const std::string& tdsColumn = context().T30Column;
    // The rows are fetched only now, after the confirmation. Anything thrown here skips the
    // success message and Unload.
    switch (transferToTDSColumn(*context().TempDatabase, month, tdsColumn, rows())) {
        case TransferOutcome::NoSuchMonth:
            return;
        case TransferOutcome::NoSuchColumn:
            message("The TDS column " + tdsColumn + " does not exist in PayDetails" + month + ".",
                    ui::vbCritical);
            return;
        case TransferOutcome::Done:
            break;
    }
    message("TDS Transfer to TDS Column Successful.", ui::vbInformation);
    Unload();
}

void FrmTDSTransferToMonth::transferToSetting() {
    const std::string month = confirmedMonth(
        "Do you wish to transfer Calculated Monthly TDS to TDS Setting for the selected month?");
    if (month.empty()) return;
    const std::optional<std::string> formula = tdsHeadFormula(*context().CompanyDatabase);
    if (!formula) {
        message("TDS Setting does not exists.", ui::vbCritical);
        return;
    }
    // "FINAL=[GETANYOTHERSETTING12]" gives 12, which means column S12, while "FINAL=500" names no
    // setting and gives -1. Setting 0 passes this check.
    const int setting = settingNumberOfFormula(*formula);
    if (setting < 0) {
        message("TDS Setting not applicable.", ui::vbCritical);
        return;
    }
    switch (transferToTDSSetting(*context().TempDatabase, month, setting, rows())) {
        case TransferOutcome::NoSuchMonth:
            return;
        case TransferOutcome::NoSuchColumn:
            message("The TDS setting column " + settingColumn(setting) +
                        " does not exist in PayMaster" + month + ".",
                    ui::vbCritical);
            return;
        case TransferOutcome::Done:
            break;
    }
    message("TDS Transfer to TDS Setting Successful.", ui::vbInformation);
    Unload();
}

}  // namespace tds
