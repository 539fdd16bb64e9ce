/*
 * Lists one employee's TDS refunds and lets the user add, change or delete them. The list form
 * holds the open recordset and works on its current row; for adding and changing it hands a mode,
 * the employee and a record id to a modal entry form, then queries the list again. The entry form
 * fills its boxes on load and, on Save, checks the amount against what was deducted and deposited
 * for that month and pay code before it writes. The caller must set the employee before either
 * form loads.
 */
#include "challans/frm_tds_refunds.h"

#include <cmath>

#include "challans/refund_records.h"
#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "selection/pay_codes.h"

namespace tds {
namespace {

// The refund list's field list: field names; column widths; column captions.
constexpr const char* kRefundFieldList =
    "TRA_PID,EMPID,MonthNo,Amount,Remarks;1000,1000,1500,1500,1500;ID,EmpId,MonthNo,Amount,"
    "Remarks";

}  // namespace

// The assessment year starts one year after the payroll year it covers, so April to December fall
// in the year before its first four digits and January to March in that year itself. For
// "2024-25", month 4 gives "202304" and month 1 gives "202401".
std::string refundPayrollMonth(const std::string& assessmentYear, int monthNo) {
    const int y = static_cast<int>(vb::Val(vb::Left(assessmentYear, 4)));
    const int year = monthNo >= 4 ? y - 1 : y;
    return std::to_string(year * 100 + monthNo);
}

// ------------------------------------------------------------------ list

frmTdsAdjustmentList::frmTdsAdjustmentList() : Form("frmTdsAdjustmentList") {
    Caption("TDS Refunds");
    CmdNew.Caption("&New");
    CmdModify.Caption("&Modify");
    CmdDelete.Caption("&Delete");
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    // The refunds, the four buttons under them from left to right.
    ui::FormLayout l(*this);
    l.place(EmpList1, ui::fieldListWidth(kRefundFieldList), 3000).nextRow();
    l.buttons({&CmdNew, &CmdModify, &CmdDelete, &CmdClose});
    l.fitForm();
    onLoad = [this] {
        EmpList1.FieldList(kRefundFieldList);
        EmpList1.column("Amount").alignment = ui::vbRightJustify;
        reload();
    };
    CmdNew.onClick = [this] { openEntry("A", ""); };
    CmdModify.onClick = [this] {
        // With an empty list there is no current row to read the id from, so the click does
        // nothing.
        if (!hasCurrent()) return;
        const vb::Variant id = refunds_["TRA_PID"];
        openEntry("M", id.isNull() ? std::string() : vb::NumberText(id.toDouble()));
    };
    CmdDelete.onClick = [this] {
        if (!hasCurrent()) return;
        // The id is taken before the question is asked, so the deletion applies to the row that
        // was current at the click.
        const vb::Variant id = refunds_["TRA_PID"];
        if (ui::MsgBox("Do you want to delete this record ", ui::vbYesNo) != ui::vbYes) return;
        deleteRefund(id);
        reload();
    };
    CmdClose.onClick = [this] { Unload(); };
}

// Runs on load and after every change. The list is given the address of the member recordset, so
// that member has to live as long as the list shows it.
void frmTdsAdjustmentList::reload() {
    refunds_ = openRefundsOf(prpEmpid);
    EmpList1.Recordset(&refunds_);
}

bool frmTdsAdjustmentList::hasCurrent() {
    return refunds_.IsOpen() && !refunds_.Eof() && !refunds_.Bof();
}

// Mode "A" adds and comes with an empty code; "M" changes the refund whose id is in code. The
// properties must be set before ShowModal, because the entry form's load handler reads them. The
// inner block destroys the entry form before the list is read again, which happens after Cancel
// too.
void frmTdsAdjustmentList::openEntry(const std::string& mode, const std::string& code) {
    {
        frmTdsAdjustmentDetail entry;
        entry.prpADM = mode;
        entry.prpEmpid = prpEmpid;
        entry.prpFortheCode = code;
        entry.ShowModal();
    }
    reload();
}

// ------------------------------------------------------------------ entry

frmTdsAdjustmentDetail::frmTdsAdjustmentDetail() : Form("frmTdsAdjustmentDetail") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel,
                        "The refund was not saved. Close the window and lose what was typed?");
    Caption("TDS Refund Add/Edit");
    lblEmployeeCaption.Caption("Employee");
    lblEmployee.FontBold(true);
    lblMonth.Caption("Month");
    cmbMonth.Style(ui::ComboBox::vbComboDropdownList);
    lblAdjustments.Caption("Adjustment");
    txtAdjustments.Alignment(ui::vbRightJustify);
    lblHint.Caption("(Enter - for Negative Amount)");
    lblPaymentType.Caption("Payment Type");
    cmbPaymentType.Style(ui::ComboBox::vbComboDropdownList);
    lblRemarks.Caption("Remarks");
    txtRemarks.MaxLength(255);
    CmdSave.Caption("Save");
    CmdCancel.Caption("Cancel");
    CmdCancel.actsDuringRun(true);
    // Label beside box, the hint beside the amount, the buttons below.
    ui::FormLayout l(*this);
    const double labels = ui::labelColumnWidth(
        {&lblEmployeeCaption, &lblMonth, &lblAdjustments, &lblPaymentType, &lblRemarks});
    const double boxes = 3600;
    l.field(lblEmployeeCaption, lblEmployee, labels, boxes, ui::layout::kLabelHeight).nextRow();
    l.field(lblMonth, cmbMonth, labels, ui::dropDownWidth({"September"})).nextRow();
    l.field(lblAdjustments, txtAdjustments, labels, 1500)
        .place(lblHint, ui::captionWidth(lblHint.Caption()))
        .nextRow();
    l.field(lblPaymentType, cmbPaymentType, labels, boxes).nextRow();
    l.field(lblRemarks, txtRemarks, labels, boxes).nextRow();
    l.nextRow().buttonsEndingAt({&CmdSave, &CmdCancel}, l.right());
    l.fitForm();
    // No control box: it closes only through its buttons.
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    onLoad = [this] { formLoad(); };
    txtAdjustments.onLostFocus = [this] { makeItMinus(); };
    CmdSave.onClick = [this] { saveClick(); };
    CmdCancel.onClick = [this] { Unload(); };
}

