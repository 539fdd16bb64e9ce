/*
 * Turns the choice of a quarter into the months and options of a return, and starts its build.
 * Choosing a quarter sets the From and To lists, whose positions, not their texts, drive the month
 * strings. ok() checks the choices, copies them into a workbook window, refuses a return with too
 * many rows, then loads that window and shows it. The workbook reports progress in this dialog's
 * Label2 and reads the higher-rate choice through it, so the dialog object has to outlive the
 * workbook.
 */
#include "return_support/frm_return_info.h"

#include "return_support/return_validation.h"

#include <algorithm>
#include <cstdio>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_support/tax_still_to_deduct.h"
#include "return_workbook/frm_quarterly_return.h"

namespace tds {

namespace {

// The order matters: the position in this array is the list position in CmbQuarter, so position 3
// is the fourth quarter, and ok() uses the same index to name the quarter in its message.
const char* const kQuarters[] = {"Quarter 1 (April-June)", "Quarter 2 (July-September)",
                                 "Quarter 3 (October-December)", "Quarter 4 (January-March)"};

// What the clerk is told when a sheet of the quarter's return would need
// more rows than the handed-over workbook's sheets hold; "" when all fit.
std::string rowsBeyondTheWorkbook(const ReturnBuilder::SheetRows& rows, long limit,
                                  const std::string& quarter) {
    // A count equal to the limit still fits: with a limit of 100, 100 rows pass and 101 are
    // refused. The deductee sheet is tested first, so when both sheets are too long only that one
    // is named.
    const char* sheet = nullptr;
    long needed = 0;
    if (rows.deductees > limit) {
        sheet = "deductee sheet (Annexure I: a row for each employee, month and challan)";
        needed = rows.deductees;
    } else if (rows.salaries > limit) {
        sheet = "salary sheet (Annexure II: a row for each employee)";
        needed = rows.salaries;
    } else {
        return "";
    }
    return "The return of " + quarter + " needs at least " + std::to_string(needed) +
           " rows on its " + sheet + ", but a sheet of an Excel 97-2003 workbook, in which " +
           "the return is handed to the return preparation program, holds at most " +
           std::to_string(limit) + " rows. A return this large cannot be handed over as one " +
           "workbook, so it is not built.";
}

// The calendar month at a position of the month lists (0 = the year's first month).
int monthAt(int position, bool marchToFeb) {
    // Position 0 gives 3 % 12 + 1 = 4, April, and position 9 gives 12 % 12 + 1 = 1, January. With
    // a year from March to February, position 0 gives 3 and position 11 gives 2.
    return (position + (marchToFeb ? 2 : 3)) % 12 + 1;
}

}  // namespace

// The heading with the version at the top right; the quarter, its months and
// the higher-rate mark one to a row; the return options in their frame; the
// buttons; the progress line centred under them; the utility at the bottom right.
void FrmReturnInfo::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    double width = 0;
    for (ui::CheckBox* c : {&chkTDSDeducted, &chkALLEmployeesAnnexure1, &ChkTaxableEmployees,
                            &ChkAllEmployees, &chkEmployeesWithInvalidPAN})
        width = std::max(width, ui::captionWidth(c->Caption()) + 300);
    // The widest option caption, with 300 added for its check box, sets the width of the frame;
    // the right-aligned items and the buttons are measured from the same width.
    width += 2 * kMargin;
    lblversion.FontSize(6.75);
    l.place(Label3, ui::captionWidth(Label3.Caption()));
    l.toX(kMargin + width - 2500).place(lblversion, 2500, 210).nextRow();
    const double labels = ui::labelColumnWidth({&Label1, &lblfrom});
    const double months = ui::dropDownWidth({"September"});
    l.field(Label1, CmbQuarter, labels, ui::dropDownWidth({"Quarter 3 (October-December)"}))
        .nextRow();
    l.field(lblfrom, CmbFrom, labels, months)
        .field(lblto, CmbTo, ui::captionWidth(lblto.Caption()), months)
        .nextRow();
    l.place(chkHigherRateFlag, ui::captionWidth(chkHigherRateFlag.Caption()) + 300).nextRow();
    // The frame starts with no height. It is fitted once the options stand in it, which has to
    // happen before the buttons are placed below.
    l.place(FrameFourthQtr, width, 0);
    ui::FormLayout options(l, FrameFourthQtr);
    options.at(kMargin, kMargin);
    for (ui::CheckBox* c : {&chkTDSDeducted, &chkALLEmployeesAnnexure1, &ChkTaxableEmployees,
                            &ChkAllEmployees, &chkEmployeesWithInvalidPAN}) {
        options.place(*c, width - 2 * kMargin);
        options.nextRow();
    }
    options.fit(width);
    l.nextRow().buttons({&CmdDateOfTaxDeductions});
    l.buttonsEndingAt({&CmdOk, &CmdCancel}, kMargin + width).nextRow();
    l.place(Label2, width).nextRow();
    l.toX(kMargin + width - 5000).place(lblUtility, 5000);
    l.fitForm();
}

