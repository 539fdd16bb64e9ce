#include "projection_windows/frm_projection.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/progress.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/projection_run.h"
#include "projection_windows/frm_pan_list.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/projection_reports.h"
#include "projection_windows/projection_window_records.h"
#include "selection/employee_selection.h"
#include "selection/list_utilities.h"
#include "selection/pay_codes.h"

namespace tds {

namespace {

// What a load step that failed could not do, for its message.
std::string failedLoadStep(int line) {
    switch (line) {
        case 20:
            return "The employees paid in the year could not be read";
        case 30:
            return "The employees without a valid PAN could not be counted";
        default:
            return "The projection window could not be set up";
    }
}

// Restores the start controls however the press ends.
class StartControlsDisabled {
  public:
    explicit StartControlsDisabled(std::function<void(bool)> enable) : enable_(std::move(enable)) {
        enable_(false);
    }
    ~StartControlsDisabled() { enable_(true); }
    StartControlsDisabled(const StartControlsDisabled&) = delete;
    StartControlsDisabled& operator=(const StartControlsDisabled&) = delete;

  private:
    std::function<void(bool)> enable_;
};

}  // namespace

FrmProjection::FrmProjection() : Form("FrmProjection") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdCancel);
    Label1.Caption("Consider Reimbursement Limit");
    cmbReimbLimit.Style(ui::ComboBox::vbComboDropdownList);
    Label2.Caption("Consider Investments");
    cmbInvestments.Style(ui::ComboBox::vbComboDropdownList);
    Label3.Caption("Date of Revision");
    Frame1.Caption("Coverage");
    optProjected.Container(&Frame1);
    optActual.Container(&Frame1);
    optProjected.Caption("Projected");
    optActual.Caption("Actual");
    optProjected.Value(true);
    lbl206AA.WordWrap(true);
    cmdShowList.Caption("Show List");
    chkPreviousEmployer.Caption("Consider Previous Employer Income");
    chkPreviousEmployer.Value(ui::vbChecked);
    ChkEmail.Caption("&Email");
    CmdProjection.Caption("&Process Projection");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    lblCaption.Caption(".");
    lblversion.Alignment(ui::vbRightJustify);
    lblversion.FontSize(6.75);

    PicProgress.Align(ui::vbAlignBottom);
    PicProgress.BorderStyle(0);
    PicProgress.Visible(false);
    AP.Container(&PicProgress);
    LblProgress.Container(&PicProgress);
    AP.Max(1);
    AP.Value(0);
    AP.Visible(false);
    LblProgress.Alignment(ui::vbCenter);
    layOut();

    runProjection = RunTaxProjectionSteps;

    onLoad = [this] { formLoad(); };
    // The reports of the windows opened from here print the date shown here.
    dtpRevi.onChange = [this] { setProjectionDateOfRevision(dtpRevi.Value()); };
    onUnload = [](bool&) { setProjectionDateOfRevision(vb::Variant()); };
    CmdProjection.onClick = [this] { processProjection(); };
    cmdShowList.onClick = [this] { showList(); };
    cmdCancel.onClick = [this] {
        context().ProjectionCancelled = true;
        Unload();
    };
}

// A window gone without its Unload (the shared instances dropped) leaves no
// date behind either.
FrmProjection::~FrmProjection() {
    if (Loaded()) setProjectionDateOfRevision(vb::Variant());
}

std::string FrmProjection::windowCaption(const std::string& assessmentYear) {
    return "Qelvar Tolvana : TDS Projection Window - Assessment Year " + assessmentYear;
}

