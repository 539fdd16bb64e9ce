#pragma once
// Progress of the long mail runs, shown on the projection window's progress
// strip whichever window started the run, and the processing report: one line
// per problem or result, shown when the run ends.
#include <string>

namespace tds {

// Shows the strip with `caption` + " Please wait while request is being
// processed.", disables the projection window and sets the bar to 0 of
// `maximum`. Loads the projection window hidden when it is not open.
void StartProgress(double maximum, const std::string& caption);
// One step more (the bar may count past its maximum).
void StepProgress();
// Fills the bar, hides the strip and enables the projection window again.
void EndProgress();

// Adds a line to ProcessingReport (each line is preceded by CR LF).
void AppendPayrollProcessingReport(const std::string& text);

}  // namespace tds
