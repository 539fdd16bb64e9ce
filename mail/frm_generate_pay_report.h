#pragma once
// The processing report window: the report a run kept (ProcessingReport of
// the context, as the mail runs fill it) in a text box, with Print, Ok and
// Close. mail::ShowProcessingReport shows it.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds::mail {

class FrmGeneratePayReport : public ui::Form {
  public:
    FrmGeneratePayReport();
    ui::RichTextBox txtreport{this, "txtreport"};
    ui::CommandButton CmdPrint{this, "CmdPrint"};
    ui::CommandButton CmdOK{this, "CmdOK"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};
    bool Cancelled = false;

  private:
    void printReport();
};

}  // namespace tds::mail