// The options one to a row, label beside list; the coverage frame; the
// sec. 206AA counts with their list button; the two ticks; the progress
// line; the buttons, the version under them; the mail run's strip along the
// bottom edge, its label centred on its bar.
void FrmProjection::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double labels = ui::labelColumnWidth({&Label1, &Label2, &Label3});
    // As wide as the title bar needs for the caption the window gets when it
    // loads (an assessment year is always eight digits): the lists take the room.
    const double title = ui::titleWidth(windowCaption("20162017"));
    const double lists =
        std::max(ui::dropDownWidth({"Maximum Limit", "Actual Bill", "Declared"}) + 600,
                 title - 2 * kMargin - labels - kGap);
    l.field(Label1, cmbReimbLimit, labels, lists).nextRow();
    l.field(Label2, cmbInvestments, labels, lists).nextRow();
    l.field(Label3, dtpRevi, labels, lists).nextRow();
    l.place(Frame1, 0, 0);
    ui::FormLayout coverage(l, Frame1);
    coverage.place(optProjected, ui::captionWidth(optProjected.Caption()) + 300)
        .place(optActual, ui::captionWidth(optActual.Caption()) + 300)
        .fit(labels + lists + kGap);
    l.nextRow();
    const double right = kMargin + labels + kGap + lists;
    const double counts = right - kMargin - kButtonWidth - kGap;
    // The sec. 206AA note wraps; the two counts take a line each.
    const double note = ui::captionWidth(
        "As Per the sec. 206AA in case where PAN is not furnished by the employee tax to be "
        "calculated at higher rate.");
    const double countsHeight = kLabelHeight + (std::ceil(note / counts) + 1) * kTextLine;
    l.rowHeight(countsHeight)
        .place(lbl206AA, counts, countsHeight)
        .buttons({&cmdShowList})
        .nextRow();
    l.place(chkPreviousEmployer, ui::captionWidth(chkPreviousEmployer.Caption()) + 300).nextRow();
    l.place(ChkEmail, ui::captionWidth(ChkEmail.Caption()) + 300).nextRow();
    l.place(lblCaption, right - kMargin).nextRow();
    l.buttonsEndingAt({&CmdProjection, &cmdCancel}, right).nextRow();
    l.toX(right - 2500).place(lblversion, 2500, 210).nextRow();
    l.fitForm();
    PicProgress.Move(0, l.bottom() + kMargin, Width(), 330);
    ui::FormLayout strip(l, PicProgress);
    strip.at(60, 45).place(AP, Width() - 240, 240);
    strip.at(60, 45).place(LblProgress, Width() - 240, 240);
    Height(Height() + PicProgress.Height());
}

void FrmProjection::formLoad() {
    reportName_.clear();
    paidEmployees_.clear();
    int line = 10;
    try {
        Caption(windowCaption(context().AssessmentYear));
        cmbInvestments.Clear();
        cmbInvestments.AddItem("Declared");
        cmbInvestments.AddItem("Actual");
        cmbReimbLimit.Clear();
        cmbReimbLimit.AddItem("Maximum Limit");
        cmbReimbLimit.AddItem("Actual Bill");
        cmbInvestments.ListIndex(0);
        cmbReimbLimit.ListIndex(0);
        dtpRevi.Value(os::now());
        setProjectionDateOfRevision(dtpRevi.Value());
        lblversion.Caption(std::string("Version : ") + TDS_VERSION);
        line = 20;
        paidEmployees_ = GetEmployeesWithSalary();
        line = 30;
        countEmployeesWithoutPan();
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception& error) {
        // The step's failure and its description, with no title of its own;
        // the later steps are skipped.
        ui::MsgBox(failedLoadStep(line) + ": " + vb::toVbError(error).description(), ui::vbOKOnly);
    }
}

std::string FrmProjection::GetEmployeesWithSalary() {
    const Context& c = context();
    const long last = static_cast<long>(vb::Val(lastMonthOfYear(c.AssessmentYear)));
    std::string month = firstMonthOfYear(c.AssessmentYear);
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    bool firstQuery = true;
    while (vb::Val(month) <= last) {
        if (os::fileExists(payrollMonthFile(c.DataPath, month))) {
            try {
                for (const std::string& id : payMasterEmployeeIds(*c.TempDatabase, month))
                    if (seen.insert(id).second) ids.push_back(id);
            } catch (const vb::VbError&) {
                // The first month that is read must be there; a later one that
                // fails is passed over.
                if (firstQuery) throw;
            }
            firstQuery = false;
        }
        const std::string mm = month.substr(4, 2);
        if (mm == "12")
            month = std::to_string(std::stol(month.substr(0, 4)) + 1) + "01";
        else {
            const int next = std::stoi(mm) + 1;
            month = month.substr(0, 4) + (next < 10 ? "0" : "") + std::to_string(next);
        }
    }
    std::string list;
    for (const std::string& id : ids) {
        if (!list.empty()) list += ",";
        list += sqlQuoted(id);
    }
    return list;
}

