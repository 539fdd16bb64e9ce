/*
 * Shows the challans of one assessment year in a list and starts an action on the current one. A
 * single record set, opened on load, feeds the list and also tells the handlers which challan is
 * current, so the user's choice of row decides what Modify, Delete and Print work on. Those three
 * first check that there is a current row. New, Modify and Delete query the record set again
 * afterwards and then bring the list up to date.
 */
#include "challans/frm_challans.h"

#include "challans/challan_print.h"
#include "challans/challan_records.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_online_payment.h"
#include "core/context.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The register's field list: field names; column widths; column captions.
constexpr const char* kFieldList =
    "DepositID,Dateofpayment,depositDate,DrawnOnBankId,PaidInBankId,IncomeTax,Surcharge,ECess,"
    "InterestAmount,OtherTax,GrossAmount,CustomId,UnAdjustedAmount;300,1200,1200,800,800,800,800,"
    "800,800,800,1000,1000,800;ID,Date of Payment,Deposit Date,Drawn On,Paid "
    "In,IncomeTax,Surcharge,ECess,Interest,Other Tax,Gross Amount,Challan Sr. No.,Unadjusted";

}  // namespace

frmChallans::frmChallans() : Form("frmChallans") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdClose);
    Caption("Challans");
    lblversion.Alignment(ui::vbRightJustify);
    CmdNew.Caption("&New");
    CmdModify.Caption("&Modify");
    CmdDelete.Caption("&Delete");
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    cmdPrint.Caption("Print");
    cmdOnlinePayment.Caption("Online Payment");
    // The challans above a row of buttons, Close at the right; the version
    // under the list's right end.
    ui::FormLayout l(*this);
    // Close and the version label are placed from this width too, so they follow the list's right
    // edge when the columns change.
    const double width = ui::fieldListWidth(kFieldList);
    EmpList1.HeadLines(2);
    l.place(EmpList1, width, 5400).nextRow();
    l.buttons({&CmdNew, &CmdModify, &CmdDelete, &cmdPrint, &cmdOnlinePayment});
    l.buttonsEndingAt({&CmdClose}, ui::layout::kMargin + width).nextRow();
    lblversion.FontSize(6.75);
    // The label starts 2500 left of the list's right edge and is 2500 wide, so it ends exactly at
    // that edge.
    l.toX(ui::layout::kMargin + width - 2500).place(lblversion, 2500, 210);
    l.fitForm();
    // No control box: only Close ends the register.
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    onLoad = [this] { formLoad(); };
    CmdNew.onClick = [this] { newClick(); };
    CmdModify.onClick = [this] { modifyClick(); };
    CmdDelete.onClick = [this] { deleteClick(); };
    CmdClose.onClick = [this] { Unload(); };
    cmdPrint.onClick = [this] { printClick(); };
    cmdOnlinePayment.onClick = [] { ShowOnlinePaymentProcedure(); };
}

void frmChallans::formLoad() {
    // The field list has to come first, because the loop below looks the columns up by field name.
    EmpList1.FieldList(kFieldList);
    // The amounts read as amounts: right-aligned.
    for (const char* amount : {"IncomeTax", "Surcharge", "ECess", "InterestAmount", "OtherTax",
                               "GrossAmount", "UnAdjustedAmount"})
        EmpList1.column(amount).alignment = ui::vbRightJustify;
    // The list is given the address of this member, so the record set must live as long as the
    // window does.
    register_ = openChallanRegister(*context().TdsDatabase, context().AssessmentYear);
    EmpList1.Recordset(&register_);
    EmpList1.headingFontName = EmpList1.cellFontName = "Arial";
    EmpList1.headingFontSize = EmpList1.cellFontSize = 7;
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
}

bool frmChallans::hasSelection() {
    // IsOpen is tested first, so Eof and Bof are asked only of an open record set.
    if (register_.IsOpen() && !register_.Eof() && !register_.Bof()) return true;
    ui::MsgBox("Please select a challan.", ui::vbInformation, context().ApplicationTitle);
    return false;
}

void frmChallans::refresh() {
    register_.Requery();
    EmpList1.FieldListUpdate();
}

void frmChallans::newClick() {
    {
        frmChallanAddEdit entry;
        entry.prpADM = "A";
        entry.prpDepositID = 0;
        entry.ShowModal();
    }
    // This runs after a cancelled entry as well. The first row is current afterwards, whichever
    // one was current before.
    refresh();
}

void frmChallans::modifyClick() {
    if (!hasSelection()) return;
    // The id is copied now because the Requery below loses the current row.
    const std::int32_t id = register_["DepositId"].toLong();
    {
        frmChallanAddEdit entry;
        entry.prpADM = "M";
        entry.prpDepositID = id;
        entry.ShowModal();
    }
    register_.Requery();
    // Goes back to the challan just edited, for id 2 with the criterion "Depositid=2". An empty
    // register is not searched.
    if (register_.RecordCount() > 0) register_.FindFirst("Depositid=" + std::to_string(id));
    EmpList1.FieldListUpdate();
}

void frmChallans::deleteClick() {
    if (!hasSelection()) return;
    if (ui::MsgBox("Do you wish to delete the selected challan?", ui::vbYesNo + ui::vbQuestion,
                   context().ApplicationTitle) != ui::vbYes)
        return;
    const std::int32_t id = register_["DepositId"].toLong();
    try {
        DeleteChallan(*context().TdsDatabase, context().AssessmentYear, id);
    } catch (const vb::VbError& e) {
        ui::MsgBox(
            "The challan could not be deleted; nothing of it was changed.\n" + e.description(),
            ui::vbCritical, context().ApplicationTitle);
    }
    // The list is read again after a failed delete too, so it shows what the database now holds.
    refresh();
}

void frmChallans::printClick() {
    if (!hasSelection()) return;
    // Print gets the id alone and no refresh follows, so the register stays on the same challan.
    PrintChallan(register_["DepositId"].toLong());
}

}  // namespace tds
