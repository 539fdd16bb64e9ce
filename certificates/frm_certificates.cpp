#include "certificates/frm_certificates.h"

#include <exception>

#include "certificates/certificate_lookups.h"
#include "certificates/certificate_runs.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "core/context.h"
#include "core/progress.h"
#include "core/report_output.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/report/template.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/projection_run.h"
#include "selection/employee_selection.h"

namespace tds {

// The run buttons are disabled while a run is under way. The focus they lose
// meanwhile comes back to the button pressed when the run ends (or its
// employee choice is cancelled), so a Space typed next presses it again
// rather than untick the box Tab would reach after it.
class frmCertificates::RunGuard {
  public:
    explicit RunGuard(frmCertificates& f) : f_(f), pressed_(f.ActiveControl()) {
        f_.cmdProcess.Enabled(false);
        f_.cmd12BA.Enabled(false);
    }
    ~RunGuard() {
        f_.cmdProcess.Enabled(true);
        f_.cmd12BA.Enabled(true);
        if (!pressed_ || !f_.Visible() || !pressed_->reachable()) return;
        try {
            f_.moveFocus(pressed_);
        } catch (const std::exception&) {
            // The focus stays where it is; the run has ended either way.
        }
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    frmCertificates& f_;
    ui::Control* pressed_;
};

frmCertificates::frmCertificates() : Form("frmCertificates") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdClose);
    Width(9285);
    Height(6315);
    Label1.Caption("Date of Issue :");
    Label2.Caption("Place of Issue :");
    Label3.Caption("Signatory :");
    Label4.Caption("Father's Name :");
    Label5.Caption("Designation :");
    frameSalary.Caption("Salary (Acknowledgement No.)");
    lblQuarter1.Caption("Quarter 1");
    lblQuarter2.Caption("Quarter 2");
    lblQuarter3.Caption("Quarter 3");
    lblQuarter4.Caption("Quarter 4");
    for (ui::TextBox* q : {&txt24QQ1, &txt24QQ2, &txt24QQ3, &txt24QQ4}) q->MaxLength(15);
    frameCIT.Caption("CIT Address");
    lblCITAddress.Caption("Address");
    lblCITCity.Caption("City");
    lblCITPincode.Caption("PinCode");
    txtCITAddress.MaxLength(255);
    txtCITCity.MaxLength(50);
    txtCITPincode.MaxLength(50);
    chkIssueOnlyPartB.Caption("Issue Only Part B of Form16");
    chkDigitalSign.Caption("Export for Digital Signtaure");
    cmdProcess.Caption("Process 16");
    cmd12BA.Caption("Process 12BA");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    lblcaption.Caption("");
    lblversion.Caption("-----------------");
    lblversion.Alignment(ui::vbRightJustify);
    lblversion.FontSize(6.75);
    layOut();

    chooseEmployees = [] {
        EmployeeSelectionRequest request;
        request.forceFnfEmployees = true;  // full-and-final settlements are listed too
        return SelectEmployeesForRun(request);
    };
    runProjection = [](ui::Label& label) {
        return RunTaxProjection({.reimbursementLimit = true, .previousEmployerIncome = true},
                                LabelProgress(label));
    };

    onLoad = [this] { formLoad(); };
    cmdProcess.onClick = [this] { cmdProcess_Click(); };
    cmd12BA.onClick = [this] { cmd12BA_Click(); };
    cmdClose.onClick = [this] {
        context().ProjectionCancelled = true;
        Unload();
    };
}