void frmTdsAdjustmentDetail::formLoad() {
    vb::Collection payTypes = GetPaymentTypeCollection();
    // payKeys_ runs parallel to the payment type box: entry i holds the key of item i. Both are
    // cleared together, and an item of another type is skipped in both, so the positions stay
    // aligned.
    payKeys_.clear();
    cmbPaymentType.Clear();
    for (const auto& item : payTypes) {
        auto value = std::dynamic_pointer_cast<ClsColValue>(item.item.toObject());
        if (!value) continue;
        payKeys_.push_back(value->Key());
        cmbPaymentType.AddItem(value->value());
    }
    lblEmployee.Caption(prpEmpid);
    cmbMonth.Clear();
    for (int m = 1; m <= 12; ++m) cmbMonth.AddItem(vb::monthName(m, false));
    cmbMonth.ListIndex(0);
    // This must come after both boxes are filled, since it selects by position in them. A new
    // refund keeps January and no payment type, so Save insists on a choice.
    if (prpADM != "A") LoadTDSAdjustment();
}

void frmTdsAdjustmentDetail::LoadTDSAdjustment() {
    const std::optional<RefundRecord> refund = readRefund(vb::Val(prpFortheCode));
    if (!refund) return;
    txtRemarks.Text(refund->remarks);
    txtAdjustments.Text(vb::NumberText(refund->amount));
    const int month = refund->monthNo;
    // A stored month outside 1 to 12 leaves the box unselected, and Save then asks for one.
    cmbMonth.ListIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    // The keys in payKeys_ carry this prefix before the code, so a stored "ab" is looked up as
    // "QELVARKEYAB", ignoring case. If nothing matches, the box stays unselected.
    const std::string key = "QELVARKEY" + vb::UCase(refund->paymentCode);
    cmbPaymentType.ListIndex(-1);
    for (std::size_t i = 0; i < payKeys_.size(); ++i) {
        if (vb::UCase(payKeys_[i]) == key) {
            cmbPaymentType.ListIndex(static_cast<int>(i));
            break;
        }
    }
}

