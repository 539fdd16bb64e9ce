#pragma once
// The employees who still owe tax that has not been deducted, shown before
// the fourth quarter's return opens: the projection summary's figures of
// every employee whose balance is above 0, with his PAN, one employee's
// projection report ("Detail") and the grid's export.
#include <string>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmTDStobededucted : public ui::Form {
  public:
    frmTDStobededucted();

    const std::string& SelectedReport() const { return selectedReport_; }
    void SelectedReport(std::string v) { selectedReport_ = std::move(v); }

    ui::Label Label{this, "Label"};
    grid::Spread fpGrid{this, "fpGrid"};
    ui::CommandButton CmdExportToExcel{this, "CmdExportToExcel"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void formLoad();
    void detail(int row);

    std::string selectedReport_;
};

}  // namespace tds
