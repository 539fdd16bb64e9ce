#pragma once
// The certificates window: the certificate information of the year (signatory,
// place, acknowledgement numbers of the quarterly statements, the CIT's
// address), and the two runs it starts: "Process 16" builds and previews (or
// exports for digital signing) Form 16 for chosen employees, "Process 12BA"
// does the same for Form 12BA. Both recompute the employees' projection
// first. While a run goes both buttons are disabled; Close asks the run to
// stop and closes the window. An export for digital signing shows which
// certificate of how many it writes, and Close stops it between two
// certificates.
#include <functional>
#include <string>

#include "certificates/certificate_export.h"
#include "certificates/certificate_info.h"
#include "certificates/form16_schedules.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

struct EmployeeSelection;

class frmCertificates : public ui::Form {
  public:
    frmCertificates();

    // The eleven texts of the boxes, and storing them as the year's row.
    CertificateInfoRecord certificateTexts() const;
    void SaveCertificateInfo();

    // The runs (the buttons' clicks).
    void cmdProcess_Click();
    void cmd12BA_Click();

    // The Form 16 report's name for the year: newRPTForm16_<yyyy> (the year the
    // assessment year ends) when its
    // template exists, else newRPTForm16_2014; "Full" added for the full form.
    std::string form16ReportName(bool onlyPartB) const;

    // How a run chooses its employees and recomputes their projection; tests
    // replace them. The default choice is the constraint and employee
    // dialogs over the financial year; the default projection takes actual
    // bills, actual investments, actual coverage and the previous employer's
    // income, without on-spot steps. The projection returns false when it
    // was cancelled.
    std::function<EmployeeSelection()> chooseEmployees;
    std::function<bool(ui::Label&)> runProjection;

    // The summary of the latest export (for the person and for tests).
    CertificateExportSummary lastExport;

    ui::Label Label1{this, "Label1"};
    ui::DTPicker dtpDateofIssue{this, "dtpDateofIssue"};
    ui::Label Label2{this, "Label2"};
    ui::TextBox txtPlace{this, "txtPlace"};
    ui::Label Label3{this, "Label3"};
    ui::TextBox txtSignatory{this, "txtSignatory"};
    ui::Label Label4{this, "Label4"};
    ui::TextBox txtFathersName{this, "txtFathersName"};
    ui::Label Label5{this, "Label5"};
    ui::TextBox txtDesignation{this, "txtDesignation"};
    ui::Frame frameSalary{this, "frameSalary"};
    ui::Label lblQuarter1{this, "lblQuarter1"};
    ui::TextBox txt24QQ1{this, "txt24QQ1"};
    ui::Label lblQuarter2{this, "lblQuarter2"};
    ui::TextBox txt24QQ2{this, "txt24QQ2"};
    ui::Label lblQuarter3{this, "lblQuarter3"};
    ui::TextBox txt24QQ3{this, "txt24QQ3"};
    ui::Label lblQuarter4{this, "lblQuarter4"};
    ui::TextBox txt24QQ4{this, "txt24QQ4"};
    ui::Frame frameCIT{this, "frameCIT"};
    ui::Label lblCITAddress{this, "lblCITAddress"};
    ui::TextBox txtCITAddress{this, "txtCITAddress"};
    ui::Label lblCITCity{this, "lblCITCity"};
    ui::TextBox txtCITCity{this, "txtCITCity"};
    ui::Label lblCITPincode{this, "lblCITPincode"};
    ui::TextBox txtCITPincode{this, "txtCITPincode"};
    ui::CheckBox chkIssueOnlyPartB{this, "chkIssueOnlyPartB"};
    ui::CheckBox chkDigitalSign{this, "chkDigitalSign"};
    ui::TextBox txtExportPath{this, "txtExportPath"};
    ui::CommandButton cmdProcess{this, "cmdProcess"};
    ui::CommandButton cmd12BA{this, "cmd12BA"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::Label lblcaption{this, "lblcaption"};
    ui::Label lblversion{this, "lblversion"};

  private:
    void formLoad();
    void layOut();
    // Disables both run buttons for the life of a run.
    class RunGuard;
    // The chosen employees become the filter of the run; false when cancelled.
    bool chooseAndProject();
    // Shows the export's place on the status line and lets the person's
    // clicks through; Close stops the export there.
    CertificateExportProgress exportProgress();
};

}  // namespace tds
