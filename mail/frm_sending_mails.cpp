/*
 * Builds the status window of the SMTP mail run and connects it to that run. SendThroughSMTP,
 * which the dispatch calls on the shared instance, loads the window first and fills a display with
 * callbacks that write into its list and label. The run gets that display and both recordsets, but
 * no reference to the form.
 */
#include "mail/frm_sending_mails.h"

#include "mail/mail_runs.h"
#include "platform/ui/form_layout.h"

namespace tds::mail {

FrmSendingMails::FrmSendingMails() : Form("FrmSendingMails") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdOk);
    Caption("Sending Mails Status");
    CmdOk.Caption("&Ok");
    // The status lines over the whole width, the progress line and Ok below.
    ui::FormLayout l(*this);
    const double width = 7200;
    l.place(LstStatus, width, 3600).nextRow();
    // The label gives up the width of the button and one gap, so Ok ends level with the list
    // above.
    l.place(lblprogress, width - ui::layout::kButtonWidth - ui::layout::kGap).buttons({&CmdOk});
    l.fitForm();
    CmdOk.onClick = [this] { Unload(); };
}

FrmSendingMails& sendingMailsWindow() {
    return ui::defaultInstance<FrmSendingMails>();
}

void FrmSendingMails::SendThroughSMTP(db::Recordset& RecMails, db::Recordset& RecCompany,
                                      std::string fileheading) {
    if (!Loaded()) Load();
    SmtpRunDisplay display;
    display.statusLine = [this](const std::string& line) {
        LstStatus.AddItem(line);
        LstStatus.ListIndex(-1);
    };
    display.progress = [this](const std::string& text) { lblprogress.Caption(text); };
    SendMailsThroughSMTP(RecMails, RecCompany, fileheading, display);
}

}  // namespace tds::mail
