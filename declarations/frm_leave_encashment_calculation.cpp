/*
 * Works out how much of an employee's leave encashment at retirement is exempt from tax and how
 * much is taxable, in a dialog that recalculates as its inputs change. Loading fills the boxes
 * from the stored projection record and then takes the joining and retirement dates. From there
 * each change goes through ArrangeLeavePanels, which decides the panels and settles the cases
 * without a formula, or CalculateLeaveEncashment, which does the ordinary case, or both in that
 * order. The Total and Taxable boxes carry the result between these steps and Save, which stores
 * the inputs and leaves the exempt amount in prpTotal, where -1 means nothing was accepted.
 */
#include "declarations/frm_leave_encashment_calculation.h"

#include <cmath>
#include <functional>
#include <utility>

#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/calculation_area.h"
#include "declarations/declaration_values.h"
#include "declarations/employee_dates.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds {

// The inputs down the left: the date, then the panels one under the other
// (received, leave, salary, totals; the totals move up under the received
// panel when the other two hide), the buttons under them. The calculation at
// the right.
void frmLeaveEncashmentCalculation::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double labels = kCalculatorLabels, boxes = kCalculatorBoxes;
    const double column = kCalculatorColumn, twoLines = kCalculatorTwoLines;
    for (ui::PictureBox* p : {&Pic1, &Pic2, &Pic3, &Pic4}) p->BorderStyle(0);
    layOutCalculatorHeading(l, LblWindowCaption, LblDateOfRetirement, DTP);
    auto panel = [&](ui::PictureBox& pic, const std::function<void(ui::FormLayout&)>& inside) {
        l.toX(0).place(pic, column + kMargin, 0);
        ui::FormLayout in(l, pic);
        in.at(kMargin, 0);
        inside(in);
        in.fit(column + kMargin);
        // The negative gap puts each panel directly under the one before, the same spacing
        // ArrangeLeavePanels gives when it moves the totals.
        l.nextRow(-kRowGap);
    };
    panel(Pic1, [&](ui::FormLayout& in) {
        lblReceived.WordWrap(true);
        in.rowHeight(twoLines)
            .place(lblReceived, labels, twoLines)
            .place(TxtLeaveEncashment, boxes)
            .nextRow();
        in.place(ChkIsAmountPaidToLegalHeirs,
                 ui::captionWidth(ChkIsAmountPaidToLegalHeirs.Caption()) + 300);
    });
    panel(Pic2, [&](ui::FormLayout& in) {
        for (auto [label, box] :
             {std::pair{&lblOtherEmployer, &TxtLeavesEncashmentFromOtherEmployer},
              std::pair{&lblEntitled, &TxtLeavesEntitledPerYear},
              std::pair{&lblTaken, &TxtLeavesAlreadyTaken}}) {
            label->WordWrap(true);
            // Both lines of the caption: the label is as high as its row.
            in.rowHeight(twoLines).place(*label, labels, twoLines).place(*box, boxes).nextRow();
        }
    });
    panel(Pic3,
          [&](ui::FormLayout& in) { in.field(lblAverageSalary, txtAverageSalary, labels, boxes); });
    panel(Pic4, [&](ui::FormLayout& in) {
        in.field(lblTotal, TxtTotalAmount, ui::captionWidth(lblTotal.Caption()), boxes)
            .field(lblTaxable, TxtTaxableAmount, ui::captionWidth(lblTaxable.Caption()), boxes);
    });
    l.nextRow().buttonsEndingAt({&cmdSave, &cmdClose}, kMargin + column);
    l.at(kMargin + column + 2 * kMargin, LblWindowCaption.Top());
    layOutCalculationArea(l, Picture1, 7800, lblHelp, lblcompleted, lblCalculation,
                          {{&lblamt1cap, &lblamt1},
                           {&lblamt2cap, &lblamt2},
                           {&lblamt3cap, &lblamt3},
                           {&lblamt4cap, &lblamt4}});
    l.fitForm();
}

