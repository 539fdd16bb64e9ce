/*
 * Lets the user pick a report type, asks for the employees and shows the declaration report for
 * them. Printing first runs the employee selection, then prepares the report for the chosen filter
 * and type, and shows it last. The filter chosen here is written to the shared context and remains
 * after the window closes.
 */
#include "declarations/frm_employee_declaration_report.h"

#include <algorithm>

#include "core/context.h"
#include "core/report_output.h"
#include "declarations/declaration_report.h"
#include "platform/ui/form_layout.h"
#include "selection/employee_selection.h"

namespace tds {

frmEmployeeDeclarationReport::frmEmployeeDeclarationReport()
    : Form("frmEmployeeDeclarationReport") {
    Caption("Declaration Report");
    Label1.Caption("Report Type");
    cmbdeclarationType.Style(ui::ComboBox::vbComboDropdownList);
    cmdPrint.Caption("Print");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    ui::FormLayout l(*this);
    // The list takes what the title bar needs beyond the label.
    const double label = ui::captionWidth(Label1.Caption());
    // Measuring one entry is enough: "Made > Declared " consists of the same characters and "All"
    // is shorter.
    const double list =
        std::max(ui::dropDownWidth({"Declared > Made "}),
                 ui::titleWidth(Caption()) - 2 * ui::layout::kMargin - label - ui::layout::kGap);
    l.field(Label1, cmbdeclarationType, label, list).nextRow();
    l.nextRow().buttonsEndingAt({&cmdPrint, &cmdClose}, l.right());
    l.fitForm();
    onLoad = [this] {
        cmbdeclarationType.Clear();
        // The order matters, because print() passes the position and not the text: 0 for all, 1
        // for declared above made, 2 for made above declared.
        cmbdeclarationType.AddItem("All");
        cmbdeclarationType.AddItem("Declared > Made ");
        cmbdeclarationType.AddItem("Made > Declared ");
        cmbdeclarationType.ListIndex(0);
    };
    cmdPrint.onClick = [this] { print(); };
    cmdClose.onClick = [this] { Unload(); };
}

void frmEmployeeDeclarationReport::print() {
    EmployeeSelectionRequest request;
    const EmployeeSelection chosen = SelectEmployeesForRun(request);
    // Leaving before the assignment below keeps the previous filter when the selection is
    // cancelled.
    if (chosen.cancelled) return;
    Context& c = context();
    // The choice made here is the employee filter from now on.
    c.PassedEmpsFilter = chosen.employees;
    prepareEmployeeDeclarationReport(c.PassedEmpsFilter, cmbdeclarationType.ListIndex());
    ShowReport(c.CompanyName, c.CompanyAddress, {},
               "Employee Wise Declaration for Assessment Year " + c.AssessmentYear, c.TempDatabase,
               "rptEmployeeDeclaration.rpt", 0, "", false);
}

}  // namespace tds