void FrmProjection::countEmployeesWithoutPan() {
    long marked = 0;
    long notMarked = 0;
    for (const EmployeePan& employee :
         employeePansOfList(*context().CompanyDatabase, paidEmployees_)) {
        if (IsValidPAN(employee.pan)) continue;
        if (settingIsTrue(GetProjectionInformation(employee.empId, "customisedtaxrate")))
            ++marked;
        else
            ++notMarked;
    }
    lbl206AA.Caption(
        "As Per the sec. 206AA in case where PAN is not furnished by the employee tax to be "
        "calculated at higher rate.\r\nHigher Rate Marked    = " +
        std::to_string(marked) + "\r\nHigher Rate NotMarked = " + std::to_string(notMarked));
}

bool FrmProjection::ApplyEmployeeFilter() {
    reportName_.clear();
    vb::Collection payCodes = GetPaymentTypeCollection();
    EmployeeSelectionRequest request;
    request.payCodes = payCodeList(payCodes);
    request.reportName = "RptProjection";
    const EmployeeSelection selection = SelectEmployeesForRun(request);
    if (selection.cancelled) return false;
    context().PassedEmpsFilter = selection.employees;
    reportName_ = selection.reportName;
    return true;
}

void FrmProjection::enableStartControls(bool enabled) {
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &CmdProjection, &cmdShowList, &cmbReimbLimit, &cmbInvestments, &dtpRevi, &optProjected,
             &optActual, &chkPreviousEmployer, &ChkEmail})
        control->Enabled(enabled);
}

void FrmProjection::processProjection() {
    // The focus the disabled start controls lose during the run comes back to
    // Process Projection once the run ends, before its summary opens: a Space
    // pressed after the summary closes runs the projection again, as on the
    // certificates window, rather than close this window with Cancel.
    if (!ApplyEmployeeFilter()) return;
    {
        StartControlsDisabled guard([this](bool enabled) {
            enableStartControls(enabled);
            if (!enabled || !Visible() || !CmdProjection.reachable()) return;
            try {
                moveFocus(&CmdProjection);
            } catch (const std::exception&) {
                // The focus stays where it is; the run has ended either way.
            }
        });
        if (!runTheProjection()) return;
    }
    lblCaption.Caption("");
    if (context().ProjectionCancelled) return;
    showResults();
}

bool FrmProjection::runTheProjection() {
    ProjectionOptions options;
    options.reimbursementLimit = cmbReimbLimit.ListIndex() != 0;
    options.declaredInvestments = cmbInvestments.ListIndex() == 0;
    options.projectedCoverage = !optActual.Value();
    options.previousEmployerIncome = chkPreviousEmployer.Value() != ui::vbUnchecked;
    const bool onSpot = GetPayValue("ONSPOTDED") == "YES";
    const ProjectionProgress progress = LabelProgress(lblCaption);

    if (optProjected.Value() && onSpot) {
        // The two steps are one run: a failure in the second keeps nothing
        // of the first, whose snapshot would stand in for the last run's.
        options.onSpotFlag = true;
        options.onSpotMode = 1;
        ProjectionOptions second = options;
        second.onSpotMode = 2;
        return runProjection({options, second}, progress);
    }
    // An ordinary run starts from an empty on-spot table, emptied in the
    // run's own transaction: a run that keeps nothing keeps the table too.
    options.emptyOnSpotSnapshot = true;
    return runProjection({options}, progress);
}

void FrmProjection::showResults() {
    if (ChkEmail.Value() != ui::vbUnchecked) {
        showProjectionReport(reportName_, projectionFormulas(dtpRevi.Value()), "", true);
        return;
    }
    // A fresh summary for every run, discarded when it closes.
    frmTDSSummary summary;
    summary.SelectedReport(reportName_);
    summary.ShowModal();
}

void FrmProjection::showList() {
    FrmPANList list;
    list.prpPanEmployeeList(paidEmployees_);
    list.ShowModal();
}

}  // namespace tds