// Refunds are kept as negative amounts: a typed 500 becomes -500, while zero and negative entries
// stay as they are. Running it twice changes nothing.
void frmTdsAdjustmentDetail::makeItMinus() {
    const double value = readTypedAmount(txtAdjustments.Text());
    if (value > 0) txtAdjustments.Text(vb::NumberText(-value));
}

std::string frmTdsAdjustmentDetail::chosenPayCode() const {
    const int i = cmbPaymentType.ListIndex();
    if (i < 0 || i >= static_cast<int>(payKeys_.size())) return {};
    // The prefix is nine characters long and Mid counts from 1, so the code begins at position 10.
    return vb::Mid(payKeys_[static_cast<std::size_t>(i)], 10);
}

void frmTdsAdjustmentDetail::saveClick() {
    // Repeated here so that the stored sign does not depend on the amount box having lost focus
    // first.
    makeItMinus();
    const std::string& title = context().ApplicationTitle;
    if (cmbMonth.ListIndex() < 0) {
        ui::MsgBox("Month Cannot be left blank");
        ui::focusOnRefused(cmbMonth);
        return;
    }
    if (cmbPaymentType.ListIndex() < 0) {
        ui::MsgBox("Payment Type Cannot be left blank");
        ui::focusOnRefused(cmbPaymentType);
        return;
    }
    const int monthNo = cmbMonth.ListIndex() + 1;
    const std::string month = refundPayrollMonth(context().AssessmentYear, monthNo);
    if (!payrollMonthRecorded(month)) {
        ui::MsgBox("This month does not exists.", ui::vbCritical, title);
        ui::focusOnRefused(cmbMonth);
        return;
    }
    const std::string payCode = chosenPayCode();
    // The limits below are positive sums, so the negative amount is compared by its size.
    const double refund = std::fabs(readTypedAmount(txtAdjustments.Text()));
    // When changing a refund, its own id goes along so that its earlier amount is not counted
    // against the new one.
    const std::optional<double> ownId =
        prpADM == "A" ? std::nullopt : std::optional<double>(vb::Val(prpFortheCode));
    // The other refunds of the same pay run already take part of the deduction.
    const auto [deducted, deposited, refundedBefore] =
        refundRoom(prpEmpid, monthNo, month, payCode, ownId);
    const std::string deductionText =
        vb::NumberText(deducted) +
        (refundedBefore > 0 ? " (Rs. " + vb::NumberText(refundedBefore) + " of it already refunded)"
                            : std::string());
    // Two limits are tested in turn so the message names the one that was hit. With 1000 deducted,
    // 200 refunded before and 500 deposited, a refund of 900 fails here (800 left), 400 fails the
    // next test (300 left), and exactly 300 passes.
    if (deducted - refundedBefore < refund) {
        ui::MsgBox("TDS Deduction Rs. " + deductionText + ". Please recify the adjustment amount.",
                   ui::vbCritical, title);
        ui::focusOnRefused(txtAdjustments);
        return;
    }
    if (deducted - refundedBefore - deposited < refund) {
        ui::MsgBox("Rs. " + vb::NumberText(deposited) +
                       " has already been deposited out of deduction of Rs. " + deductionText +
                       ". Please recify the adjustment amount.",
                   ui::vbCritical, title);
        ui::focusOnRefused(txtAdjustments);
        return;
    }
    SaveTDSAdjustment();
    Unload();
}

// Relies on the checks in saveClick: with no month selected, monthNo would become 0. The amount is
// written with its minus sign, and a missing id marks a new record.
void frmTdsAdjustmentDetail::SaveTDSAdjustment() {
    RefundRecord refund;
    refund.remarks = txtRemarks.Text();
    refund.amount = readTypedAmount(txtAdjustments.Text());
    refund.monthNo = cmbMonth.ListIndex() + 1;
    refund.paymentCode = chosenPayCode();
    saveRefund(prpADM == "A" ? std::nullopt : std::optional<double>(vb::Val(prpFortheCode)),
               prpEmpid, refund);
}

}  // namespace tds
