/*
 * Lists the employees that match prpALLEmpids and acts as the starting point for the windows that
 * work on them. The caller sets the filter before showing the form, since the rows are read on
 * load. Handlers for one employee first check for a current row, then copy its EmpId into the new
 * window and show it modally. The windows for all declarations and for the report need no row and
 * open directly.
 */
#include "declarations/frm_declaration_employee_list.h"

#include <algorithm>
#include <memory>

#include "challans/frm_tds_refunds.h"
#include "core/context.h"
#include "declarations/declaration_records.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_employee_declaration_report.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "declarations/frm_perks_motar_car.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "projection_windows/frm_projection_information.h"
#include "projection_windows/frm_rent_free_accomdation.h"

namespace tds {

namespace {

// The list's field list: field names; column widths; column captions.
constexpr const char* kFieldList =
    "EmpId,Name,BDescription,DPDescription,GDescription,DDescription;1000,3000,1000,2000,2000,"
    "2000;Emp Code,Name,Branch,Department,Grade,Designation";

}  // namespace

FrmDeclarationEmployeeList::FrmDeclarationEmployeeList() : Form("FrmDeclarationEmployeeList") {
    ControlBox(false);  // it closes only through its own buttons
    // With the control box gone, a request to close the form is carried out as a press of Close,
    // so it ends in the same Unload.
    closeRequestPresses(cmdClose);
    Caption("Employees Declaration");
    cmdShowDetails.Caption("Employees &Declarations");
    cmdShowDetails.FontBold(true);
    cmdShowDetails.Default(true);
    cmdShowAllDetails.Caption("&All Employees Declaration");
    cmdShowAllDetails.FontBold(true);
    cmdPrint.Caption("Print");
    cmdPrint.FontBold(true);
    cmdProjectionSettings.Caption("Projection Settings");
    CmdRentFreeSettings.Caption("Rent Free Accomodation Settings");
    Command1.Caption("Motar Car Settings");
    cmdShowTdsAdjustment.Caption("TDS Adjustment");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    lblversion.Alignment(ui::vbRightJustify);
    lblversion.FontSize(6.75);
    // The list, the version under its right end, the buttons in one row below
    // in the order they act on (the employee first, then all employees).
    const auto row = {&cmdShowDetails,
                      &cmdShowAllDetails,
                      &cmdPrint,
                      &cmdProjectionSettings,
                      &CmdRentFreeSettings,
                      &Command1,
                      &cmdShowTdsAdjustment,
                      &cmdClose};
    // The wider of list and button row decides, so neither sticks out past the other. The list's
    // columns alone add up to 11000 (1000 + 3000 + 1000 + 2000 + 2000 + 2000).
    const double width = std::max(ui::fieldListWidth(kFieldList), ui::buttonRowWidth(row));
    ui::FormLayout l(*this);
    l.place(EmployeeList1, width, 4500).nextRow();
    // Starting 2500 before the list's right edge with a width of 2500 makes the label end exactly
    // where the list ends.
    l.toX(ui::layout::kMargin + width - 2500).place(lblversion, 2500, 210).nextRow();
    l.buttons(row);
    l.fitForm();

    onLoad = [this] { formLoad(); };
    cmdShowDetails.onClick = [this] {
        // An empty list has no current row, and current() does not check for one itself, so the
        // test must come before the first field is read.
        if (!EmployeeList1.hasCurrentRow()) return;
        auto list = std::make_unique<frmDecalarationList>();
        list->prpEmpid = current("EmpId");
        list->ShowModal();
    };
    cmdShowAllDetails.onClick = [] {
        auto grid = std::make_unique<frmMultipleEntryDeclaration>();
        grid->ShowModal();
    };
    cmdPrint.onClick = [] {
        auto report = std::make_unique<frmEmployeeDeclarationReport>();
        report->ShowModal();
    };
    cmdProjectionSettings.onClick = [this] {
        if (!EmployeeList1.hasCurrentRow()) return;
        auto settings = std::make_unique<frmProjectionInformation>();
        settings->prpEmpid(current("EmpId"));
        // PAN is not among the displayed columns, so the recordset has to supply it in addition to
        // the fields named in kFieldList.
        settings->prpEmpPAN(current("PAN"));
        settings->ShowModal();
    };
    CmdRentFreeSettings.onClick = [this] {
        if (!EmployeeList1.hasCurrentRow()) return;
        // This window is a shared instance that the handler does not own, unlike the others, which
        // are created for one showing and destroyed when the handler ends. It may still hold
        // values from an earlier showing, so the employee is set again before each one.
        auto& rentFree = ui::defaultInstance<frmRentFreeAccomdation>();
        rentFree.prpEmpid(current("EmpId"));
        rentFree.ShowModal();
    };
    Command1.onClick = [this] {
        if (!EmployeeList1.hasCurrentRow()) return;
        auto car = std::make_unique<frmPerksMotarCar>();
        car->prpEmpid = current("EmpId");
        car->ShowModal();
    };
    cmdShowTdsAdjustment.onClick = [this] {
        if (!EmployeeList1.hasCurrentRow()) return;
        auto refunds = std::make_unique<frmTdsAdjustmentList>();
        refunds->prpEmpid = current("EmpId");
        refunds->ShowModal();
    };
    cmdClose.onClick = [this] { Unload(); };
}

// The recordset is attached first, then the columns are described, and only then are the rows
// drawn, as RefreshRows needs both.
void FrmDeclarationEmployeeList::formLoad() {
    EmployeeList1.setRecordset(openDeclarationEmployees(prpALLEmpids));
    EmployeeList1.FieldListText(kFieldList);
    EmployeeList1.RefreshRows();
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
}

// Returns a copy of the text, so the value stays valid after the recordset moves on. Callers must
// make sure there is a current row.
std::string FrmDeclarationEmployeeList::current(const char* field) {
    const vb::Variant& v = EmployeeList1.recordset()[field];
    return v.isNull() ? "" : v.toString();
}

}  // namespace tds