void frmCertificates::layOut() {
    // Left column: the labelled boxes, then the buttons.
    ui::Label* labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    ui::Control* boxes[] = {&dtpDateofIssue, &txtPlace, &txtSignatory, &txtFathersName,
                            &txtDesignation};
    for (int i = 0; i < 5; ++i) {
        labels[i]->Move(120, 240 + i * 420, 1500, 300);
        boxes[i]->Move(1680, 200 + i * 420, 2900, 315);
    }
    chkIssueOnlyPartB.Move(120, 2460, 3000, 255);
    // Right column: the acknowledgement numbers, the CIT's address, the export.
    // An acknowledgement number has fifteen digits: each quarter's box is
    // wide enough for all of them, two boxes to a row under their labels.
    frameSalary.Move(4800, 240, 4300, 1560);
    ui::Label* quarterLabels[] = {&lblQuarter1, &lblQuarter2, &lblQuarter3, &lblQuarter4};
    ui::TextBox* quarters[] = {&txt24QQ1, &txt24QQ2, &txt24QQ3, &txt24QQ4};
    for (int i = 0; i < 4; ++i) {
        quarterLabels[i]->Container(&frameSalary);
        quarters[i]->Container(&frameSalary);
        const double left = 120 + (i % 2) * 2110, top = 270 + (i / 2) * 630;
        quarterLabels[i]->Move(left, top, 1950, 255);
        quarters[i]->Move(left, top + 255, 1950, 315);
    }
    // The CIT's address takes up to 255 characters: its box is the frame's
    // width and tall enough to show all of them, its lines wrapped; the city
    // and the PIN code share the row under it.
    frameCIT.Move(4800, 1860, 4300, 2430);
    ui::Label* citLabels[] = {&lblCITAddress, &lblCITCity, &lblCITPincode};
    ui::TextBox* cit[] = {&txtCITAddress, &txtCITCity, &txtCITPincode};
    for (int i = 0; i < 3; ++i) {
        citLabels[i]->Container(&frameCIT);
        cit[i]->Container(&frameCIT);
    }
    txtCITAddress.MultiLine(true);
    lblCITAddress.Move(120, 270, 900, 255);
    txtCITAddress.Move(120, 525, 4060, 1380);
    lblCITCity.Move(120, 1995, 500, 255);
    txtCITCity.Move(620, 1965, 1500, 315);
    lblCITPincode.Move(2220, 1995, 750, 255);
    txtCITPincode.Move(2970, 1965, 1210, 315);
    chkDigitalSign.Move(4800, 4350, 2600, 255);
    txtExportPath.Move(4800, 4620, 4300, 315);
    lblversion.Move(7400, 0, 1700, 200);
    // The buttons in a row below every choice they act on.
    cmdProcess.Move(120, 5070, 1400, 400);
    cmd12BA.Move(1620, 5070, 1400, 400);
    cmdClose.Move(3120, 5070, 1400, 400);
    // The status line along the bottom, the window's width: it names the
    // certificate being exported and its file.
    lblcaption.Move(120, 5580, 8980, 255);
    // Tab: the certificate information of the left column and its tick box,
    // the two frames, the export's tick box and folder, then the buttons;
    // Close, which ends the window, last.
    const std::initializer_list<ui::Control*> left = {
        &lblversion,   &Label1, &dtpDateofIssue, &Label2, &txtPlace,       &Label3,
        &txtSignatory, &Label4, &txtFathersName, &Label5, &txtDesignation, &chkIssueOnlyPartB};
    const std::initializer_list<ui::Control*> frames = {
        &frameSalary, &lblQuarter1, &txt24QQ1,      &lblQuarter2,  &txt24QQ2,      &lblQuarter3,
        &txt24QQ3,    &lblQuarter4, &txt24QQ4,      &frameCIT,     &lblCITAddress, &txtCITAddress,
        &lblCITCity,  &txtCITCity,  &lblCITPincode, &txtCITPincode};
    const std::initializer_list<ui::Control*> bottom = {
        &chkDigitalSign, &txtExportPath, &cmdProcess, &cmd12BA, &lblcaption, &cmdClose};
    int tab = 0;
    for (const auto& group : {left, frames, bottom})
        for (ui::Control* c : group) c->TabIndex(tab++);
}

void frmCertificates::formLoad() {
    Caption("Issue Certificates");
    dtpDateofIssue.Value(vb::DateOnly(os::today()));
    CertificateInfoRecord info = GetCertificateInfo();
    txtPlace.Text(info.Place);
    txtSignatory.Text(info.Name);
    txtDesignation.Text(info.Designation);
    txtFathersName.Text(info.FathersName);
    txt24QQ1.Text(info.Q1);
    txt24QQ2.Text(info.Q2);
    txt24QQ3.Text(info.Q3);
    txt24QQ4.Text(info.Q4);
    txtCITAddress.Text(info.CitAdd);
    txtCITCity.Text(info.CitCity);
    txtCITPincode.Text(info.CitPincode);
    lblversion.Caption(TDS_VERSION);
    chkIssueOnlyPartB.Value(ui::vbChecked);
    chkDigitalSign.Value(ui::vbUnchecked);
    txtExportPath.Text(defaultCertificateExportFolder());
    const bool digitalSign = GetPayValue("DigitalSign") == "YES";
    chkDigitalSign.Visible(digitalSign);
    txtExportPath.Visible(digitalSign);
}

