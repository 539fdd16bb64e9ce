#include "mail/mail_dispatch.h"

#include <exception>

#include "core/context.h"
#include "core/host_messages.h"
#include "core/progress.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/frm_sending_mails.h"
#include "mail/mail_runs.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/vb_error.h"

namespace tds::mail {

std::string RemoveSpecialChars(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '/' && c != '\\' && c != ':' && c != '|') out += c;
    }
    return out;
}

void ShowProcessingReport(bool failed) {
    const std::string& report = context().ProcessingReport;
    if (report.empty()) return;
    ui::userInterface().setMousePointer(ui::vbDefault);
    if (!ui::userInterface().personAnswersMessages()) {
        // Nobody would read the window: the report is the run's message.
        const size_t first = report.find_first_not_of("\r\n");
        const std::string text = first == std::string::npos ? "" : report.substr(first);
        if (failed)
            ui::FailureMsgBox(text, ui::vbOKOnly, context().ApplicationTitle);
        else
            ui::MsgBox(text, ui::vbOKOnly, context().ApplicationTitle);
        return;
    }
    if (failed) noteReportedFailure(report);
    auto& window = ui::defaultInstance<FrmGeneratePayReport>();
    window.Load();
    window.txtreport.Text(report);
    window.ShowModal();
}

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
