/*
 * Sets up the return window, loads its template, has the builder fill it and opens the deductor
 * sheet for editing; during the checks it records each reported fault. The constructor sets
 * captions, lays out the controls and wires the handlers, with load() run from onLoad and
 * releaseWorkbook() from onUnload, so the same object can be loaded again. The stages share
 * fpSpread1, which keeps a current sheet and cell, so code selects its sheet before it touches
 * cells. Faults arrive through markError(), which colours the cell and adds to both the tree and
 * markedErrors_.
 */
#include "return_workbook/frm_quarterly_return.h"

#include "core/context.h"
#include "core/progress.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/memory.h"
#include "platform/os/temp_files.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"
#include "return_workbook/deductor_sheet.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

// The load goes on after a failing step, telling the user what failed.
template <class F>
void step(F&& work) {
    try {
        work();
    } catch (const ui::ScriptError&) {
        // Passed on, so it ends the whole load rather than this one step.
        throw;
    } catch (const std::exception& e) {
        ui::MsgBox(e.what());
    }
}

// The light green of the error list and of "&View Errors".
constexpr long kErrorListColour = ui::RGB(192, 255, 192);

}  // namespace

FrmQuarterlyReturn::FrmQuarterlyReturn() : Form("FrmQuarterlyReturn") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel);
    Caption("Qelvar Tolvana : Quarterly Return");
    // The form must see keys ahead of the focused control for the Ctrl+F6 handler below to work
    // while the grid has the focus.
    KeyPreview(true);
    CmdOk.Caption("Proceed for eReturn");
    CmdCancel.Caption("&Cancel");
    CmdCancel.actsDuringRun(true);
    CmdSave.Caption("&Save as Excel File for future reference");
    CmdMarkNoPAN.Caption("Mark delete where without valid PAN");
    ChkDeleteAllowed.Caption("&Allow Delete");
    ChkDeleteAllowed.Visible(false);
    CmdViewErrorList.Caption("&View Errors");
    CmdViewErrorList.Visible(false);
    PicErrors.Visible(false);
    lblError.Caption("Moveable Error List");
    CmdErrorClose.Caption("X");
    Label3.Caption("Please read instructions with reagrd to PAN, State, PIN errors.");
    CmdViewErrorList.BackColor(kErrorListColour);
    PicErrors.BackColor(kErrorListColour);
    // Comes after the captions, because layOut() measures the caption of ChkDeleteAllowed to set
    // its width.
    layOut();

    onLoad = [this] { load(); };
    onUnload = [this](bool&) { releaseWorkbook(); };
    onKeyDown = [this](int& keyCode, int shift) {
        // The shift state is compared as a whole, so Ctrl+Shift+F6 does not reveal the box.
        // cmdOkClick() deletes ticked rows only while this box is checked.
        if (keyCode == ui::vbKeyF6 && shift == ui::vbCtrlMask) ChkDeleteAllowed.Visible(true);
    };
    // Cancel stays usable while the window's own work lets the screen
    // redraw: it closes the window only when no work is under way, never
    // from under that work.
    CmdCancel.onClick = [this] {
        if (!ui::runUnderWay()) Unload();
    };
    onClick = [this] { backgroundClick(); };
    wireEditing();
}

void FrmQuarterlyReturn::releaseWorkbook() {
    // The holders of memory let go first, and the process's free memory is given back last, so
    // that what the earlier steps freed is included.
    builder_.releaseBuildState();
    markedErrors_.clear();
    fpSpread1.restoreDesign();
    const Context& cx = context();
    for (const auto& database : {cx.CompanyDatabase, cx.TdsDatabase, cx.TempDatabase})
        if (database) database->ReleaseMemory();
    os::releaseFreeMemory();
}