FrmReturnInfo::FrmReturnInfo() : Form("FrmReturnInfo") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel);
    Caption("Choose Quarter");
    BackColor(0xFFFFFF);
    Label1.Caption("Quarter :");
    CmbQuarter.Style(2);
    lblfrom.Caption("From :");
    CmbFrom.Style(2);
    lblto.Caption("To :");
    CmbTo.Style(2);
    CmdDateOfTaxDeductions.Caption("Date of Tax Deductions");
    chkHigherRateFlag.Caption("Mark Higher Rate Flag  for PAN Not Available");
    chkTDSDeducted.Caption("In eTDS Return, Show Employees where TDS Deducted");
    chkALLEmployeesAnnexure1.Caption(
        "In eTDS Return, Show All Employees Salary Payments (With Nil TDS deduction and Valid "
        "PAN)");
    ChkTaxableEmployees.Caption("In eTDS Return, Show All Taxable Employees");
    ChkAllEmployees.Caption("In eTDS Return, Show All Employees In Annexure II");
    chkEmployeesWithInvalidPAN.Caption(
        "In eTDS Return, Dont Show Details of Employees with Zero Tax Liablity and INVALID PAN");
    // The return's options, held together without a line round them.
    FrameFourthQtr.BorderStyle(0);
    // As children of the frame the options are hidden and shown with it, whatever their own
    // Visible setting.
    for (ui::CheckBox* c : {&chkTDSDeducted, &chkALLEmployeesAnnexure1, &ChkTaxableEmployees,
                            &ChkAllEmployees, &chkEmployeesWithInvalidPAN})
        c->Container(&FrameFourthQtr);
    CmdOk.Caption("&Ok");
    CmdCancel.Caption("&Cancel");
    // Cancel stays live while the fourth quarter's projection runs, to stop it.
    CmdCancel.actsDuringRun(true);
    Label3.Caption("Choose Quarter to create Form 24Q");
    lblversion.Alignment(1);
    lblUtility.Alignment(1);
    lblUtility.ForeColor(0xFF0000);
    Label2.Alignment(2);
    // Comes after the captions are set, because the layout measures their widths.
    layOut();

    onLoad = [this] {
        Context& cx = context();
        CmbQuarter.Clear();
        for (const char* q : kQuarters) CmbQuarter.AddItem(q);
        CmbFrom.Clear();
        CmbTo.Clear();
        // Each entry carries its calendar month as item data. The position gives the place in the
        // year, the item data the month that dateOfTaxDeductions() passes on.
        for (int p = 0; p < 12; ++p) {
            const int month = monthAt(p, cx.TdsMarchToFebSetting);
            for (ui::ComboBox* list : {&CmbFrom, &CmbTo}) {
                list->AddItem(vb::monthName(month, false));
                list->ItemData(list->NewIndex(), month);
            }
        }
        // Hidden lists still work: quarterChosen() sets their positions, and ok() reads those
        // whether or not the lists are on screen.
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&lblfrom, &CmbFrom, &lblto, &CmbTo})
            c->Visible(cx.ModifyMonthsWhileQrEnabled);
        // A person can move only the From month; To follows the quarter.
        CmbTo.Enabled(false);
        CmdDateOfTaxDeductions.Visible(cx.TdsReturnDatesEnabled);
        FrameFourthQtr.Visible(false);
        chkTDSDeducted.Value(ui::vbChecked);
        chkTDSDeducted.Enabled(false);
        ChkTaxableEmployees.Value(ui::vbChecked);
        chkEmployeesWithInvalidPAN.Value(ui::vbChecked);
        lblversion.Caption(std::string("Version : ") + TDS_VERSION);
        lblUtility.Caption("Prepared for the TIN File Validation Utility Ver 5.0");
        Label2.Caption("");
    };
    // Both events lead to one handler. It derives its settings from the selected position, so
    // running twice in a row for one choice ends in the same state.
    CmbQuarter.onClick = [this] { quarterChosen(); };
    CmbQuarter.onChange = [this] { quarterChosen(); };
    chkHigherRateFlag.onClick = [this] {
        if (chkHigherRateFlag.Value() == ui::vbChecked)
            ui::MsgBox(
                "If Return filed with Higher Rate Flag for Non Available PAN, you will able to "
                "change only PAN, Amount of Payment & Date of Payment in case of Revised returns.");
    };
    CmdDateOfTaxDeductions.onClick = [this] { dateOfTaxDeductions(); };
    CmdOk.onClick = [this] { ok(); };
    CmdCancel.onClick = [this] {
        // Set before the dialog unloads, and on every Cancel, whether or not a projection is
        // running.
        context().ProjectionCancelled = true;
        Unload();
    };
}