CertificateInfoRecord frmCertificates::certificateTexts() const {
    CertificateInfoRecord info;
    info.Name = txtSignatory.Text();
    info.FathersName = txtFathersName.Text();
    info.Place = txtPlace.Text();
    info.Designation = txtDesignation.Text();
    info.Q1 = txt24QQ1.Text();
    info.Q2 = txt24QQ2.Text();
    info.Q3 = txt24QQ3.Text();
    info.Q4 = txt24QQ4.Text();
    info.CitAdd = txtCITAddress.Text();
    info.CitCity = txtCITCity.Text();
    info.CitPincode = txtCITPincode.Text();
    return info;
}

void frmCertificates::SaveCertificateInfo() {
    tds::SaveCertificateInfo(certificateTexts());
}

std::string frmCertificates::form16ReportName(bool onlyPartB) const {
    const Context& ctx = context();
    // Named after the year in which the assessment year ends (2017 for 2016-17).
    std::string name = "newRPTForm16_" + vb::Right(certificateYearTable(""), 4);
    try {
        report::findTemplateFile(ctx.ReportPath, name);
    } catch (const std::exception&) {
        name = "newRPTForm16_2014";
    }
    return onlyPartB ? name : name + "Full";
}

bool frmCertificates::chooseAndProject() {
    EmployeeSelection chosen = chooseEmployees();
    if (chosen.cancelled) return false;
    context().PassedEmpsFilter = chosen.employees;
    runProjection(lblcaption);
    // Close during the projection: the window is going, the run ends here.
    return !context().ProjectionCancelled;
}

CertificateExportProgress frmCertificates::exportProgress() {
    return [this](std::size_t n, std::size_t m, const std::string& fileName) {
        lblcaption.Caption("Exporting " + std::to_string(n) + " of " + std::to_string(m) + ": " +
                           fileName);
        ui::DoEvents();
        return !context().ProjectionCancelled;
    };
}

void frmCertificates::cmdProcess_Click() {
    RunGuard guard(*this);
    Context& ctx = context();
    SaveCertificateInfo();
    if (!chooseAndProject()) return;

    const std::optional<std::string> built =
        BuildForm16s(dtpDateofIssue.date(), [&](const std::string& empId) {
            lblcaption.Caption("Generating Form16 For " + empId);
            ui::DoEvents();
            return !ctx.ProjectionCancelled;
        });
    if (!built) return;
    const std::string& list = *built;
    lblcaption.Caption("");

    CertificateInfoRecord info = GetCertificateInfo();
    std::vector<FormulaValue> formulas = {{"Q1", info.Q1},
                                          {"Q2", info.Q2},
                                          {"Q3", info.Q3},
                                          {"Q4", info.Q4},
                                          {"CITADD", info.CitAdd},
                                          {"CITCITY", info.CitCity},
                                          {"CITPINCODE", info.CitPincode}};
    const std::string reportName = form16ReportName(chkIssueOnlyPartB.Value() == ui::vbChecked);
    if (chkDigitalSign.Value() == ui::vbChecked) {
        lastExport = CreatePDFFilesforDigitalSignature(list, txtExportPath.Text(), reportName,
                                                       kForm16Section, exportProgress());
        lblcaption.Caption("");
    } else {
        ShowReport(ctx.CompanyName, ctx.CompanyAddress, formulas, "Form 16", ctx.TempDatabase,
                   reportName, 0, "", false);
    }
}

void frmCertificates::cmd12BA_Click() {
    RunGuard guard(*this);
    Context& ctx = context();
    clearPerks12BATable(*ctx.TempDatabase);
    if (!chooseAndProject()) {
        lblcaption.Caption("");
        return;
    }

    const std::string list = BuildPerks12BAs(dtpDateofIssue.date());

    if (chkDigitalSign.Value() == ui::vbChecked) {
        lastExport = CreatePDFFilesforDigitalSignature(list, txtExportPath.Text(), "rptPerks12BA",
                                                       kForm12BASection, exportProgress());
    } else {
        ShowReport(ctx.CompanyName, ctx.CompanyAddress, {}, "TDS Projection", ctx.TempDatabase,
                   "rptPerks12BA", 0, "", false);
    }
    lblcaption.Caption("");
}

}  // namespace tds
