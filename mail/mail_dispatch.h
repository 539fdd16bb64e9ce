#pragma once
// The mail dispatch: mail mode of the report output calls SendReportMails
// after it exported every page; the dispatch picks the mail run that the
// employer's settings row asks for. Also the processing report window.
#include <string>

#include "core/report_output.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds::mail {

// Mails the exported pages whose names begin with `filePrefix`.
void SendReportMails(const std::string& filePrefix);

// The delivery that the report output's mail mode calls; the component
// registers it when it is created.
ReportMailer& mailDelivery();

// The text without any "/", "\", ":" or "|" (an employee id made a file name).
std::string RemoveSpecialChars(const std::string& text);

// Shows ProcessingReport in the report window (when it is not empty).
void ShowProcessingReport();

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
