#pragma once
// The window in which a report prepared by ShowReport is shown: the viewer
// with its page navigation, and three buttons to choose the printer, set this
// report's page margins and close. ShowReport makes a new one for every call;
// in mail mode it is never shown and only its viewer counts the pages.
#include <string>

#include "platform/report/viewer/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class FrmCrystalReportPreview : public ui::Form {
  public:
    FrmCrystalReportPreview();

    // The report name as the caller of ShowReport gave it: the margins' key.
    std::string prpFortheRptName;

    // Applies the stored margins of prpFortheRptName to the viewer's report
    // and refreshes the viewer. Not guarded: a failure rises to the caller.
    void SetMargins();

    ui::PictureBox PicLeft{this, "PicLeft"};
    ui::CommandButton CmdPageSetup{this, "CmdPageSetup"};
    ui::CommandButton cmdMargingSetup{this, "cmdMargingSetup"};
    ui::CommandButton CmdClose{this, "CmdClose"};
    ui::PictureBox Image8{this, "Image8"};
    report::ReportViewer CRView{this, "CRView"};

  private:
    void enableButtons(bool on);
    void layoutViewer();
    void choosePrinter();
    void marginSetup();
};

}  // namespace tds
