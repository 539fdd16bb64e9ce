/*
 * Shows the declaration rows of the employee in prpEmpid and keeps the list in step with the
 * database. The caller sets prpEmpid before showing the window, because the rows are opened on
 * load. New and Modify hand over to a modal entry window, and after these or a deletion the
 * recordset is queried again and the list rebuilt from it. The quick printouts run a tax
 * projection for this one employee under a temporary filter in the shared context, then show the
 * report.
 */
#include "declarations/frm_decalaration_list.h"

#include <memory>

#include "core/context.h"
#include "core/progress.h"
#include "core/report_output.h"
#include "declarations/declaration_records.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_decalaration_detail.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/projection_run.h"
#include "projection_windows/projection_reports.h"

namespace tds {

namespace {

// The list's field list: field names; column widths; column captions.
constexpr const char* kFieldList =
    "EMPID,TRA_PID,DOT,TDSHeadDescription,Decalartion,Actual,Remarks;0,0,1500,3200,1500,1500,"
    "2500;EmpId,ID,Date,Head,Declared,Made,Remarks";

// Sets the shared employee filter for one run and puts the caller's back
// afterwards, whatever happens in between.
class FilterScope {
  public:
    // The old filter is copied in the initializer, before the body overwrites it. Copying a scope
    // is ruled out below, since a second object would write the saved filter back a second time.
    explicit FilterScope(std::string filter) : saved_(context().PassedEmpsFilter) {
        context().PassedEmpsFilter = std::move(filter);
    }
    ~FilterScope() { context().PassedEmpsFilter = saved_; }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

  private:
    std::string saved_;
};

// Doubles single quotes so that the text stays one SQL literal: O'Neil becomes 'O''Neil'.
std::string quoted(const std::string& text) {
    return "'" + vb::Replace(text, "'", "''") + "'";
}

}  // namespace

frmDecalarationList::frmDecalarationList() : Form("frmDecalarationList") {
    Caption("Declaration List");
    CmdNew.Caption("&New");
    CmdModify.Caption("&Modify");
    CmdDelete.Caption("&Delete");
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    cmdQuickView.Caption("Quick View");
    mnuQuickView.Caption("QuickView");
    // Hidden as a menu of its own; it serves as the parent of the two commands that the Quick View
    // button pops up.
    mnuQuickView.Visible(false);
    mnuActualCompuatation.Caption("As on date Computation");
    mnuProjectedComputation.Caption("Projected Computation");
    // The declarations above the buttons; the progress line of a quick
    // printout under them.
    ui::FormLayout l(*this);
    // The two key columns have width 0, so the column widths add up to 10200 (1500 + 3200 + 1500 +
    // 1500 + 2500). The Close button and the progress line are lined up with the same width.
    const double width = ui::fieldListWidth(kFieldList);
    l.place(EmpList1, width, 4200).nextRow();
    l.buttons({&CmdNew, &CmdModify, &CmdDelete, &cmdQuickView});
    l.buttonsEndingAt({&CmdClose}, ui::layout::kMargin + width).nextRow();
    l.place(lblCaption, width);
    l.fitForm();

    onLoad = [this] {
        table_ = DeclarationTable();
        openRows();
        UpdateListControl();
    };
    CmdNew.onClick = [this] {
        openEntry("A", "");
        // The query runs again even if the entry was cancelled, as openEntry does not report how
        // the window was closed.
        EmpList1.recordset().Requery();
        UpdateListControl();
    };
    CmdModify.onClick = [this] {
        if (!EmpList1.hasCurrentRow()) return;
        // The key is taken before the entry window opens, because Requery loses the current
        // position and the row has to be found again by its id.
        const std::string key = EmpList1.recordset()["TRA_PID"].toString();
        openEntry("M", key);
        db::Recordset& rs = EmpList1.recordset();
        rs.Requery();
        if (!rs.Eof()) {
            // Val and NumberText turn the key into a plain number for the criterion, so "7" gives
            // TRA_PID = 7. If the row is no longer there, the first row becomes current; an empty
            // result skips the search altogether.
            rs.FindFirst("TRA_PID = " + vb::NumberText(vb::Val(key)));
            if (rs.NoMatch()) rs.MoveFirst();
        }
        UpdateListControl();
    };
    CmdDelete.onClick = [this] {
        if (!EmpList1.hasCurrentRow()) return;
        if (ui::MsgBox("Do you want to delete this record ", ui::vbQuestion + ui::vbYesNo,
                       context().ApplicationTitle) != ui::vbYes)
            return;
        const double key = EmpList1.recordset()["TRA_PID"].toDouble();
        deleteDeclaration(key);
        EmpList1.recordset().Requery();
        UpdateListControl();
    };
    CmdClose.onClick = [this] { Unload(); };
    cmdQuickView.onClick = [this] {
        // The menu opens at the button's left edge, directly below it.
        ui::PopupMenu(mnuQuickView, cmdQuickView.Left(),
                      cmdQuickView.Top() + cmdQuickView.Height());
    };
    mnuActualCompuatation.onClick = [this] { quickPrintout(false); };
    mnuProjectedComputation.onClick = [this] { quickPrintout(true); };
}

void frmDecalarationList::openRows() {
    EmpList1.setRecordset(openDeclarationsOf(prpEmpid));
}

void frmDecalarationList::UpdateListControl() {
    // The field list is set again on each refresh, so the column settings have to follow it. EMPID
    // and TRA_PID are hidden here, while the handlers read the id from the recordset.
    EmpList1.FieldListText(kFieldList);
    EmpList1.RefreshRows();
    EmpList1.column(0).visible = false;
    EmpList1.column(1).visible = false;
    EmpList1.column("DOT").alignment = 0;
    EmpList1.column("TDSHeadDescription").alignment = 0;
    // Every amount stands right-aligned, the made ones as the declared.
    EmpList1.column("Decalartion").alignment = 1;
    EmpList1.column("Actual").alignment = 1;
    EmpList1.column("Remarks").visible = true;
}

void frmDecalarationList::openEntry(const std::string& mode, const std::string& key) {
    auto entry = std::make_unique<frmDecalarationDetail>();
    entry->prpADM = mode;
    entry->prpEmpid = prpEmpid;
    entry->prpFortheCode = key;
    entry->ShowModal();
}

// With projected false, both declaredInvestments and projectedCoverage are off; with true, both
// are on. Previous employer income is counted either way. If the run returns false no report is
// shown, and the early return still restores the filter. The inner block ends before the report
// opens, so the host's filter is already back while it is displayed.
void frmDecalarationList::quickPrintout(bool projected) {
    {
        // The one-employee filter serves this run only; the host's stays.
        FilterScope scope(" where empid in (" + quoted(prpEmpid) + ")");
        if (!RunTaxProjection({.declaredInvestments = projected,
                               .projectedCoverage = projected,
                               .previousEmployerIncome = true},
                              LabelProgress(lblCaption)))
            return;
    }
    showProjectionReport("rptProjection1.rpt", projectionFormulas(projectionDateOfRevision()), "",
                         false);
}

}  // namespace tds
