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

#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "platform/ui/form.h"
#include "projection_windows/frm_projection.h"
#include "return_support/frm_return_info.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

// The names of the controls Tab can stop at, in tab order.
std::vector<std::string> tabStops(const ui::Form& form) {
    std::vector<ui::Control*> order = form.controls();
    std::stable_sort(order.begin(), order.end(), [](const ui::Control* a, const ui::Control* b) {
        return a->TabIndex() < b->TabIndex();
    });
    std::vector<std::string> names;
    for (const ui::Control* c : order)
        if (c->focusable() && c->TabStop() && c->typeName() != "PictureBox")
            names.push_back(c->Name());
    return names;
}

struct WindowTabs {
    std::string window;
    std::function<std::unique_ptr<ui::Form>()> make;
    std::vector<std::string> order;
};

template <class F>
std::function<std::unique_ptr<ui::Form>()> made() {
    return [] { return std::make_unique<F>(); };
}

TEST(TabOrder, EveryWindowIsWalkedInTheOrderItsControlsStand) {
    const std::vector<WindowTabs> windows = {
        {"Declaration Add/Edit: the two amounts, then the buttons beside them",
         made<frmDecalarationDetail>(),
         {"cmbDecalarationType", "dtpDeclartion", "txtDeclaration", "cmdMonthlyDeclared",
          "txtDecalartionActual", "cmdMonthlyActual", "cmdTransfer", "cmdNSCCalculator",
          "txtRemarks", "cmdSave", "cmdCancel"}},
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
    };
    for (const WindowTabs& w : windows) {
        SCOPED_TRACE(w.window);
        const std::unique_ptr<ui::Form> form = w.make();
        EXPECT_EQ(tabStops(*form), w.order);
    }
}

}  // namespace
}  // namespace tds::app
