/*
 * Ends a mail run by giving its report to a person in a modal window or, where no person answers
 * messages, to a message call chosen by `failed`.
 */
#include "mail/processing_report.h"

#include <string>

#include "core/context.h"
#include "core/host_messages.h"
#include "mail/frm_generate_pay_report.h"
#include "platform/ui/user_interface.h"

namespace tds::mail {

void ShowProcessingReport(bool failed) {
    const std::string& report = context().ProcessingReport;
    if (report.empty()) return;
    ui::userInterface().setMousePointer(ui::vbDefault);
    if (!ui::userInterface().personAnswersMessages()) {
        // Nobody would read the window: the report is the run's message.
        const size_t first = report.find_first_not_of("\r\n");
        // Leading line breaks go, so "\r\n\r\nDone" becomes "Done"; a report of nothing but line
        // breaks gives an empty text.
        const std::string text = first == std::string::npos ? "" : report.substr(first);
        if (failed)
            ui::FailureMsgBox(text, ui::vbOKOnly, context().ApplicationTitle);
        else
            ui::MsgBox(text, ui::vbOKOnly, context().ApplicationTitle);
        return;
    }
    // Noted ahead of the window, because ShowModal holds the run until the person closes it.
    if (failed) noteReportedFailure(report);
    auto& window = ui::defaultInstance<FrmGeneratePayReport>();
    window.Load();
    window.txtreport.Text(report);
    window.ShowModal();
}

}  // namespace tds::mail
