#pragma once
// The employees, out of a list handed to it, whose PAN is not valid, each
// with whether the higher rate of sec. 206AA is marked in his projection
// settings; the "Show" button of a row opens those settings. The list can be
// exported to a workbook; an export that fails is reported and opens nothing.
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

// The texts of an SQL value list ('E001','O''Neil'): each value between
// apostrophes, an apostrophe inside it doubled. Anything outside the
// apostrophes other than commas and blanks is not part of any value.
std::vector<std::string> parseSqlValueList(const std::string& list);

class FrmPANList : public ui::Form {
  public:
    FrmPANList();

    // The employee ids to examine, as an SQL value list; set before the show.
    const std::string& prpPanEmployeeList() const { return employeeList_; }
    void prpPanEmployeeList(std::string v) { employeeList_ = std::move(v); }

    ui::Label Label{this, "Label"};
    grid::Spread fpGrid{this, "fpGrid"};
    ui::CommandButton CmdExportResult{this, "CmdExportResult"};
    ui::CommandButton CmdClose{this, "CmdClose"};
    ui::Label lbl{this, "lbl"};

  private:
    void formLoad();
    void showSettings(int row);
    void exportResult();

    std::string employeeList_;
};

}  // namespace tds