// The workbook fills the window above a row of buttons, with the progress
// lines below them on the right. The error list is a panel over the grid's
// right-hand part: its caption and "X" along its top, the tree, the note.
void FrmQuarterlyReturn::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double width = 17700;
    l.place(fpSpread1, width, 9300).nextRow();
    l.buttons({&CmdOk, &CmdSave, &CmdMarkNoPAN});
    l.place(ChkDeleteAllowed, ui::captionWidth(ChkDeleteAllowed.Caption()) + 300);
    l.buttons({&CmdViewErrorList});
    l.buttonsEndingAt({&CmdCancel}, kMargin + width).nextRow();
    const double progress = 4200;
    // Two labels of 4200 with one gap between them end at the grid's right edge: the first starts
    // at kMargin + 17700 - 8400 - kGap.
    l.toX(kMargin + width - 2 * progress - kGap).place(Label1, progress).place(Label2, progress);
    l.fitForm();

    const double panelWidth = 7800;
    l.at(kMargin + width - panelWidth - 300, fpSpread1.Top() + 600);
    // The height of 0 is provisional; panel.fit() sets it once the contents are placed.
    l.place(PicErrors, panelWidth, 0);
    ui::FormLayout panel(l, PicErrors);
    const double inside = panelWidth - 2 * kMargin;
    panel.place(lblError, inside - 375 - kGap).place(CmdErrorClose, 375, kBoxHeight).nextRow();
    panel.place(TVErrors, inside, 3900).nextRow();
    Label3.WordWrap(true);
    panel.place(Label3, inside, kLabelHeight + kTextLine);
    panel.fit();
}

void FrmQuarterlyReturn::load() {
    // The window object outlives its closing, so a repeated load must first drop what the previous
    // one built.
    builder_.forgetBuild();
    CmdMarkNoPAN.Visible(false);
    CmdSave.Visible(true);
    mblProcessing = true;
    Context& cx = context();
    step([&] {
        Caption("Qelvar Tolvana Assessment Year : " + cx.AssessmentYear + " Quarter " +
                std::to_string(QuarterNo));
    });
    step([&] { builder_.loadPaymentDates(); });

    bool templateLoaded = false;
    try {
        fpSpread1.LoadFromFile(os::joinPath(os::componentFolder(), "FormatQ4.ss7"));
        templateLoaded = true;
    } catch (const std::exception&) {
        // A missing or unreadable template leaves the empty workbook, unreported.
    }
    // Hiding columns, building and protecting need the template's sheets. The steps after this
    // block run either way, which is why they test SheetCount() first.
    if (templateLoaded) {
        step([&] {
            fpSpread1.Sheet(ret::sheet::Salaries);
            // Both ends of a range are hidden: 17 to 22 hides six columns.
            for (auto [from, to] : {std::pair{17, 22}, {27, 46}, {58, 91}})
                for (int c = from; c <= to; ++c) fpSpread1.ColHidden(c, true);
        });
        step([&] {
            // Set before AttachData(), which reports its progress while it runs.
            builder_.progressInto(progressLabel());
            builder_.AttachData();
            // A cancelled build returns normally and is shown in the caption; one that throws
            // skips this line and is reported by step().
            if (builder_.cancelled()) Caption(Caption() + " Unfinished Process ");
        });
        step([&] {
            for (int s = 1; s <= fpSpread1.SheetCount(); ++s) {
                fpSpread1.Sheet(s);
                // Protection is what makes the cells' Lock settings take effect. ValidateForm24Q()
                // lifts it while the checks run and then restores it.
                fpSpread1.Protect(true);
            }
        });
        mblProcessing = false;
    }
    step([&] {
        if (fpSpread1.SheetCount() >= ret::sheet::Salaries) {
            fpSpread1.Sheet(ret::sheet::Salaries);
            // Shown for the fourth quarter alone. The sheet is hidden rather than removed, so it
            // can still be addressed by its number.
            fpSpread1.SheetVisible(QuarterNo == 4);
        }
    });
    step([&] {
        if (fpSpread1.SheetCount() >= ret::sheet::Deductor)
            fpSpread1.ActiveSheet(ret::sheet::Deductor);
    });
    step([&] {
        if (fpSpread1.SheetCount() < ret::sheet::Deductor) return;
        fpSpread1.Sheet(ret::sheet::Deductor);
        const int last = std::max(fpSpread1.MaxRows(), 1);
        for (int r = 1; r <= last; ++r) fpSpread1.RowHidden(r, false);
        // In block mode Lock applies to the whole range from Col, Row to Col2, Row2. The mode must
        // be switched off afterwards, or the single-cell settings of the next step would fall on
        // this block too.
        fpSpread1.BlockMode(true);
        fpSpread1.Col(ret::deductor::ValueCol);
        fpSpread1.Col2(ret::deductor::ValueCol);
        fpSpread1.Row(1);
        fpSpread1.Row2(last);
        fpSpread1.Lock(false);
        fpSpread1.BlockMode(false);
    });
    step([&] {
        if (fpSpread1.SheetCount() < ret::sheet::Deductor) return;
        fpSpread1.Sheet(ret::sheet::Deductor);
        using namespace ret::deductor;
        const std::pair<int, std::vector<std::string>> lists[] = {
            {DeductorType, ret::deductorTypes()}, {State, ret::stateList()},
            {ResponsibleState, ret::stateList()}, {ChangeOfName, {"Yes", "No"}},
            {ChangeOfTan, {"Yes", "No"}},         {RegularStatementFiled, {"Yes", "No"}}};
        for (const auto& [row, items] : lists) {
            // Read before the cell becomes a combo box and written back once the items are in. If
            // the text does not read back unchanged, SetValue stores it directly.
            const std::string kept = fpSpread1.GetText(ValueCol, row);
            fpSpread1.Col(ValueCol);
            fpSpread1.Row(row);
            fpSpread1.CellType(grid::CellTypeComboBox);
            fpSpread1.comboItems(items);
            fpSpread1.SetText(ValueCol, row, kept);
            if (fpSpread1.GetText(ValueCol, row) != kept)
                fpSpread1.SetValue(ValueCol, row, vb::Variant(kept));  // what the build wrote stays
        }
    });
}

