#pragma once
// Progress of the long runs (the mail runs among them), shown on whichever
// display the component registered: the projection window's progress strip in
// the running component. With none registered the calls do nothing, so the
// shared routines never depend on a window of their own. Also the processing
// report: one line per problem or result, shown when the run ends.
#include <functional>
#include <string>

namespace tds {

namespace ui {
class Label;
}

// Where progress is drawn. The projection window provides one; the component
// registers it when it is created.
class ProgressDisplay {
  public:
    virtual ~ProgressDisplay() = default;
    virtual void start(double maximum, const std::string& caption) = 0;
    virtual void step() = 0;
    virtual void end() = 0;
};

// Installs the display the progress routines draw on (nullptr: none). The
// display must outlive its registration.
void registerProgressDisplay(ProgressDisplay* display);

// Shows the strip with `caption` + " Please wait while request is being
// processed.", disables the projection window and sets the bar to 0 of
// `maximum`. Loads the projection window hidden when it is not open.
void StartProgress(double maximum, const std::string& caption);
// One step more (the bar may count past its maximum).
void StepProgress();
// Fills the bar, hides the strip and enables the projection window again.
void EndProgress();

// The progress captions of a long run (a projection) shown in a label: each
// caption is written into the label and the message loop runs once, so the
// label is drawn and a Cancel reaches the run. The label must outlive the
// receiver.
std::function<void(const std::string&)> LabelProgress(ui::Label& label);

// Adds a line to ProcessingReport (each line is preceded by CR LF).
void AppendPayrollProcessingReport(const std::string& text);

}  // namespace tds
