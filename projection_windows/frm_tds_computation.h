#pragma once
// The one-employee computation window: the employees of the host's filter in
// a list, and for the employee the list stands on, the tax computation of the
// year on actual figures (a projection run for him alone) shown as the lines
// of his printable projection sheet, heading and amount, bold where the sheet
// is bold. The computation can be printed ("rptTDSComputation") and the grid
// exported to a workbook.
//
// A computation runs the projection with a one-employee filter of its own:
// the host's employee filter is put back when the run ends, however it ends,
// so the host's next action works on the employees it chose. The busy flag
// and the window's enabled state are restored on every path too.
#include <string>

#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/record_list.h"

namespace tds {

class frmTDSComputation : public ui::Form {
  public:
    frmTDSComputation();

    // Makes the computation of the list's current employee and fills the grid.
    void ProcessComputation();

    // The list's rows (its recordset) and the row it stands on.
    db::Recordset& employees() { return employees_; }
    bool busy() const { return busy_; }

    ui::RecordList EmployeeList1{this, "EmployeeList1"};
    grid::Spread fpGrid{this, "fpGrid"};
    ui::CommandButton CmdNextEmployee{this, "CmdNextEmployee"};
    ui::CommandButton CmdPreviousEmployee{this, "CmdPreviousEmployee"};
    ui::CommandButton CmdExport{this, "CmdExport"};
    ui::CommandButton CmdPrint{this, "CmdPrint"};
    ui::CommandButton CmdClose{this, "CmdClose"};
    ui::Label lblcaption{this, "lblcaption"};
    ui::Label lblversion{this, "lblversion"};

    // The list's field list: field names; column widths; column captions.
    static constexpr const char* kFieldList =
        "EmpId,Name,BDescription,DPDescription,GDescription,DDescription;"
        "900,3500,1000,2000,1100,1700;Emp Code,Name,Branch,Department,Grade,Designation";

  private:
    void layOut();
    void formLoad();
    // The list reports a new current row: the window is disabled while the
    // computation runs.
    void rowChanged();
    void emptyGrid();
    void fillGrid(const std::string& empId, const std::string& name, db::Recordset& lines);
    void nextEmployee();
    void previousEmployee();
    void print();
    void exportToExcel();
    bool onARow() const;
    std::string currentEmpId() const;
    // The list reports its current row when it differs from the one last
    // reported (none when the window opens).
    void reportRow();

    db::Recordset employees_;
    bool busy_ = false;
    std::string shownEmpId_;
};

}  // namespace tds
