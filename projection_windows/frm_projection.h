#pragma once
// The projection window: the options of a projection run, the date of revision
// the projection reports print, the sec. 206AA counts of the employees paid in
// the year without a valid PAN, and the progress strip along its bottom edge
// that the mail runs drive.
//
// "&Process Projection" runs the employee selection, makes the chosen
// employees the employee filter and runs the projection once, or twice when
// the settings key ONSPOTDED is "YES" and the coverage is projected (step 1
// takes the on-spot snapshot, step 2 spreads it). While a run goes, every
// control that starts something is disabled and only "Cancel" is live;
// "Cancel" stops the run at its next test and unloads the window. A finished
// run opens the projection summary, or mails the chosen report with "&Email"
// ticked.
//
// The window is one shared instance (ui::defaultInstance): other windows read
// its date of revision and the mail runs drive its strip through it.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/vb/variant.h"
#include "projection/projection_run.h"
#include "projection_windows/projection_window_records.h"

namespace tds {

class FrmProjection : public ui::Form {
  public:
    FrmProjection();
    ~FrmProjection() override;

    // Runs the two selection dialogs; on OK sets PassedEmpsFilter and the
    // report name and gives true, false when either dialog is cancelled.
    bool ApplyEmployeeFilter();

    // The report the last successful selection chose ("" before the first).
    const std::string& reportName() const { return reportName_; }
    // The quoted ids of everybody paid in a payroll month of the year, in
    // order of first appearance ('E001','E002'), computed at load.
    const std::string& paidEmployees() const { return paidEmployees_; }

    // The projection run the window starts, its steps (the engine's
    // RunTaxProjectionSteps, its captions in lblCaption); replaceable so that
    // a test can watch the choices.
    using ProjectionRun = std::function<bool(const std::vector<ProjectionOptions>& steps,
                                             const ProjectionProgress& progress)>;
    ProjectionRun runProjection;

    ui::Label Label1{this, "Label1"};
    ui::ComboBox cmbReimbLimit{this, "cmbReimbLimit"};
    ui::Label Label2{this, "Label2"};
    ui::ComboBox cmbInvestments{this, "cmbInvestments"};
    ui::Label Label3{this, "Label3"};
    ui::DTPicker dtpRevi{this, "dtpRevi"};
    ui::Frame Frame1{this, "Frame1"};
    ui::OptionButton optProjected{this, "optProjected"};
    ui::OptionButton optActual{this, "optActual"};
    ui::Label lbl206AA{this, "lbl206AA"};
    ui::CommandButton cmdShowList{this, "cmdShowList"};
    ui::CheckBox chkPreviousEmployer{this, "chkPreviousEmployer"};
    ui::CheckBox ChkEmail{this, "ChkEmail"};
    ui::CommandButton CmdProjection{this, "CmdProjection"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::Label lblCaption{this, "lblCaption"};
    ui::Label lblversion{this, "lblversion"};
    // The progress strip.
    ui::PictureBox PicProgress{this, "PicProgress"};
    ui::ProgressBar AP{this, "AP"};
    ui::Label LblProgress{this, "LblProgress"};

  private:
    void layOut();
    // The caption the window shows for an assessment year ("20162017").
    static std::string windowCaption(const std::string& assessmentYear);
    void formLoad();
    void processProjection();
    // The runs of one press; false when a run was cancelled.
    bool runTheProjection();
    // The summary window on the results, or the mail of the chosen report.
    void showResults();
    void showList();
    // Enables or disables every control that starts something (all but Cancel).
    void enableStartControls(bool enabled);
    std::string GetEmployeesWithSalary();
    void countEmployeesWithoutPan();

    std::string reportName_;
    std::string paidEmployees_;
};

}  // namespace tds
