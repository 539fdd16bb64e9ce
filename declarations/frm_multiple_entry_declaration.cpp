/*
 * Fills a grid with one row per filtered employee and three columns per declaration head, and
 * writes the typed figures back under one date. Showing one date or all dates goes through
 * LoadMultipleDeclarations, which first has the columns rebuilt from the head catalogue and then
 * adds up the stored amounts. The heads table and the code-to-column map built there are shared
 * state: loading finds a column through the map, while saving and hiding work it out from the
 * head's number, so the two must agree.
 */
#include "declarations/frm_multiple_entry_declaration.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/declaration_records.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_import_declaration.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

// The width in which "Ok" shows a ticked head's columns, replacing whatever width they had.
constexpr double kHeadColumnWidth = 1200;

}  // namespace

// The date and the show buttons along the top, the grid under them, import
// at the bottom left and Save and Close at the bottom right; the heading
// frame opens over the grid's left part.
void frmMultipleEntryDeclaration::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double width = 16500;
    l.field(Label1, dtp1, ui::captionWidth(Label1.Caption()), 1500)
        .buttons({&cmdShow, &cmdShowAll, &cmdSelectHeadings})
        .nextRow();
    // Kept because the heading frame is placed last, over the grid, when the layout has already
    // moved on to the bottom buttons.
    const double gridTop = l.y();
    l.place(fpGrid, width, 8400).nextRow();
    l.buttons({&cmdImportFromExcel});
    l.buttonsEndingAt({&CmdSave, &cmdClose}, kMargin + width);
    l.fitForm();
    l.at(kMargin + 300, gridTop + 300).place(FrameHeadings, 0, 0);
    ui::FormLayout frame(l, FrameHeadings);
    frame.place(lst, 4800, 4500).nextRow();
    frame.buttons({&CmdTools});
    frame.buttonsEndingAt({&cmdHide}, frame.right());
    frame.fit();
}

frmMultipleEntryDeclaration::frmMultipleEntryDeclaration() : Form("frmMultipleEntryDeclaration") {
    Caption("Multiple Entry Declaration");
    Label1.Caption("Declaration Date");
    cmdShow.Caption("&Show Declaration on this Date");
    cmdShowAll.Caption("Show for &All Dates");
    cmdSelectHeadings.Caption("Select Headings");
    cmdImportFromExcel.Caption("Import From Excel");
    CmdSave.Caption("Save");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    FrameHeadings.Caption("Select Heading");
    FrameHeadings.Visible(false);
    lst.Style(1);
    CmdTools.Caption("&Tools");
    cmdHide.Caption("Ok");
    layOut();
    mnuTools.Caption("Tools");
    mnuTools.Visible(false);
    mnuSelectAll.Caption("&Select All");
    mnuDeselectAll.Caption("&Deselect All");
    mnuRevert.Caption("Revert");

    // Opening the window runs the same handler as the show button, so the date has to be set
    // before that call.
    onLoad = [this] {
        dtp1.Value(FirstDayOfFinancialYear());
        cmdShow.onClick();
    };
    cmdShow.onClick = [this] {
        // All-dates mode turns these two buttons off, so date mode has to turn them on again.
        CmdSave.Enabled(true);
        cmdImportFromExcel.Enabled(true);
        Caption("Multiple Declaration (" + vb::dateText(dtp1.date()) + ")");
        LoadMultipleDeclarations(false);
        fpGrid.ColsFrozen(1);
    };
    cmdShowAll.onClick = [this] {
        // A sum over several dates belongs to no single date, so it can be neither saved nor
        // imported into.
        CmdSave.Enabled(false);
        cmdImportFromExcel.Enabled(false);
        Caption("Multiple Declaration (All Dates)");
        LoadMultipleDeclarations(true);
    };
    cmdSelectHeadings.onClick = [this] { FrameHeadings.Visible(true); };
    CmdTools.onClick = [this] {
        // Just below the button, in the window's own places: the button
        // stands in the heading frame, which its places count from.
        ui::PopupMenu(mnuTools, FrameHeadings.Left() + CmdTools.Left(),
                      FrameHeadings.Top() + CmdTools.Top() + CmdTools.Height());
    };
    mnuSelectAll.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, true);
    };
    mnuDeselectAll.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, false);
    };
    mnuRevert.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, !lst.Selected(i));
    };
    cmdHide.onClick = [this] { applyHeadings(); };
    // Unload is reached only when save returns; an exception leaves the window open with the typed
    // figures still in the grid.
    CmdSave.onClick = [this] {
        save();
        Unload();
    };
    cmdClose.onClick = [this] { Unload(); };
    cmdImportFromExcel.onClick = [this] { openImport(); };
    // Enter takes what was typed and moves down a row, as in a spreadsheet.
    fpGrid.onKeyDown = [this](int& keyCode, int) {
        // While a cell is being edited, Enter is left to the grid.
        if (keyCode != ui::vbKeyReturn || fpGrid.EditMode()) return;
        fpGrid.SetActiveCell(fpGrid.ActiveCol(),
                             std::min(fpGrid.ActiveRow() + 1, fpGrid.MaxRows()));
        // Clears the key so that the grid does not act on it as well.
        keyCode = 0;
    };
    fpGrid.tipFontName = "Arial";
    fpGrid.tipFontSize = 8;
    fpGrid.tipFontBold = true;
    fpGrid.tipFontItalic = false;
}