void FrmReturnInfo::quarterChosen() {
    const int q = CmbQuarter.ListIndex();
    if (q < 0) return;
    FrameFourthQtr.Visible(true);
    const bool fourth = q == 3;
    // These three options are offered for the fourth quarter only. Hiding them does not clear
    // them: ok() passes on their values for every quarter.
    ChkTaxableEmployees.Visible(fourth);
    ChkAllEmployees.Visible(fourth);
    chkEmployeesWithInvalidPAN.Visible(fourth);
    if (!fourth) chkTDSDeducted.Visible(true);
    // Each quarter covers three positions. Quarter 3 has q = 2, so positions 6 to 8: October to
    // December, or September to November when the year starts in March. A From month chosen
    // earlier is overwritten.
    CmbFrom.ListIndex(q * 3);
    CmbTo.ListIndex(q * 3 + 2);
}

std::string FrmReturnInfo::monthString() const {
    const Context& cx = context();
    // The first four digits are the year in which the return's year ends. For "2016-17", April
    // becomes 201504 and January 201601. March belongs to 2016 when the year starts in April, but
    // to 2015 when it starts in March.
    const int first = static_cast<int>(vb::Val(cx.AssessmentYear.substr(0, 4)));
    std::string text;
    // A list without a selection has position -1, which ends the loop at once and leaves the text
    // empty.
    for (int p = CmbFrom.ListIndex(); p >= 0 && p <= CmbTo.ListIndex(); ++p) {
        const int month = monthAt(p, cx.TdsMarchToFebSetting);
        const int year = month < (cx.TdsMarchToFebSetting ? 3 : 4) ? first : first - 1;
        // Room for the six characters of yyyymm and the terminator.
        char value[8];
        std::snprintf(value, sizeof value, "%04d%02d", year, month);
        text += (text.empty() ? "" : ",") + std::string(value);
    }
    return text;
}

std::string FrmReturnInfo::monthStringForInQuery() const {
    std::string text;
    // The same months as in monthString(), but without year or leading zero: the third quarter
    // gives "10,11,12" where monthString() gives "201510,201511,201512".
    for (int p = CmbFrom.ListIndex(); p >= 0 && p <= CmbTo.ListIndex(); ++p)
        text +=
            (text.empty() ? "" : ",") + std::to_string(monthAt(p, context().TdsMarchToFebSetting));
    return text;
}

