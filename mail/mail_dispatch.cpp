#include "mail/mail_dispatch.h"

#include <algorithm>
#include <exception>

#include "core/context.h"
#include "core/progress.h"
#include "mail/frm_sending_mails.h"
#include "mail/mail_runs.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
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

FrmGeneratePayReport::FrmGeneratePayReport() : Form("FrmGeneratePayReport") {
    Caption("Report");
    CmdPrint.Caption("Print");
    CmdOK.Caption("Ok");
    CmdCancel.Caption("Close");
    CmdCancel.Cancel(true);
    CmdPrint.Visible(false);
    CmdOK.Visible(false);
    // The report fills the upper part; Print at the left under it, Ok and
    // Close at the right.
    ui::FormLayout l(*this);
    const double width = 9000;
    l.place(txtreport, width, 5400).nextRow();
    l.buttons({&CmdPrint});
    l.buttonsEndingAt({&CmdOK, &CmdCancel}, ui::layout::kMargin + width);
    l.fitForm();
    onLoad = [this] { CmdPrint.Visible(true); };
    CmdCancel.onClick = [this] {
        Cancelled = true;
        Unload();
    };
    CmdOK.onClick = [this] {
        Cancelled = false;
        Unload();
    };
    CmdPrint.onClick = [this] { printReport(); };
}

void FrmGeneratePayReport::printReport() {
    // The selected text when some is selected, else the whole report, where
    // the person chooses in the print dialog (a printer, or a PDF file).
    // Cancel prints nothing and says nothing; a print that fails is told.
    const std::string& all = txtreport.Text();
    const auto start = static_cast<std::size_t>(std::max(0, txtreport.SelStart()));
    const std::string text =
        txtreport.SelLength() > 0 && start < all.size()
            ? all.substr(start, static_cast<std::size_t>(txtreport.SelLength()))
            : all;
    try {
        ui::userInterface().printText(text, Caption());
    } catch (const vb::VbError& e) {
        ui::MsgBox(e.description(), ui::vbExclamation, context().ApplicationTitle);
    }
}

void ShowProcessingReport() {
    const std::string& report = context().ProcessingReport;
    if (report.empty()) return;
    ui::userInterface().setMousePointer(ui::vbDefault);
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
            ShowProcessingReport();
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
        // The run stopped: its progress display ends, and what it did so far
        // is reported with the reason it stopped.
        EndProgress();
        ui::MsgBox(description);
        if (!context().ProcessingReport.empty()) {
            AppendPayrollProcessingReport("The mail run stopped: " + description);
            ShowProcessingReport();
        }
    }
}

}  // namespace tds::mail
