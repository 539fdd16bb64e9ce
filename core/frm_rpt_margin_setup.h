#pragma once
// The page setup of a report: its four margins in inches, the stored ones
// (core/report_margins.h) when there are any, else the report's own.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds::report {
class Report;
}

namespace tds {

// The page setup window, opened from the preview's "&Margin Setup" after its
// five properties are set. OK stores the row (UserDefined true) and unloads;
// Close unloads without storing. Given the report, OK first lays it out at
// the margins typed and asks before it stores margins whose pages print
// some text smaller than a person reads or break blocks the report's own
// margins keep whole, saying what it measured (the smallest text, the blocks
// broken, the pages against its own margins' pages): Yes stores them, No
// keeps the window open.
class frmrptMarginSetup : public ui::Form {
  public:
    frmrptMarginSetup();

    std::string prpFortheRptName;
    double prpFortheTop = 0, prpFortheLeft = 0, prpFortheBottom = 0, prpFortheRight = 0;  // twips
    // The report whose margins these are (none: nothing is measured).
    report::Report* prpFortheReport = nullptr;

    ui::Label lblTop{this, "lblTop"};
    ui::Label lblLeft{this, "lblLeft"};
    ui::Label lblBottom{this, "lblBottom"};
    ui::Label lblRight{this, "lblRight"};
    ui::TextBox txtTop{this, "txtTop"};
    ui::TextBox txtLeft{this, "txtLeft"};
    ui::TextBox txtBottom{this, "txtBottom"};
    ui::TextBox txtRight{this, "txtRight"};
    ui::Label lblUnitTop{this, "lblUnitTop"};
    ui::Label lblUnitLeft{this, "lblUnitLeft"};
    ui::Label lblUnitBottom{this, "lblUnitBottom"};
    ui::Label lblUnitRight{this, "lblUnitRight"};
    ui::CommandButton cmdOk{this, "cmdOk"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void load();
    void save();
    bool leavesRoomOrConfirmed(double top, double left, double bottom, double right);
};

}  // namespace tds
