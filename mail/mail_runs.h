#pragma once
// The mail runs over the report pages that mail mode exported, one page per
// employee, into the folder Mails under the component's folder: each page's
// employee id is read after its label, the employee's address looked up, and
// the page's PDF sent to him alone. Every problem and (SMTP run) every
// result is logged in ProcessingReport, which is shown at the end.
//
// Safety of the page walk: a page is sent only when every employee code
// printed on it is the same code and that code is an employee's id exactly
// as written (not a look-alike in another letter case); a page naming two
// employees is logged and not sent.
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds::mail {

class clsSendMail;

// The status window of the SMTP run; loaded, never shown, by the run.
class FrmSendingMails : public ui::Form {
  public:
    FrmSendingMails();
    ~FrmSendingMails() override;

    ui::ListBox LstStatus{this, "LstStatus"};
    ui::Label lblprogress{this, "lblprogress"};
    ui::CommandButton CmdOk{this, "CmdOk"};

    void SendThroughSMTP(db::Recordset& RecMails, db::Recordset& RecCompany,
                         std::string fileheading);
    // One message over SMTP with implicit TLS, built from the client's
    // properties; false with the reason in `errorText`.
    bool SendThroughCDO(clsSendMail& client, std::string& errorText);

    // The event handlers of the run's client.
    void poSendMail_SendSuccesful();
    void poSendMail_SendFailed(const std::string& Explanation);
    void poSendMail_Status(const std::string& Status);
    void poSendMail_Progress(int PercentComplete);

    clsSendMail* client() { return poSendMail_.get(); }

  private:
    std::unique_ptr<clsSendMail> poSendMail_;
    std::string currentRecipient_;
};

// The shared instance of the status window.
FrmSendingMails& sendingMailsWindow();

void SendThroughOutlook(db::Recordset& RecMails, db::Recordset& RecCompany,
                        std::string fileheading);
void SendThroughMAPI(db::Recordset& RecMails, db::Recordset& RecCompany, std::string fileheading);

// ---- the exported-report loop, shared by the three runs ----------------------

// The labels that precede the employee id on a page, in the order searched;
// the last is the first line of MailId.txt (or "NOTEXTFOUND").
std::vector<std::string> employeeLabels();

// The highest page number among the ".rtf" files of `folder` for `prefix`.
int highestPageNumber(const std::string& folder, const std::string& prefix);

// What a page says about its employee.
struct PageEmployee {
    bool hasColourGroup = false;  // the text holds "\cf1"
    bool labelFound = false;
    std::string id;          // after the winning label
    bool consistent = true;  // every labelled code on the page is `id`
};
PageEmployee readPageEmployee(const std::string& rtfText, const std::vector<std::string>& labels);

}  // namespace tds::mail
