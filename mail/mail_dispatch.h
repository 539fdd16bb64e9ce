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

}  // namespace tds::mail