// Head k takes columns 3k - 1 to 3k + 1, after the id in column 0 and the name in column 1: head 3
// has 8, 9 and 10, and 102 heads need 3 * 102 + 1 = 307 as the last column. applyHeadings and save
// repeat this arithmetic and must change with it.
void frmMultipleEntryDeclaration::SetMultipleDeclarationColumns() {
    fpGrid.clearHeaders();
    headColumn_.clear();
    FillDeclarationHeads(heads_);
    const int n = heads_.UBound();
    fpGrid.MaxCols(3 * n + 1);
    // Dropping the old rows leaves no earlier amounts for the next load to add to.
    fpGrid.MaxRows(0);
    for (int k = 1; k <= n; ++k) {
        const int c = 3 * k - 1;
        fpGrid.spanHeader(c, 3);
        fpGrid.headerText(c, 0, heads_(k, 0));
        // emplace keeps the first column if a code comes twice in the catalogue.
        headColumn_.emplace(heads_(k, 1), c);
        fpGrid.headerText(c, 1, "Declared");
        fpGrid.headerText(c + 1, 1, "Made");
        fpGrid.headerText(c + 2, 1, "Remarks");
    }
    // The ticks of the heading list start afresh with every layout; the
    // column widths keep what "Ok" last applied.
    lst.Clear();
    for (int k = 1; k <= n; ++k) lst.AddItem(heads_(k, 0));
    fpGrid.ColWidth(0, 900);
    fpGrid.ColWidth(1, 3000);
    fpGrid.headerText(0, 0, "Empid");
    fpGrid.headerText(1, 0, "Emp Name");
    // The names are the employees', to read: no key, paste or Delete of a
    // person changes them.
    fpGrid.BlockMode(true);
    fpGrid.Col(1);
    fpGrid.Col2(1);
    fpGrid.Row(-1);
    fpGrid.Lock(true);
    fpGrid.BlockMode(false);
    fpGrid.Protect(true);
}

