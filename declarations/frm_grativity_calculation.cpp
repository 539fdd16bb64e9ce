/*
 * Works out how much of a retirement gratuity is exempt from tax and how much is taxable,
 * recalculating as the user edits the inputs. Loading reads the employee's dates and stored
 * figures into the controls, and CalculateGratuity then derives the results from the controls, not
 * from a separate model. Saving recalculates, stores the inputs and leaves the exempt amount in
 * prpTotal for whoever opened the window. That caller must set prpEmpid before the form loads,
 * since both the reading and the saving are keyed by it.
 */
#include "declarations/frm_grativity_calculation.h"

#include <algorithm>
#include <cmath>

#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/calculation_area.h"
#include "declarations/declaration_values.h"
#include "declarations/employee_dates.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds {

long GratuityCompletedYears(bool underAct, double joiningSerial, double retirementSerial) {
    const vb::Date j{joiningSerial}, r{retirementSerial};
    if (underAct) {
        // Only year and month count here; the day of the month is ignored. June 2000 to January
        // 2011 gives 12 * 11 - 5 = 127 months, or 10.58 years, which rounds to 11.
        const long months = 12L * (vb::Year(r) - vb::Year(j)) + (vb::Month(r) - vb::Month(j));
        return static_cast<long>(RoundOff(vb::Variant(static_cast<double>(months) / 12), 0));
    }
    // Flooring both serials drops any time of day, so whole days are compared. 3649 days give 9
    // years and 3650 give 10; leap days are not allowed for, so a year completes slightly before
    // the calendar anniversary.
    const double days = std::floor(retirementSerial) - std::floor(joiningSerial);
    return static_cast<long>(std::floor(days / 365));
}

// The inputs down the left: the date, the Act, the amount received, then the
// other-employer panel and, in one place, whichever salary panel the rule
// shows; the totals and the buttons under them. The calculation at the right.
void frmGrativityCalculation::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double labels = kCalculatorLabels, boxes = kCalculatorBoxes;
    const double column = kCalculatorColumn, twoLines = kCalculatorTwoLines;
    layOutCalculatorHeading(l, LblWindowCaption, LblDateOfRetirement, DTP);
    l.place(chkGrativityActApp, ui::captionWidth(chkGrativityActApp.Caption()) + 300).nextRow();
    l.field(LblGrativityReceived, txtGrativityReceived, labels, boxes).nextRow();
    // The panels show and hide as the rule asks; borderless, their boxes line
    // up with the window's own.
    for (ui::PictureBox* p : {&picLastEmployerSal, &picbasicDALastmonth, &PicbasicDACom})
        p->BorderStyle(0);
    l.toX(0).place(picLastEmployerSal, column + kMargin, 0);
    ui::FormLayout other(l, picLastEmployerSal);
    lblOtherEmployer.WordWrap(true);
    // Both lines of the caption: the label is as high as its row.
    other.rowHeight(twoLines)
        .place(lblOtherEmployer, labels, twoLines)
        .place(TxtGrativityEncashmentFromOtherEmployer, boxes)
        .fit(column + kMargin);
    l.nextRow();
    // Both salary panels start at this height because CalculateGratuity shows at most one of them
    // at a time. Showing both would make them overlap.
    const double salaryTop = l.y();
    l.toX(0).place(picbasicDALastmonth, column + kMargin, 0);
    ui::FormLayout last(l, picbasicDALastmonth);
    last.field(lblBasicDa, txtBasicDa, labels, boxes).nextRow();
    last.place(chSeasonalEstablisment, ui::captionWidth(chSeasonalEstablisment.Caption()) + 300);
    last.fit(column + kMargin);
    l.at(0, salaryTop).place(PicbasicDACom, column + kMargin, 0);
    ui::FormLayout average(l, PicbasicDACom);
    average.field(lblAverageSalary, txtAverageSalary, labels, boxes).fit(column + kMargin);
    // The totals go below the taller of the two panels, so neither covers them when it becomes
    // visible.
    l.at(kMargin, std::max(picbasicDALastmonth.Top() + picbasicDALastmonth.Height(),
                           PicbasicDACom.Top() + PicbasicDACom.Height()) +
                      kRowGap);
    l.field(lblTotal, TxtTotalAmount, ui::captionWidth(lblTotal.Caption()), boxes)
        .field(lblTaxable, TxtTaxableAmount, ui::captionWidth(lblTaxable.Caption()), boxes)
        .nextRow();
    l.nextRow().buttonsEndingAt({&cmdSave, &cmdClose}, kMargin + column);
    l.at(kMargin + column + 2 * kMargin, LblWindowCaption.Top());
    layOutCalculationArea(
        l, Picture1, 7200, lblHelp, lblcompleted, lblCalculation,
        {{&lblamt1cap, &lblamt1}, {&lblamt2cap, &lblamt2}, {&lblamt3cap, &lblamt3}});
    l.fitForm();
}

