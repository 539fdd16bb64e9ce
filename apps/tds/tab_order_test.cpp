// The order Tab walks each window's controls in, read from the window model
// alone (no display): the order of the boxes and buttons as the clerk meets
// them on the screen, top to bottom and left to right, a box before the
// buttons that act on it, the window's closing buttons last. Controls hidden
// for now keep their place (the employee dialog's hidden group of a listing
// no window uses among them), so the order holds whichever a window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "challans/frm_employer_banks.h"
#include "challans/frm_online_payment.h"
#include "challans/frm_tds_refunds.h"
#include "core/frm_crystal_report_preview.h"
#include "core/frm_rpt_margin_setup.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_declaration_monthly_input.h"
#include "declarations/frm_employee_declaration_report.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "declarations/frm_nsc_calculator.h"
#include "declarations/frm_perks_motar_car.h"
#include "heads/frm_income_tax_settings.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/frm_sending_mails.h"
#include "platform/ui/form.h"
#include "projection_windows/frm_pan_list.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_projection_information.h"
#include "projection_windows/frm_rent_free_accomdation.h"
#include "projection_windows/frm_run_progress.h"
#include "projection_windows/frm_tds_computation.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "projection_windows/frm_tds_transfer_to_month.h"
#include "return_support/frm_hard_copy.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

// The names of the controls Tab can stop at, in tab order.
std::vector<std::string> tabStops(const ui::Form& form) {
    // The local vector is the function's own copy of the list, so sorting it leaves the form as it
    // was. The pointers still lead to the form's controls, so the form must outlive the call.
    std::vector<ui::Control*> order = form.controls();
    // The sort is stable so that controls sharing a TabIndex stay in the order controls() gives
    // them. With a plain sort, ties could fall either way and the result could differ between
    // standard libraries.
    std::stable_sort(order.begin(), order.end(), [](const ui::Control* a, const ui::Control* b) {
        // The comparison must stay a strict "less than": with "<=" two controls of equal index
        // would each come before the other, which the sort does not allow.
        return a->TabIndex() < b->TabIndex();
    });
    // Filled only after the sort, so a control that is skipped leaves no gap and does not shift
    // the order of the others.
    std::vector<std::string> names;
    // A control must pass all three tests to be listed: it can take the focus, its TabStop is on,
    // and it is not a PictureBox, which is left out whatever its other two answers are. Visibility
    // is not asked about; a test for it here would drop the hidden controls that the expected
    // lists name. Only the name is kept, so a control repeated in rows appears under the same name
    // once per row, which is the shape rows() builds.
    for (const ui::Control* c : order)
        if (c->focusable() && c->TabStop() && c->typeName() != "PictureBox")
            names.push_back(c->Name());
    // Empty when no control passes the tests, which is what the run progress window is expected to
    // give.
    return names;
}

// One entry of the test's table. The entries are brace-initialised by position, so the fields must
// stay in this order: label, maker, expected names.
struct WindowTabs {
    // Used only as the trace text of a failure. It may carry a remark on the order after the
    // window's name, since nothing is looked up by it.
    std::string window;
    // A maker rather than a finished window, so that building the table creates no window; each
    // one is made when its turn in the loop comes.
    std::function<std::unique_ptr<ui::Form>()> make;
    // The complete list of stops from first to last, compared name by name and case by case:
    // "CmdOk", "cmdOk" and "CmdOK" are three different names, and each occurs in the table.
    std::vector<std::string> order;
};

// A window of `count` rows alike: `before`, the row's controls row after row,
// then `after`.
std::vector<std::string> rows(const std::vector<std::string>& before, int count,
                              const std::vector<std::string>& row,
                              const std::vector<std::string>& after) {
    // Starts from a copy because the arguments are read-only; the repeated rows and the tail are
    // then appended to it. An empty `before` simply makes the first row the start of the list.
    std::vector<std::string> names = before;
    // Appends the whole row `count` times, so the walk goes across a row before it goes down to
    // the next. The NSC calculator, with 20 rows of two controls and three names after them, gives
    // 20 * 2 + 3 = 43 names. A count of zero adds nothing and leaves `before` followed directly by
    // `after`.
    for (int i = 0; i < count; ++i) names.insert(names.end(), row.begin(), row.end());
    // Goes in once, after the last row. In the challan entry the 39 names before and the 12 month
    // boxes come first, then these three, 54 in all.
    names.insert(names.end(), after.begin(), after.end());
    return names;
}