void FrmReturnInfo::ok() {
    Context& cx = context();
    if (CmbQuarter.ListIndex() < 0) {
        ui::MsgBox("Please select a quarter.", ui::vbCritical, kApplicationTitle);
        CmbQuarter.SetFocus();
        return;
    }
    // Possible because only From can be changed: in Quarter 1 To stands at position 2, so choosing
    // July, position 3, puts From after it.
    if (CmbFrom.ListIndex() > CmbTo.ListIndex()) {
        // A return over no month would be built empty and handed on as if complete.
        ui::MsgBox("The From month comes after the To month. Please choose the From month again.",
                   ui::vbCritical, kApplicationTitle);
        return;
    }
    ui::userInterface().setMousePointer(ui::vbHourglass);
    // Lives only for this call, which ShowModal() below holds open until the window closes. The
    // months, options and quarter are set before the row count is asked for and before Load().
    FrmQuarterlyReturn workbook;
    workbook.vMonthString = monthString();
    workbook.vMonthStringForInQuery = monthStringForInQuery();
    workbook.BAllEmployees = ChkAllEmployees.Value() == ui::vbChecked;
    workbook.BAllEmployeesinAnnexure1 = chkALLEmployeesAnnexure1.Value() == ui::vbChecked;
    workbook.BDontShowInvalidPAN = chkEmployeesWithInvalidPAN.Value() == ui::vbChecked;
    workbook.BTaxableEmployees = ChkTaxableEmployees.Value() == ui::vbChecked;
    workbook.QuarterNo = static_cast<std::int16_t>(CmbQuarter.ListIndex() + 1);
    // A quarter whose rows cannot all go into the handed-over workbook is
    // said so now, not by the export after the long build.
    const std::string tooLarge = rowsBeyondTheWorkbook(
        workbook.builder().rowsAtLeast(), sheetRowLimit, kQuarters[CmbQuarter.ListIndex()]);
    if (!tooLarge.empty()) {
        ui::userInterface().setMousePointer(ui::vbDefault);
        ui::MsgBox(tooLarge, ui::vbCritical, kApplicationTitle);
        return;
    }
    // The build reads the higher-rate box as it was at "&Ok", even when the
    // dialog is cancelled while the projection yields.
    higherRateAtOk_ = chkHigherRateFlag.Value() == ui::vbChecked;
    workbook.HigherRateFlag = [this] { return higherRateAtOk_; };
    workbook.ProgressLabel = &Label2;
    workbook.SheetChecks = ValidateReturnSheets;
    workbook.Load();
    ui::userInterface().setMousePointer(ui::vbDefault);

    // Only the fourth quarter is checked for tax still to deduct. A count above zero opens that
    // list before the workbook is shown.
    if (workbook.QuarterNo == 4) {
        if (balanceTaxCount(*cx.TempDatabase) > 0) openTaxStillToDeduct("rptPROJECTION1");
    }
    workbook.ShowModal();
    ui::userInterface().setMousePointer(ui::vbDefault);
    // Cancel may already have unloaded the dialog during the build, so it is unloaded here only if
    // still loaded.
    if (Loaded()) Unload();
}

void FrmReturnInfo::dateOfTaxDeductions() {
    // Without a quarter the month lists may have no selection, and there would be no item data to
    // read below.
    if (CmbQuarter.ListIndex() < 0) {
        ui::MsgBox("Please Choose the quarter", ui::vbInformation, kApplicationTitle);
        return;
    }
    FrmTaxPaymentDates dates;
    // Calendar months, not list positions: Quarter 4 passes 1 and 3, or 12 and 2 when the year
    // starts in March. Both are set before the window is shown, since it reads them as it loads.
    dates.vFromMonth = CmbFrom.ItemData(CmbFrom.ListIndex());
    dates.vToMonth = CmbTo.ItemData(CmbTo.ListIndex());
    dates.ShowModal();
}

}  // namespace tds