frmGrativityCalculation::frmGrativityCalculation() : Form("frmGrativityCalculation") {
    Caption("Gratuity Calculation");
    LblWindowCaption.Caption("Gratuity :");
    LblDateOfRetirement.Caption("Date of Retirement :");
    DTP.CheckBox(true);
    DTP.Format(3);
    DTP.CustomFormat("dd '(Day)' / MM '(Mon)' / yyyy");
    // Starts without a date, which hasRetirementDate treats as not retired until loading or the
    // user supplies one.
    DTP.Value(vb::null);
    chkGrativityActApp.Caption("Gratuity Act Applicable");
    LblGrativityReceived.Caption("Gratuity recieved :");
    lblOtherEmployer.Caption(
        "Gratuity recieved from any other employer which was exempt from tax :");
    lblBasicDa.Caption("Last Drawn Salary");
    chSeasonalEstablisment.Caption("Seasonal Establisment");
    lblAverageSalary.Caption("Average of Last 10 months salary");
    // The amount boxes read as amounts.
    for (ui::TextBox* box : {&txtGrativityReceived, &TxtGrativityEncashmentFromOtherEmployer,
                             &txtBasicDa, &txtAverageSalary, &TxtTotalAmount, &TxtTaxableAmount})
        box->Alignment(ui::vbRightJustify);
    lblHelp.Caption(" Help");
    lblcompleted.ForeColor(ui::vbRed);
    lblTotal.Caption("Total :");
    TxtTotalAmount.Locked(true);
    lblTaxable.Caption("Taxable :");
    TxtTaxableAmount.Locked(true);
    cmdSave.Caption("Save");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    // Must follow the captions, because the layout measures their widths. It also runs before the
    // handlers below are attached.
    layOut();

    onLoad = [this] {
        prpTotal = "-1";
        // Filling the controls would otherwise fire a recalculation for each one, with some inputs
        // still unset. The flag silences the change handlers only; direct calls to
        // CalculateGratuity still run.
        loading_ = true;
        LoadGratuityEmployeeDates(prpEmpid);
        LoadGratuityInformation();
        loading_ = false;
        CalculateGratuity();
    };
    // Shared by the input controls only. The two result boxes have no change handler, so
    // CalculateGratuity can write to them without calling itself again.
    auto recompute = [this] {
        if (!loading_) CalculateGratuity();
    };
    DTP.onChange = recompute;
    chkGrativityActApp.onClick = recompute;
    chSeasonalEstablisment.onClick = recompute;
    txtGrativityReceived.onChange = recompute;
    TxtGrativityEncashmentFromOtherEmployer.onChange = recompute;
    txtBasicDa.onChange = recompute;
    txtAverageSalary.onChange = recompute;
    cmdSave.onClick = [this] {
        SaveGratuityInformation();
        // Read back from the boxes that saving has just recalculated, so the rounding of the
        // taxable amount carries over: 500000 received with 153846 taxable returns 346154. The
        // floor at 0 keeps a negative result from being mistaken for the "-1" of an abandoned
        // window.
        const double exempt =
            readTypedAmount(TxtTotalAmount.Text()) - readTypedAmount(TxtTaxableAmount.Text());
        prpTotal = vb::NumberText(exempt < 0 ? 0 : exempt);
        Unload();
    };
    cmdClose.onClick = [this] {
        prpTotal = "-1";
        Unload();
    };
    onQueryUnload = [this](bool&, int mode) {
        // Only closing through the window's own control menu resets the result. An Unload from
        // code arrives with another mode, so the total set by Save survives it.
        if (mode == ui::vbFormControlMenu) prpTotal = "-1";
    };
}

bool frmGrativityCalculation::hasRetirementDate() const {
    return DTP.checked() && !DTP.Value().isNull();
}

void frmGrativityCalculation::LoadGratuityEmployeeDates(const std::string& empid) {
    const EmployeeDates dates = ReadEmployeeDates(empid);
    joining_ = dates.joining;
    retirement_ = dates.retirement;
}

void frmGrativityCalculation::LoadGratuityInformation() {
    db::Recordset rs = OpenProjectionInformation(prpEmpid);
    // A retirement date that cannot be parsed leaves the picker as it was, and the calculation
    // then takes the no-date path.
    if (auto d = vb::parseDate(retirement_)) DTP.Value(*d);
    CalculateGratuity();
    if (!rs.Eof()) {
        // Null columns become 0 here and false in the flag helper. With no stored row, neither is
        // used and the inputs keep their present values.
        auto amount = [&](const char* column) {
            return vb::NumberText(NZ(rs[column], 0).toDouble());
        };
        auto flag = [&](const char* column) {
            return NZ(rs[column], false).toBool() ? ui::vbChecked : ui::vbUnchecked;
        };
        txtGrativityReceived.Text(amount("GratuityRecieved"));
        chSeasonalEstablisment.Value(flag("SeasonalEstablisment"));
        chkGrativityActApp.Value(flag("Grativity_ActApplicable"));
        TxtGrativityEncashmentFromOtherEmployer.Text(amount("GratuityRecievedFromEarlierEmployer"));
        txtBasicDa.Text(amount("Grativity_BasicDa"));
        txtAverageSalary.Text(amount("Grativity_AverageSalary"));
    }
    CalculateGratuity();
}

