#include "declarations/declaration_report.h"

#include "platform/vb/vb_error.h"

namespace tds {

namespace {
// The report output is not part of this build yet: say so rather than pretend
// the report was shown or mailed.
[[noreturn]] void reportOutputMissing() {
    throw vb::VbError(vb::kInvalidProcedureCall,
                      "The declaration report cannot be shown: report output is not available");
}
}  // namespace

void ShowDeclarationReport(const std::string&) {
    reportOutputMissing();
}
void MailDeclarationReport(const std::string&) {
    reportOutputMissing();
}

}  // namespace tds