frmLeaveEncashmentCalculation::frmLeaveEncashmentCalculation()
    : Form("frmLeaveEncashmentCalculation") {
    Caption("Leave Encashment Calculation");
    LblWindowCaption.Caption("Leave Salary at the time of retirement");
    LblDateOfRetirement.Caption("Date of Retirement :");
    DTP.CheckBox(true);
    DTP.Format(3);
    DTP.CustomFormat("dd '(Day)' / MM '(Mon)' / yyyy");
    DTP.Value(vb::null);
    lblReceived.Caption("Encashment recieved at the time of retirement :");
    ChkIsAmountPaidToLegalHeirs.Caption("Amount paid to legal heirs ?");
    lblOtherEmployer.Caption(
        "Leave encashment recieved from any other employer which was exempt from tax :");
    lblEntitled.Caption("Leaves entitled per year( maximum 30) :");
    lblTaken.Caption("Leaves already taken and days for which leave encashment received earlier");
    lblAverageSalary.Caption("Average of Last 10 months salary");
    // The amounts and the numbers of days read as figures.
    for (ui::TextBox* box :
         {&TxtLeaveEncashment, &TxtLeavesEncashmentFromOtherEmployer, &TxtLeavesEntitledPerYear,
          &TxtLeavesAlreadyTaken, &txtAverageSalary, &TxtTotalAmount, &TxtTaxableAmount})
        box->Alignment(ui::vbRightJustify);
    lblTotal.Caption("Total :");
    lblTaxable.Caption("Taxable :");
    // Save derives the exempt amount from the text of these two boxes, so they are locked to keep
    // typing from changing the result.
    TxtTotalAmount.Locked(true);
    TxtTaxableAmount.Locked(true);
    lblHelp.Caption(" Help");
    lblcompleted.ForeColor(ui::vbRed);
    lblCalculation.Caption("Calculation (Minimum of 1,2,3,4 below is exempt) :");
    lblamt1cap.Caption(
        "1. Cash Equivalent of leave to the credit of the employee at the time of retirement :");
    lblamt2cap.Caption("2. 10 month's average salary :");
    lblamt3cap.Caption("3. Maximum amount not taxable :");
    lblamt4cap.Caption("4. Amount recieved from employer :");
    cmdSave.Caption("Save");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    // Must follow the captions above: several widths in the layout are measured from the caption
    // text.
    layOut();

    onLoad = [this] {
        // Stays -1 unless Save gets as far as setting it, so a failed store is not taken for a
        // result.
        prpTotal = -1;
        LoadLeaveInformation();
        LoadLeaveEmployeeDates(prpEmpid);
        // Without a readable retirement date the picker stays empty, and the handler is called
        // directly to hide the panels and zero the totals.
        if (auto d = vb::parseDate(retirement_))
            DTP.Value(*d);
        else
            retirementChanged();
        CalculateLeaveEncashment();
    };
    DTP.onChange = [this] { retirementChanged(); };
    ChkIsAmountPaidToLegalHeirs.onClick = [this] {
        Pic4.Visible(true);
        ArrangeLeavePanels();
        CalculateLeaveEncashment();
    };
    // Arranging comes first because, with the legal heirs box ticked, it is the step that copies
    // the received amount into Total; the calculation returns early then.
    TxtLeaveEncashment.onChange = [this] {
        ArrangeLeavePanels();
        CalculateLeaveEncashment();
    };
    auto recompute = [this] { CalculateLeaveEncashment(); };
    TxtLeavesEncashmentFromOtherEmployer.onChange = recompute;
    TxtLeavesEntitledPerYear.onChange = recompute;
    TxtLeavesAlreadyTaken.onChange = recompute;
    txtAverageSalary.onChange = recompute;
    cmdSave.onClick = [this] {
        SaveLeaveInformation();
        // The exemption is the total less the rounded taxable part: 400000 received with 240000
        // taxable gives 160000. Paid to legal heirs, taxable is 0 and the whole amount is exempt;
        // with no date both are 0.
        const double exempt =
            readTypedAmount(TxtTotalAmount.Text()) - readTypedAmount(TxtTaxableAmount.Text());
        prpTotal = exempt < 0 ? 0 : exempt;
        Unload();
    };
    cmdClose.onClick = [this] {
        prpTotal = -1;
        Unload();
    };
    // Closing from the window's own menu or close button counts as Close. The Unload in Save comes
    // with another mode, so the amount it has just set survives.
    onQueryUnload = [this](bool&, int mode) {
        if (mode == ui::vbFormControlMenu) prpTotal = -1;
    };
}

// A date counts only while the picker's check box is ticked, so clearing the tick has the same
// effect as having no date.
bool frmLeaveEncashmentCalculation::hasRetirementDate() const {
    return DTP.checked() && !DTP.Value().isNull();
}

void frmLeaveEncashmentCalculation::retirementChanged() {
    const bool dated = hasRetirementDate();
    // This shows all four panels for a dated case; ArrangeLeavePanels must run afterwards to hide
    // the leave and salary panels again when the amount went to legal heirs.
    for (ui::PictureBox* p : {&Pic1, &Pic2, &Pic3, &Pic4}) p->Visible(dated);
    ArrangeLeavePanels();
    CalculateLeaveEncashment();
}

void frmLeaveEncashmentCalculation::LoadLeaveEmployeeDates(const std::string& empid) {
    const EmployeeDates dates = ReadEmployeeDates(empid);
    joining_ = dates.joining;
    retirement_ = dates.retirement;
}

void frmLeaveEncashmentCalculation::LoadLeaveInformation() {
    db::Recordset rs = OpenProjectionInformation(prpEmpid);
    if (!rs.Eof()) {
        auto amount = [&](const char* column) {
            return vb::NumberText(NZ(rs[column], 0).toDouble());
        };
        TxtLeaveEncashment.Text(amount("LeaveEncashmentRecieved"));
        ChkIsAmountPaidToLegalHeirs.Value(
            NZ(rs["Leave_LegelHeirs"], false).toBool() ? ui::vbChecked : ui::vbUnchecked);
        TxtLeavesEncashmentFromOtherEmployer.Text(
            amount("LeaveEncashmentRecievedFromOtherEmployee"));
        TxtLeavesEntitledPerYear.Text(amount("LeaveEntitledPerYear"));
        txtAverageSalary.Text(amount("Leave_AverageSalary"));
        // Null is kept apart from zero here: the box is left blank when no figure was ever stored,
        // while the other amounts show 0.
        const vb::Variant taken = rs["LeaveAlreadyTaken"];
        TxtLeavesAlreadyTaken.Text(taken.isNull() ? "" : vb::NumberText(taken.toDouble()));
    }
    ArrangeLeavePanels();
}

