/*
 * Computes and shows the tax of one employee at a time. A move in the list or by the buttons
 * reaches reportRow(), which drops repeats of the employee already shown; a new one disables the
 * window, runs the projection for him alone and fills the grid from the lines the run left in the
 * temporary database. List, buttons and computation share the cursor of employees_. The run also
 * borrows the shared context's employee filter, which is put back afterwards.
 */
#include "projection_windows/frm_tds_computation.h"

#include "core/context.h"
#include "core/progress.h"
#include "core/value_helpers.h"
#include "platform/os/clock.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/format.h"
#include "projection/projection_run.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/grid_export.h"
#include "projection_windows/projection_reports.h"
#include "projection_windows/projection_window_records.h"
#include "selection/list_utilities.h"

namespace tds {

namespace {

// Puts a value back when the scope ends, however it ends.
template <class T>
class Restore {
  public:
    // The value to put back is given by the caller and need not be the present one: busy_ is
    // passed with false, so it ends false although it is true meanwhile.
    Restore(T& target, T value) : target_(target), saved_(std::move(value)) {}
    ~Restore() { target_ = std::move(saved_); }
    // A copy would write the value back a second time.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    T& target_;
    T saved_;
};

// The end of the scope sets the default pointer, not the one that was shown before.
class Hourglass {
  public:
    Hourglass() { ui::userInterface().setMousePointer(ui::vbHourglass); }
    ~Hourglass() { ui::userInterface().setMousePointer(ui::vbDefault); }
};

// Enabling in the destructor means that an exception from the computation cannot leave the window
// locked.
class WindowDisabled {
  public:
    explicit WindowDisabled(ui::Form& form) : form_(form) { form_.Enabled(false); }
    ~WindowDisabled() { form_.Enabled(true); }

  private:
    ui::Form& form_;
};

// Rows 1 to 3 hold the headings and row 4 stays blank.
constexpr int kFirstLineRow = 5;

}  // namespace

frmTDSComputation::frmTDSComputation() : Form("frmTDSComputation") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdClose);
    EmployeeList1.FieldList(kFieldList);
    CmdNextEmployee.Caption("&Next Employee");
    CmdPreviousEmployee.Caption("&Previous Employee");
    CmdExport.Caption("Export to Excel");
    CmdPrint.Caption("&Print");
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    lblcaption.Visible(false);
    lblversion.Alignment(ui::vbRightJustify);
    lblversion.FontSize(6.75);
    layOut();

    onLoad = [this] { formLoad(); };
    // A person moves the list to another employee: his computation is made.
    EmployeeList1.onRowChange = [this] { reportRow(); };
    CmdNextEmployee.onClick = [this] { nextEmployee(); };
    CmdPreviousEmployee.onClick = [this] { previousEmployee(); };
    CmdPrint.onClick = [this] { print(); };
    CmdExport.onClick = [this] { exportToExcel(); };
    CmdClose.onClick = [this] { Unload(); };
}

// The employee list across the upper part (as wide as its columns), the
// computation grid under it, the buttons below, the version at the right.
void frmTDSComputation::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    l.unseen(lblcaption);
    const double listWidth = ui::fieldListWidth(kFieldList);
    l.place(EmployeeList1, listWidth, 3300).nextRow();
    l.place(fpGrid, listWidth, 4800).nextRow();
    l.buttons({&CmdPreviousEmployee, &CmdNextEmployee, &CmdExport, &CmdPrint});
    l.buttonsEndingAt({&CmdClose}, kMargin + listWidth).nextRow();
    l.toX(kMargin + listWidth - 2500).place(lblversion, 2500, 210);
    l.fitForm();
}

void frmTDSComputation::formLoad() {
    const Context& c = context();
    Caption("Qelvar Tolvana : TDS Computation Window - Assessment Year " + c.AssessmentYear);
    // Forgetting the last employee makes the first row count as new, so a reopened window computes
    // again.
    shownEmpId_.clear();
    employees_ = openComputationEmployees(*c.CompanyDatabase, c.PassedEmpsFilter, c.SortKeys);
    // The list gets the address of the member, so the buttons that move employees_ move the same
    // cursor the list works on.
    EmployeeList1.Recordset(&employees_);
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
    // The filled list reports the row it stands on, the first employee: the
    // window opens on his computation. The report is the list's event: an
    // error of the computation is shown and the window opens all the same.
    ui::Form::dispatch([this] { reportRow(); });
}

// An empty recordset stands at Bof and Eof together, so it counts as no row.
bool frmTDSComputation::onARow() const {
    return employees_.IsOpen() && !employees_.Bof() && !employees_.Eof();
}

std::string frmTDSComputation::currentEmpId() const {
    // The cast is needed because this const method reads a field through a non-const reference. No
    // row and a null id both give an empty string.
    return onARow() ? NZ(const_cast<db::Recordset&>(employees_)["EmpId"], "").toString() : "";
}

// The id is noted before the computation starts. A second report of the same row is dropped, and a
// computation that throws is not tried again until another employee is reported. Moving off the
// rows gives an empty id, which empties the grid.
void frmTDSComputation::reportRow() {
    const std::string id = currentEmpId();
    if (id == shownEmpId_) return;
    shownEmpId_ = id;
    rowChanged();
}

void frmTDSComputation::rowChanged() {
    WindowDisabled disabled(*this);
    ProcessComputation();
}

