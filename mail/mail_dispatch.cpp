#include "mail/mail_dispatch.h"

#include <exception>

#include "core/context.h"
#include "core/progress.h"
#include "mail/frm_sending_mails.h"
#include "mail/mail_runs.h"
#include "mail/processing_report.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/vb_error.h"

namespace tds::mail {

namespace {
class MailDelivery : public ReportMailer {
  public:
    void SendReportMails(const std::string& prefix) override { mail::SendReportMails(prefix); }
};
}  // namespace

ReportMailer& mailDelivery() {
    static MailDelivery delivery;
    return delivery;
}

void SendReportMails(const std::string& filePrefix) {
    try {
        context().ProcessingReport.clear();
        auto& company = *context().CompanyDatabase;
        db::Recordset addresses = openMailAddresses(company);
        if (addresses.Eof() && addresses.Bof()) {
            context().ProcessingReport = "E-mail Id for employees not specified.";
            // Shown, so the person learns that nobody was mailed.
            ShowProcessingReport(true);
            return;
        }
        db::Recordset settings = openMailSettings(company);
        auto flag = [&settings](const char* field) {
            const vb::Variant& v = settings[field];
            return !v.isNull() && v.toBool();
        };
        if (flag("OutlookObject")) {
            SendThroughOutlook(addresses, settings, filePrefix);
        } else if (flag("MAPIObject")) {
            SendThroughMAPI(addresses, settings, filePrefix);
        } else {
            sendingMailsWindow().SendThroughSMTP(addresses, settings, filePrefix);
        }
        settings.Close();
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        std::string description = e.what();
        if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e))
            description = vbError->description();
        // The run stopped: its progress display ends, and the reason it
        // stopped is told once: in the processing report, after what the run
        // did so far, or alone when the run had not begun its report.
        EndProgress();
        if (context().ProcessingReport.empty()) {
            ui::FailureMsgBox(description);
            return;
        }
        AppendPayrollProcessingReport("The mail run stopped: " + description);
        ShowProcessingReport(true);
    }
}

}  // namespace tds::mail
