#pragma once
// The mail dispatch: mail mode of the report output calls SendReportMails
// after it exported every page; the dispatch picks the mail run that the
// employer's settings row asks for, and shows its processing report.
#include <string>

#include "core/report_output.h"

namespace tds::mail {

// Mails the exported pages whose names begin with `filePrefix`.
void SendReportMails(const std::string& filePrefix);

// The delivery that the report output's mail mode calls; the component
// registers it when it is created.
ReportMailer& mailDelivery();

// The text without any "/", "\", ":" or "|" (an employee id made a file name).
std::string RemoveSpecialChars(const std::string& text);

// Shows ProcessingReport (when it is not empty) in the report window,
// FrmGeneratePayReport, or as a message where no person would read it (no
// user interface installed, or windows drawn for nobody). `failed`: the run left mails unsent,
// which the host hears of (core/host_messages.h).
void ShowProcessingReport(bool failed = false);

}  // namespace tds::mail