// A window of twelve month rows: the row's controls month after month, then `after`.
std::vector<std::string> monthRows(const std::vector<std::string>& row,
                                   const std::vector<std::string>& after) {
    // Nothing stands before the first month here. The rent-free window's six controls a month and
    // two buttons make 12 * 6 + 2 = 74 names. A window with a control ahead of its months, such as
    // the motor car's "chkSameMonths", calls rows() itself: 1 + 12 * 7 + 2 = 87.
    return rows({}, 12, row, after);
}

// F appears in no parameter, so the caller has to name it, as in made<FrmProjection>(). It must be
// a form that can be built without arguments and whose pointer converts to one of ui::Form.
template <class F>
std::function<std::unique_ptr<ui::Form>()> made() {
    // Captures nothing, so it stays usable after made() has returned, and every call builds a new
    // window. The pointer to F becomes a pointer to ui::Form as the std::function hands it back.
    return [] { return std::make_unique<F>(); };
}

// Each window is only constructed, never shown, and no demo data folder is opened for it, so the
// order checked is the one the form has straight after its constructor. Adding, removing, renaming
// or moving a tab stop in a listed window means changing its entry here too.
TEST(TabOrder, EveryWindowIsWalkedInTheOrderItsControlsStand) {
    // The position of an entry decides only when it is checked, as no window's result depends on
    // another's. A new window is covered once it has an entry; an empty list states that Tab stops
    // nowhere in it.
    const std::vector<WindowTabs> windows = {
        {"Declaration Add/Edit: the two amounts, then the buttons beside them",
         made<frmDecalarationDetail>(),
         {"cmbDecalarationType", "dtpDeclartion", "txtDeclaration", "txtDecalartionActual",
          "cmdMonthlyDeclared", "cmdMonthlyActual", "cmdTransfer", "cmdNSCCalculator", "txtRemarks",
          "cmdSave", "cmdCancel"}},
        {"Declarations of one employee",
         made<frmDecalarationList>(),
         {"EmpList1", "CmdNew", "CmdModify", "CmdDelete", "cmdQuickView", "CmdClose"}},
        {"Employees Declaration",
         made<FrmDeclarationEmployeeList>(),
         {"EmployeeList1", "cmdShowDetails", "cmdShowAllDetails", "cmdPrint",
          "cmdProjectionSettings", "CmdRentFreeSettings", "Command1", "cmdShowTdsAdjustment",
          "cmdClose"}},
        {"Projection window",
         made<FrmProjection>(),
         {"cmbReimbLimit", "cmbInvestments", "dtpRevi", "optProjected", "optActual", "cmdShowList",
          "chkPreviousEmployer", "ChkEmail", "CmdProjection", "cmdCancel"}},
        {"Quarter dialog",
         made<FrmReturnInfo>(),
         {"CmbQuarter", "CmbFrom", "CmbTo", "chkHigherRateFlag", "chkTDSDeducted",
          "chkALLEmployeesAnnexure1", "ChkTaxableEmployees", "ChkAllEmployees",
          "chkEmployeesWithInvalidPAN", "CmdDateOfTaxDeductions", "CmdOk", "CmdCancel"}},
        {"Employee dialog",
         made<FrmSelectEmployees>(),
         {"CmdSelect", "txtSearchEmpName", "txtSearchEmpCode", "cmdSearch", "LstEmployees",
          "CmbReportType", "CmdOk", "CmdCancel", "ChkDontClose", "DTPicker1", "Cmdrefresh"}},
        {"Constraint dialog",
         made<FrmSelectConstraints>(),
         {"LstRegion", "LstBranches", "LstDepartments", "LstGrades", "LstDesignations",
          "CmbToolsRegions", "CmbToolsBranches", "CmbToolsDepartments", "CmbToolsGrades",
          "CmbToolsDesignations", "CmdSubmit", "CmdCancel"}},
        {"Gratuity calculator",
         made<frmGrativityCalculation>(),
         {"DTP", "chkGrativityActApp", "txtGrativityReceived",
          "TxtGrativityEncashmentFromOtherEmployer", "txtBasicDa", "chSeasonalEstablisment",
          "txtAverageSalary", "TxtTotalAmount", "TxtTaxableAmount", "cmdSave", "cmdClose"}},
        {"Leave-encashment calculator",
         made<frmLeaveEncashmentCalculation>(),
         {"DTP", "TxtLeaveEncashment", "ChkIsAmountPaidToLegalHeirs",
          "TxtLeavesEncashmentFromOtherEmployer", "TxtLeavesEntitledPerYear",
          "TxtLeavesAlreadyTaken", "txtAverageSalary", "TxtTotalAmount", "TxtTaxableAmount",
          "cmdSave", "cmdClose"}},
        {"Refunds of one employee",
         made<frmTdsAdjustmentList>(),
         {"EmpList1", "CmdNew", "CmdModify", "CmdDelete", "CmdClose"}},
        {"Refund entry",
         made<frmTdsAdjustmentDetail>(),
         {"cmbMonth", "txtAdjustments", "cmbPaymentType", "txtRemarks", "CmdSave", "CmdCancel"}},
        {"Certificates",
         made<frmCertificates>(),
         {"dtpDateofIssue", "txtPlace", "txtSignatory", "txtFathersName", "txtDesignation",
          "chkIssueOnlyPartB", "txt24QQ1", "txt24QQ2", "txt24QQ3", "txt24QQ4", "txtCITAddress",
          "txtCITCity", "txtCITPincode", "chkDigitalSign", "txtExportPath", "cmdProcess", "cmd12BA",
          "cmdClose"}},
        {"Challan register",
         made<frmChallans>(),
         {"EmpList1", "CmdNew", "CmdModify", "CmdDelete", "cmdPrint", "cmdOnlinePayment",
          "CmdClose"}},
        {"Employees without a valid PAN",
         made<FrmPANList>(),
         {"fpGrid", "CmdExportResult", "CmdClose"}},
        {"Projection summary",
         made<frmTDSSummary>(),
         {"fpGrid", "cmdShowDetail", "CmdMailAllProjections", "CmdExportToExcel", "CmdTransfer",
          "cmdClose"}},
        {"Rent-free accommodation: month by month, across each month's row",
         made<frmRentFreeAccomdation>(),
         monthRows({"chkAccomdationYes", "cmbFurnishedYN", "cmbLeased", "cmbMetro", "txtLeased",
                    "txtFurnitureCost"},
                   {"cmdOk", "cmdCancel"})},
        {"Projection settings",
         made<frmProjectionInformation>(),
         {"chk80DD", "chk80DDB", "chkVerySenior80DDB", "chk80UPhysically", "chk80USevere",
          "chkISDirector", "chkIsSurchargeManually", "cmbHRARentPaid", "cmbHRACalculation",
          "chkHigherTaxRate", "cmdSave", "cmdCancel"}},
        {"Dates of tax deduction",
         made<FrmTaxPaymentDates>(),
         {"CmbMonth", "fpSpread1", "CmdSave", "CmdCancel"}},
        {"Margin setup",
         made<frmrptMarginSetup>(),
         {"txtTop", "txtLeft", "txtBottom", "txtRight", "cmdOk", "cmdClose"}},
        {"Challan entry: the distribution, then the details group by group as they stand side "
         "by side, the quarterly break-up after the amounts it shares out; the filters, opened "
         "over a disabled window, last",
         made<frmChallanAddEdit>(),
         rows({"TxtDistributionAmount",
               "CmdRedistribute",
               "CmdEmployeeFilter",
               "CmdMonthFilter",
               "CmdPaymentsFilter",
               "CmdExportToExcel",
               "fpSpread1",
               "cmbChallanNo",
               "OptCheque",
               "OptCash",
               "optTransferVoucher",
               "cmbMinorHead",
               "CmbDrawnOn",
               "CmbBank",
               "cmdAddBank",
               "txtChallanNo",
               "TxtDate",
               "TxtDateDeposit",
               "TxtInstrumentNo",
               "txtBINReceiptNo",
               "txtIncomeTax",
               "txtSurcharge",
               "txtEducationCess",
               "txtInterest",
               "txtOtherTax",
               "txt234E",
               "TxtAmount",
               "cmdIntBreakup",
               "txtQ1Int",
               "txtQ1Others",
               "txtQ2Int",
               "txtQ2Others",
               "txtQ3Int",
               "txtQ3Others",
               "txtQ4Int",
               "txtQ4Others",
               "cmdFrameOk",
               "CmdOk",
               "CmdCancel"},
              12, {"ChkMonths"}, {"CmdMonthOk", "LstPaymentFilter", "CmdPaymentOk"})},
        {"Employer banks",
         made<FrmChequePrintingBrowse>(),
         {"EmpList1", "CmdNew", "CmdModify", "CmdDelete", "CmdClose"}},
        {"Employer bank entry",
         made<FrmChequePrintingBank>(),
         {"TBGCode", "TBGDescription", "TxtBankAccountNo", "TxtBSRCode", "TxtBankAddress",
          "TxtConcernedPerson", "CmdOk", "CmdCancel"}},
        {"Online payment",
         made<FrmOnlinePaymentProcedure>(),
         {"cmdBankPayment", "CmdFAQ", "CmdClose"}},
        {"Online payment questions", made<FrmOnlinePaymentFAQ>(), {"Text1", "CmdClose"}},
        {"Report preview",
         made<FrmCrystalReportPreview>(),
         {"CmdPageSetup", "cmdMargingSetup", "CmdClose", "CRView"}},
        {"Monthly details: April to March", made<frmDeclarationMonthlyInput>(),
         monthRows({"txtAmt"}, {"cmdOk", "cmdCancel"})},
        {"Declaration report",
         made<frmEmployeeDeclarationReport>(),
         {"cmbdeclarationType", "cmdPrint", "cmdClose"}},
        {"Declaration import: the pick list, shown over the grid, after the window's buttons",
         made<frmimportDeclaration>(),
         {"txtFileName", "cmdShow", "cmbSheetName", "chkMatchAuto", "Grid", "cmdSave", "cmdClose",
          "List", "cmdListOk", "cmdCancel"}},
        {"Multiple-entry grid",
         made<frmMultipleEntryDeclaration>(),
         {"dtp1", "cmdShow", "cmdShowAll", "cmdSelectHeadings", "fpGrid", "cmdImportFromExcel",
          "CmdSave", "cmdClose", "lst", "CmdTools", "cmdHide"}},
        {"NSC calculator: date then amount, row by row, past the worked-out interest",
         made<frmNSCFrmInterestCalculator>(),
         rows({}, 20, {"txtDateofPurchase", "TxtAmount"},
              {"TxtTotalAmount", "cmdOk", "cmdCancel"})},
        {"Motor car: month by month, across each month's row", made<frmPerksMotarCar>(),
         rows({"chkSameMonths"}, 12,
              {"chkVehicle", "cmbOwner", "cmbUsage", "cmbCubic", "cmbDriver", "txtAmtReimb",
               "txtAmoutWearTear"},
              {"cmdOk", "cmdCancel"})},
        {"Income-tax settings",
         made<frmIncomeTaxSettings>(),
         {"fpGrid", "cmdSave", "cmdClose", "cmdVerifyDatabase"}},
        {"Processing report",
         made<mail::FrmGeneratePayReport>(),
         {"txtreport", "CmdPrint", "CmdOK", "CmdCancel"}},
        {"Sending mails", made<mail::FrmSendingMails>(), {"LstStatus", "CmdOk"}},
        {"Run progress: nothing takes the keys", made<FrmRunProgress>(), {}},
        {"One-employee computation",
         made<frmTDSComputation>(),
         {"EmployeeList1", "fpGrid", "CmdPreviousEmployee", "CmdNextEmployee", "CmdExport",
          "CmdPrint", "CmdClose"}},
        {"Tax still to deduct",
         made<frmTDStobededucted>(),
         {"fpGrid", "CmdExportToExcel", "cmdClose"}},
        {"Transfer of the TDS into a payroll month",
         made<FrmTDSTransferToMonth>(),
         {"CmbMonth", "CmdTransferToTDSColumn", "CmdTransferToTDSSetting", "CmdCancel"}},
        {"Paper return", made<frmHardCopy>(), {"txtFileName", "cmdShow", "cmdPrint", "cmdClose"}},
        {"Return workbook: the sheets, the buttons under them, then the movable error list",
         made<FrmQuarterlyReturn>(),
         {"fpSpread1", "CmdOk", "CmdSave", "CmdMarkNoPAN", "ChkDeleteAllowed", "CmdViewErrorList",
          "CmdCancel", "CmdErrorClose", "TVErrors"}},
    };
    // Taken by reference, since a copy would duplicate the maker and the whole list of names on
    // every turn.
    for (const WindowTabs& w : windows) {
        // Holds until the end of this turn, so a mismatch below is reported with its window's
        // label; the assertion's own line is the same for all of them.
        SCOPED_TRACE(w.window);
        // Owned here so the form stays alive while tabStops() follows its control pointers. It is
        // destroyed at the end of the turn, before the next window is built.
        const std::unique_ptr<ui::Form> form = w.make();
        // Compares the whole lists, so a missing, extra or misplaced stop fails alike. EXPECT lets
        // the loop go on after a mismatch, so one run reports every window that differs.
        EXPECT_EQ(tabStops(*form), w.order);
    }
}

}  // namespace
}  // namespace tds::app