std::string FrmQuarterlyReturn::backgroundClick() {
    try {
        auto path = os::createTempFile("xls", ".xls");
        if (!path) return "";
        if (!fpSpread1.ExportExcelBook(*path, *path + ".log")) return "";
        return *path;
    } catch (const std::exception&) {
        return "";  // the export's failure is not reported
    }
}

void FrmQuarterlyReturn::markError(int sheet, int col, int row, const std::string& nodeKey,
                                   const std::string& text) {
    const grid::SheetAddressed addressed(fpSpread1, sheet);
    fpSpread1.BlockMode(false);
    fpSpread1.Col(col);
    fpSpread1.Row(row);
    fpSpread1.CellNote(text);
    // This colour is also how cmdOkClick() finds the cells to clear on the next attempt, so a mark
    // in another colour would keep its note.
    fpSpread1.BackColor(kErrorBackColor);
    // Every report is appended, a second one for the same cell included, so this list can be
    // longer than the tree.
    markedErrors_.push_back({sheet, col, row, nodeKey, text});
    // The sheet's node first, then the cell's under it; a second fault on the
    // same cell changes its note but keeps the node of the first.
    const std::string sheetKey = nodeKey.substr(0, 9);
    if (!NodeExists(TVErrors, sheetKey))
        TVErrors.addRoot(sheetKey, fpSpread1.SheetName() + " errors");
    try {
        // A fault in row 12, column 3 is listed as "Row No : 12, Col No : C : " and its text. A
        // repeated key is refused with an exception, which is dropped here.
        TVErrors.add(sheetKey, ui::tvwChild, nodeKey,
                     "Row No : " + std::to_string(row) +
                         ", Col No : " + grid::Spread::ColNumberToLetter(col) + " : " + text);
    } catch (const std::exception&) {
    }
}

void FrmQuarterlyReturn::SaveData() {
    // cmdOkClick() calls this after the PANs and the TAN are in capitals and before the checks, so
    // the particulars are stored even when faults are then found.
    storeDeductorSheet(fpSpread1, QuarterNo);
}

bool NodeExists(ui::TreeView& tree, const std::string& key) {
    try {
        return tree.findKey(key) != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace tds
