#pragma once
// The end of every mail run: its processing report (ProcessingReport of the
// component's context) shown to the person, or told to the host where nobody
// would read a window.

namespace tds::mail {

// Shows ProcessingReport (when it is not empty) in the report window,
// FrmGeneratePayReport, or as a message where no person would read it (no
// user interface installed, or windows drawn for nobody). `failed`: the run left mails unsent,
// which the host hears of (core/host_messages.h).
void ShowProcessingReport(bool failed = false);

}  // namespace tds::mail
