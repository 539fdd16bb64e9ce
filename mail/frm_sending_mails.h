#pragma once
// The status window of the SMTP mail run: the run's status lines, its
// progress and Ok. The run itself (mail/mail_runs.h) tells the window what to
// show; the window is loaded, never shown, by the run.
#include <string>

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds::mail {

class FrmSendingMails : public ui::Form {
  public:
    FrmSendingMails();

    ui::ListBox LstStatus{this, "LstStatus"};
    ui::Label lblprogress{this, "lblprogress"};
    ui::CommandButton CmdOk{this, "CmdOk"};

    // Loads the window and runs the SMTP run over the exported pages with the
    // window as its display.
    void SendThroughSMTP(db::Recordset& RecMails, db::Recordset& RecCompany,
                         std::string fileheading);
};

// The shared instance of the status window.
FrmSendingMails& sendingMailsWindow();

}  // namespace tds::mail