void frmMultipleEntryDeclaration::LoadMultipleDeclarations(bool allDates) {
    fpGrid.ReDraw(false);
    ui::userInterface().setMousePointer(ui::vbHourglass);
    // Puts the pointer and the redrawing back on every way out, an exception while reading
    // included.
    struct Restore {
        frmMultipleEntryDeclaration* f;
        ~Restore() {
            ui::userInterface().setMousePointer(ui::vbDefault);
            f->fpGrid.ReDraw(true);
        }
    } restore{this};

    SetMultipleDeclarationColumns();
    int row = 0;
    for (const DeclaringEmployee& employee : readFilteredEmployees()) {
        ++row;
        fpGrid.MaxRows(row);
        fpGrid.SetText(0, row, employee.EmpId);
        fpGrid.SetText(1, row, employee.name);
        for (const HeadDeclaration& h :
             readHeadDeclarations(employee.EmpId, allDates, dtp1.date())) {
            auto found = headColumn_.find(h.TDSHead);
            if (found == headColumn_.end()) continue;  // a head the catalogue no longer has
            const int col = found->second;
            // Adds to what the cell already shows, so a head that comes more than once for an
            // employee accumulates: 100 and then 200 gives 300. The remark is overwritten instead,
            // and stays blank in all-dates mode.
            fpGrid.SetText(col, row,
                           vb::NumberText(h.declared + readTypedAmount(fpGrid.GetText(col, row))));
            fpGrid.Col(col);
            fpGrid.Row(row);
            fpGrid.CellNote(h.declaredNote);
            fpGrid.SetText(col + 1, row,
                           vb::NumberText(h.made + readTypedAmount(fpGrid.GetText(col + 1, row))));
            fpGrid.Col(col + 1);
            fpGrid.CellNote(h.madeNote);
            if (!allDates) fpGrid.SetText(col + 2, row, h.Remarks);
        }
    }
    fpGrid.MaxRows(row);
    for (int col = 2; col <= fpGrid.MaxCols(); ++col) {
        // The second header row tells the amount columns from Remarks, whose alignment is left
        // alone.
        const std::string h = fpGrid.headerText(col, 1);
        if (vb::EqualsIgnoreCase(h, "Declared") || vb::EqualsIgnoreCase(h, "Made"))
            fpGrid.alignColumn(col, ui::vbRightJustify);
    }
}

// Works by position: list entry k - 1 belongs to head k, so a tick on entry 2 shows columns 8 to
// 10. Unticked heads are hidden, so "Ok" with nothing ticked hides them all.
void frmMultipleEntryDeclaration::applyHeadings() {
    FrameHeadings.Visible(false);
    if (lst.ListCount() == 0) return;
    for (int k = 1; k <= heads_.UBound() && k <= lst.ListCount(); ++k) {
        const bool shown = lst.Selected(k - 1);
        for (int col = 3 * k - 1; col <= 3 * k + 1; ++col) {
            fpGrid.ColHidden(col, !shown);
            if (shown) fpGrid.ColWidth(col, kHeadColumnWidth);
        }
    }
}

void frmMultipleEntryDeclaration::save() {
    // One transaction for the whole grid: a failure stores nothing.
    std::vector<EmployeeEntries> entries;
    // Hidden columns are read like the others, so heads switched off in the heading list are still
    // saved.
    for (int row = 1; row <= fpGrid.MaxRows(); ++row) {
        EmployeeEntries employee{fpGrid.GetText(0, row), {}};
        for (int k = 1; k <= heads_.UBound(); ++k) {
            const int col = 3 * k - 1;
            // The code goes first and the caption second, the reverse of their order in heads_.
            employee.heads.push_back(
                {heads_(k, 1), heads_(k, 0), readTypedAmount(fpGrid.GetText(col, row)),
                 readTypedAmount(fpGrid.GetText(col + 1, row)), fpGrid.GetText(col + 2, row)});
        }
        entries.push_back(std::move(employee));
    }
    // The picker is read at this moment: after a date change without a new load, the figures on
    // screen are stored under the new date.
    saveDeclarationsOfDate(dtp1.date(), entries);
}

// The import window gets the grid and its options before it opens; ShowModal returns once it is
// closed, and only then does the unique_ptr free it.
void frmMultipleEntryDeclaration::openImport() {
    auto import = std::make_unique<frmimportDeclaration>();
    import->LoadCurrentOptions(fpGrid);
    import->prpUniqueColumn(0);
    import->prpDontShowColumns(",0,1,");
    import->prpStartRow(2);
    import->ShowModal();
}

}  // namespace tds