void frmTDSComputation::ProcessComputation() {
    // A call that arrives while a computation is running returns at once. The guard below resets
    // the flag on each way out, exceptions included.
    if (busy_) return;
    busy_ = true;
    Restore<bool> notBusy(busy_, false);
    if (!onARow()) {
        emptyGrid();
        return;
    }
    // Id and name are copied before the run, so the headings do not depend on where the cursor
    // stands afterwards.
    const std::string empId = currentEmpId();
    const std::string name = NZ(employees_["Name"], "").toString();

    Context& c = context();
    bool ran = false;
    {
        // The computation's own filter; the host's comes back afterwards.
        Restore<std::string> hostFilter(c.PassedEmpsFilter, c.PassedEmpsFilter);
        // Narrows the shared filter to this employee. The inner block ends before the grid is
        // filled, so the host's filter is back by then, even if the run failed.
        c.PassedEmpsFilter = " where empid in (" + sqlQuoted(empId) + ")";
        Hourglass hourglass;
        ran = RunTaxProjection({.reimbursementLimit = true, .previousEmployerIncome = true},
                               LabelProgress(lblcaption));
    }
    if (!ran) {
        emptyGrid();
        return;
    }
    db::Recordset lines;
    // An empty result is opened again, up to three times in all. If it is still empty, the grid
    // shows the headings without lines.
    for (int attempt = 0; attempt < 3; ++attempt) {
        lines = openComputationLines(*c.TempDatabase, empId);
        if (!lines.Eof()) break;
    }
    Hourglass hourglass;
    fillGrid(empId, name, lines);
}

void frmTDSComputation::emptyGrid() {
    fpGrid.ClearRange(-1, -1, -1, -1, false);
    fpGrid.MaxRows(0);
}

void frmTDSComputation::fillGrid(const std::string& empId, const std::string& name,
                                 db::Recordset& lines) {
    // Redrawing is off while the grid is rebuilt and comes back on at the end.
    fpGrid.ReDraw(false);
    fpGrid.ClearRange(-1, -1, -1, -1, false);
    fpGrid.MaxCols(2);
    fpGrid.MaxRows(4);
    fpGrid.ColWidth(1, fpGrid.Width() / 2);
    fpGrid.ColWidth(2, fpGrid.Width() / 4);
    fpGrid.SetText(1, 1,
                   "TDS Computation as on " + vb::Format(vb::Variant(os::today()), "dd/MM/yyyy"));
    fpGrid.SetText(1, 2, "Employee Code : " + empId);
    fpGrid.SetText(1, 3, "Employee Name : " + name);
    for (int row = 1; row <= 3; ++row) fpGrid.AddCellSpan(1, row, 2, 1);
    fpGrid.SetCellBorder(1, 3, 2, 3, grid::BorderBottom, ui::vbBlack, grid::BorderStyleSolid);
    // Starts one row early because the loop steps first: the first line goes to row 5, and ten
    // lines would end at row 14.
    int row = kFirstLineRow - 1;
    for (; !lines.Eof(); lines.MoveNext()) {
        ++row;
        // The grid grows by a row before that row is written.
        fpGrid.MaxRows(row);
        fpGrid.SetText(1, row, NZ(lines["Heading"], "").toString());
        fpGrid.SetValue(2, row, lines["Total"]);
        const bool bold = settingIsTrue(lines["IsBold"]);
        fpGrid.Col(1);
        fpGrid.Col2(2);
        fpGrid.Row(row);
        fpGrid.Row2(row);
        // In block mode the font applies to the whole range set above, here both columns of the
        // row.
        fpGrid.BlockMode(true);
        fpGrid.FontBold(bold);
        fpGrid.BlockMode(false);
    }
    // The amounts to the right.
    fpGrid.Col(2);
    fpGrid.Col2(2);
    fpGrid.Row(1);
    fpGrid.Row2(fpGrid.MaxRows());
    fpGrid.BlockMode(true);
    fpGrid.TypeHAlign(grid::TypeHAlignRight);
    fpGrid.BlockMode(false);
    fpGrid.ReDraw(true);
}

void frmTDSComputation::nextEmployee() {
    try {
        employees_.MoveNext();
        // Stepping past the last employee returns to him. His id is unchanged, so reportRow()
        // computes nothing. A recordset error ends the move quietly.
        if (employees_.Eof()) employees_.MoveLast();
    } catch (const vb::VbError&) {
        return;
    }
    reportRow();
}

void frmTDSComputation::previousEmployee() {
    try {
        employees_.MovePrevious();
        // The mirror case: stepping before the first employee returns to him.
        if (employees_.Bof()) employees_.MoveFirst();
    } catch (const vb::VbError&) {
        return;
    }
    reportRow();
}

void frmTDSComputation::print() {
    // Without a current employee there is nothing to print.
    if (!onARow()) return;
    showProjectionReport("rptTDSComputation", projectionFormulas(vb::Variant(os::today())), "",
                         false);
}

void frmTDSComputation::exportToExcel() {
    try {
        // Exports the grid as it stands, without a new computation.
        openExportResult(exportGridToTempWorkbook(fpGrid, grid::ExcelSaveFlagColHeaders));
    } catch (const ui::ScriptError&) {
        // Caught ahead of the wider handlers so that it reaches the caller and does not end in a
        // message box.
        throw;
    } catch (const vb::VbError& error) {
        ui::MsgBox(error.description());
    } catch (const std::exception& error) {
        ui::MsgBox(error.what());
    }
}

}  // namespace tds