// Settles the two cases that CalculateLeaveEncashment skips: no date gives zero totals, and
// payment to legal heirs gives the full amount with nothing taxable. The conditions in both
// methods must stay in step, or the totals would keep old figures.
void frmLeaveEncashmentCalculation::ArrangeLeavePanels() {
    ui::PictureBox* last = &Pic1;
    if (!hasRetirementDate()) {
        Pic2.Visible(false);
        Pic3.Visible(false);
        TxtTotalAmount.Text("0");
        TxtTaxableAmount.Text("0");
    } else if (ChkIsAmountPaidToLegalHeirs.Value() == ui::vbChecked) {
        Pic2.Visible(false);
        Pic3.Visible(false);
        TxtTotalAmount.Text(vb::NumberText(readTypedAmount(TxtLeaveEncashment.Text())));
        TxtTaxableAmount.Text("0");
    } else {
        Pic2.Visible(true);
        Pic3.Visible(true);
        last = &Pic3;
    }
    // The totals sit under the last panel in use: Pic3 in the ordinary case, otherwise Pic1,
    // closing the space of the hidden two.
    Pic4.Top(last->Top() + last->Height());
}

// The exemption is the smallest of four amounts. With 400000 received, average salary 20000, 30
// days a year, 10 years, 60 days taken and 50000 from another employer: credit is 240 days, worth
// 160000; ten months make 200000; the ceiling is 250000. So 160000 is exempt and 240000 taxable.
void frmLeaveEncashmentCalculation::CalculateLeaveEncashment() {
    if (!hasRetirementDate() || ChkIsAmountPaidToLegalHeirs.Value() == ui::vbChecked) return;
    const double received = readTypedAmount(TxtLeaveEncashment.Text());
    double entitled = readTypedAmount(TxtLeavesEntitledPerYear.Text());
    if (entitled > 30) entitled = 30;
    const double average = readTypedAmount(txtAverageSalary.Text());
    const double tenMonths = 10 * average;
    long years = 0;
    if (auto joined = vb::parseDate(joining_)) {
        // Flooring both serials drops the time of day. A year is 365 days, so 3649 days count as 9
        // years and 3650 as 10. An unreadable joining date leaves 0 years.
        const double days = std::floor(DTP.date().serial) - std::floor(joined->serial);
        years = static_cast<long>(std::floor(days / 365));
    }
    lblcompleted.Caption("Completed years of service : " + std::to_string(years));
    const double credit = entitled * years - readTypedAmount(TxtLeavesAlreadyTaken.Text());
    // More leave taken than earned gives no cash equivalent rather than a negative one, which
    // makes the whole receipt taxable.
    const double cash = credit > 0 ? average * credit / 30 : 0;
    const double other = readTypedAmount(TxtLeavesEncashmentFromOtherEmployer.Text());
    // An exemption already used elsewhere lowers the ceiling, but not below zero: 350000 is cut to
    // 300000 and leaves 0.
    const double ceiling = 300000 - GetMinValue({other, 300000.0});
    double exempt = received;
    if (cash < exempt) exempt = cash;
    if (tenMonths < exempt) exempt = tenMonths;
    if (ceiling < exempt) exempt = ceiling;
    TxtTotalAmount.Text(vb::NumberText(received < 0 ? 0 : received));
    const double taxable = received - exempt;
    TxtTaxableAmount.Text(vb::NumberText(RoundOff(vb::Variant(taxable < 0 ? 0 : taxable), 0)));
    lblamt1.Caption(vb::NumberText(RoundOff(vb::Variant(cash), 0)));
    lblamt2.Caption(vb::NumberText(tenMonths));
    lblamt3.Caption("300000");
    lblamt4.Caption(vb::NumberText(received));
}

void frmLeaveEncashmentCalculation::SaveLeaveInformation() {
    // Only the inputs are stored, as typed: 35 days a year is saved as 35 and capped at 30 in the
    // calculation alone. Figures in hidden panels are saved too.
    LeaveEncashmentFigures figures;
    figures.received = readTypedAmount(TxtLeaveEncashment.Text());
    figures.receivedFromOtherEmployer =
        readTypedAmount(TxtLeavesEncashmentFromOtherEmployer.Text());
    figures.entitledPerYear = readTypedAmount(TxtLeavesEntitledPerYear.Text());
    figures.alreadyTaken = readTypedAmount(TxtLeavesAlreadyTaken.Text());
    figures.averageSalary = readTypedAmount(txtAverageSalary.Text());
    figures.paidToLegalHeirs = ChkIsAmountPaidToLegalHeirs.Value() == ui::vbChecked;
    saveLeaveEncashmentFigures(prpEmpid, figures);
}

}  // namespace tds