void frmGrativityCalculation::CalculateGratuity() {
    // Results are cleared first because the path without a date fills in only the total.
    TxtTotalAmount.Text("");
    TxtTaxableAmount.Text("");
    for (ui::Label* l :
         {&lblCalculation, &lblamt1cap, &lblamt2cap, &lblamt3cap, &lblamt1, &lblamt2, &lblamt3})
        l->Caption("");
    if (!hasRetirementDate()) {
        TxtTotalAmount.Text("0");
        picLastEmployerSal.Visible(false);
        picbasicDALastmonth.Visible(false);
        PicbasicDACom.Visible(false);
        txtGrativityReceived.Enabled(false);
    } else {
        txtGrativityReceived.Enabled(true);
        lblCalculation.Caption("Calculation (Minimum of 1,2,3 below is exempt) :");
        const double received = readTypedAmount(txtGrativityReceived.Text());
        lblamt3cap.Caption("3. Gratuity Recieved : ");
        lblamt3.Caption(vb::NumberText(received));
        const double other = readTypedAmount(TxtGrativityEncashmentFromOtherEmployer.Text());
        // Capping the other employer's amount at 1000000 keeps the ceiling from going below zero:
        // 300000 leaves 700000, and 1200000 leaves 0.
        const double ceiling = 1000000 - GetMinValue({other, 1000000.0});
        lblamt2cap.Caption("2. Maximum amount not taxable :");
        lblamt2.Caption("1000000");
        const double retired = DTP.date().serial;
        const auto joined = vb::parseDate(joining_);
        double formula = 0;
        if (chkGrativityActApp.Value() == ui::vbChecked) {
            picLastEmployerSal.Visible(true);
            picbasicDALastmonth.Visible(true);
            PicbasicDACom.Visible(false);
            const int days = chSeasonalEstablisment.Value() == ui::vbChecked ? 7 : 15;
            // Without a readable joining date the years are 0, so the formula and the exemption
            // are 0 and the whole amount received is taxable. The other branch behaves the same
            // way.
            const long years = joined ? GratuityCompletedYears(true, joined->serial, retired) : 0;
            lblcompleted.Caption("Completed year of Service : " + std::to_string(years));
            // The divisor must stay a floating-point number, since integer division of 15 or 7 by
            // 26 would give 0. With 15 days, 20 years and a salary of 30000 the result is about
            // 346153.85.
            formula = days / 26.0 * years * readTypedAmount(txtBasicDa.Text());
            lblamt1cap.Caption("1. " + std::to_string(days) +
                               " days salary for each completed year of service :");
        } else {
            picLastEmployerSal.Visible(true);
            picbasicDALastmonth.Visible(false);
            PicbasicDACom.Visible(true);
            const long years = joined ? GratuityCompletedYears(false, joined->serial, retired) : 0;
            lblcompleted.Caption("Completed year of Service : " + std::to_string(years));
            // An average salary of 40000 over 20 years gives 0.5 * 40000 * 20 = 400000.
            formula = 0.5 * readTypedAmount(txtAverageSalary.Text()) * years;
            lblamt1cap.Caption(
                "1. Half months average salary for each completed year of service :");
        }
        // Rounded for display only; the comparison below uses the unrounded formula.
        lblamt1.Caption(vb::NumberText(RoundOff(vb::Variant(formula), 0)));
        // The smallest of the three limits wins. With 1200000 received, a ceiling of 700000 and a
        // formula of 900000, the exempt part is 700000 and 500000 is taxable.
        double exempt = received;
        if (ceiling < exempt) exempt = ceiling;
        if (formula < exempt) exempt = formula;
        TxtTotalAmount.Text(vb::NumberText(received));
        TxtTaxableAmount.Text(vb::NumberText(received - exempt));
    }
    // Runs on both paths, rounding the taxable amount to whole units. The total is left unrounded.
    TxtTaxableAmount.Text(
        vb::NumberText(RoundOff(vb::Variant(readTypedAmount(TxtTaxableAmount.Text())), 0)));
}

void frmGrativityCalculation::SaveGratuityInformation() {
    CalculateGratuity();
    GratuityFigures figures;
    // Both salaries are stored whichever panel is showing, so switching the Act on or off later
    // does not lose the other figure. The computed total and taxable amounts are not among the
    // figures; they are derived again on loading.
    figures.seasonalEstablishment = chSeasonalEstablisment.Value() == ui::vbChecked;
    figures.receivedFromEarlierEmployer =
        readTypedAmount(TxtGrativityEncashmentFromOtherEmployer.Text());
    figures.received = readTypedAmount(txtGrativityReceived.Text());
    figures.lastDrawnSalary = readTypedAmount(txtBasicDa.Text());
    figures.averageSalary = readTypedAmount(txtAverageSalary.Text());
    figures.actApplicable = chkGrativityActApp.Value() == ui::vbChecked;
    saveGratuityFigures(prpEmpid, figures);
}

}  // namespace tds
