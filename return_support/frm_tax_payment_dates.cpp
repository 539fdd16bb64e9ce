#include "return_support/frm_tax_payment_dates.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "return_support/payment_dates.h"

namespace tds {

namespace {

constexpr long kButtonFace = 0x8000000F;
// A vertical scroll bar and the grid's frame, in twips.
constexpr double kScrollBarWidth = 330;

}  // namespace

FrmTaxPaymentDates::FrmTaxPaymentDates() : Form("FrmTaxPaymentDates") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel);
    Caption("Payment & Tax Deduction Dates");
    lblChooseMonth.Caption("Choose Month :");
    CmbMonth.Style(2);
    CmdSave.Caption("&Save");
    CmdCancel.Caption("&Cancel");
    CmdCancel.actsDuringRun(true);
    // 11460 x 6105: the month at the top left, the grid over the full width
    // below it, Save and Cancel at the bottom right.
    ui::FormLayout l(*this);
    l.field(lblChooseMonth, CmbMonth, ui::captionWidth(lblChooseMonth.Caption()),
            ui::dropDownWidth({"September 2015"}))
        .nextRow();
    const double width = 11460 - ui::layout::kWindowFrameWidth - 2 * ui::layout::kMargin;
    l.place(fpSpread1, width, 4575).nextRow();
    l.buttonsEndingAt({&CmdSave, &CmdCancel}, ui::layout::kMargin + width);
    l.fitForm();

    onLoad = [this] {
        fpSpread1.MaxCols(4);
        fpSpread1.MaxRows(0);
        const char* headers[] = {"EmpId", "Name", "Date Of Payment", "Date Of Tax Deduction"};
        const double shares[] = {0.10, 0.50, 0.15, 0.15};
        for (int c = 1; c <= 4; ++c) {
            fpSpread1.SetText(c, 0, headers[c - 1]);
            fpSpread1.ColWidth(c, fpSpread1.Width() * shares[c - 1]);
        }
        // The row numbers and the scroll bar share the tenth the columns
        // leave, so that all four columns show as the window opens.
        fpSpread1.ColWidth(0, fpSpread1.Width() * 0.10 - kScrollBarWidth);
        fillMonths();
        loadedMonth_.clear();
        changed_ = false;
    };
    CmbMonth.onClick = [this] { monthChosen(); };
    fpSpread1.onChange = [this](int, int) { changed_ = true; };
    fpSpread1.onKeyDown = [this](int& keyCode, int shift) { keyDown(keyCode, shift); };
    CmdSave.onClick = [this] {
        if (CmbMonth.ListIndex() < 0) {
            ui::MsgBox("Please choose the month", ui::vbInformation, kApplicationTitle);
            return;
        }
        save();
    };
    CmdCancel.onClick = [this] {
        if (askToSave()) Unload();
    };
}

void FrmTaxPaymentDates::fillMonths() {
    const Context& cx = context();
    const long F = vFromMonth, T = vToMonth;
    const long Y = static_cast<long>(vb::Val(cx.AssessmentYear.substr(0, 4)));
    const bool M = cx.TdsMarchToFebSetting;
    long firstFrom = 1, firstTo = 0, secondFrom = 1, secondTo = 0;
    if (F >= 4) {
        firstFrom = F;
        firstTo = T >= 4 ? T : 12;
    }
    if (M && F >= 3) {
        firstFrom = F;
        firstTo = T >= 3 ? T : 11;
    }
    if (T <= 3) {
        secondFrom = F <= 3 ? F : 1;
        secondTo = T;
    }
    if (M && T <= 2) {
        secondFrom = F <= 2 ? F : 12;
        secondTo = T;
    }
    CmbMonth.Clear();
    auto add = [&](long year, long month) {
        CmbMonth.AddItem(vb::monthName(static_cast<int>(month), false));
        CmbMonth.ItemData(CmbMonth.NewIndex(), year * 100 + month);
    };
    for (long m = firstFrom; m <= firstTo; ++m) add(Y - 1, m);
    if (M && secondFrom == 12 && secondTo >= 1) {
        add(Y - 1, 12);
        secondFrom = 1;
    }
    for (long m = secondFrom; m <= secondTo; ++m) add(Y, m);
}

std::string FrmTaxPaymentDates::monthWords() const {
    const int month = static_cast<int>(vb::Val(loadedMonth_.substr(4, 2)));
    return (month >= 1 && month <= 12 ? vb::monthName(month, false) : std::string()) + " " +
           loadedMonth_.substr(0, 4);
}

void FrmTaxPaymentDates::monthChosen() {
    if (CmbMonth.ListIndex() < 0 || choosingLoadedMonth_) return;
    if (!askToSave()) {
        // The dates could not be saved: they stay on screen under their month.
        choosingLoadedMonth_ = true;
        for (int i = 0; i < CmbMonth.ListCount(); ++i)
            if (std::to_string(CmbMonth.ItemData(i)) == loadedMonth_) CmbMonth.ListIndex(i);
        choosingLoadedMonth_ = false;
        return;
    }
    const Context& cx = context();
    ui::userInterface().setMousePointer(ui::vbHourglass);
    const long month = CmbMonth.ItemData(CmbMonth.ListIndex());
    const std::string m = std::to_string(month);
    fpSpread1.MaxRows(0);
    try {
        db::Recordset payroll = openPayrollMonth(*cx.TempDatabase, month);
        if (payroll.Eof()) {
            ui::MsgBox("Month not found.", ui::vbCritical, kApplicationTitle);
            CmdSave.Enabled(false);
        } else {
            db::Recordset rs =
                openPaymentDatesEmployees(*cx.TempDatabase, m, cx.SortKeysOnlyEmpIdName);
            int row = 0;
            for (; !rs.Eof(); rs.MoveNext()) {
                fpSpread1.MaxRows(++row);
                const std::string id = NZText(rs["Employee.EmpId"]);
                fpSpread1.SetText(1, row, id);
                fpSpread1.SetText(
                    2, row,
                    NZText(rs["FName"]) + " " + NZText(rs["MName"]) + " " + NZText(rs["LName"]));
                const PaymentDateRow dates = loadPaymentDates(id, month);
                fpSpread1.SetText(3, row, dates.dateOfPayment);
                fpSpread1.SetText(4, row, dates.dateOfTaxDeduction);
            }
            CmdSave.Enabled(true);
        }
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        // A month whose payroll tables cannot be read shows no employee.
        ui::MsgBox(e.what(), ui::vbCritical, kApplicationTitle);
        fpSpread1.MaxRows(0);
        CmdSave.Enabled(false);
    }
    const int rows = fpSpread1.MaxRows();
    if (rows > 0) {
        fpSpread1.BlockMode(true);
        fpSpread1.Row(1);
        fpSpread1.Row2(rows);
        fpSpread1.Col(1);
        fpSpread1.Col2(2);
        fpSpread1.Lock(true);
        fpSpread1.BackColor(kButtonFace);
        fpSpread1.Col(3);
        fpSpread1.Col2(4);
        fpSpread1.Lock(false);
        fpSpread1.TypeHAlign(grid::TypeHAlignCenter);  // dates stand centred
        fpSpread1.BlockMode(false);
        // Date cells keep the texts loaded into them; they take dates from
        // the financial year's first day, the tax deduction no later than its
        // last day.
        const auto [first, last] = financialYearDays();
        for (int r = 1; r <= rows; ++r)
            for (int c = 3; c <= 4; ++c) {
                const std::string kept = fpSpread1.GetText(c, r);
                fpSpread1.Col(c);
                fpSpread1.Row(r);
                fpSpread1.CellType(grid::CellTypeDate);
                fpSpread1.TypeDateMin(first);
                if (c == 4) fpSpread1.TypeDateMax(last);
                fpSpread1.SetText(c, r, kept);
            }
    }
    fpSpread1.Protect(true);
    loadedMonth_ = m;
    changed_ = false;
    ui::userInterface().setMousePointer(ui::vbDefault);
}

bool FrmTaxPaymentDates::askToSave() {
    if (!changed_ || loadedMonth_.empty()) return true;
    if (ui::MsgBox("Data has been changed for the month of " + monthWords() +
                       ". Do you wish to save first?",
                   ui::vbYesNo + ui::vbQuestion, kApplicationTitle) == ui::vbYes)
        return save();
    return true;
}

bool FrmTaxPaymentDates::save() {
    std::vector<PaymentDateRow> rows;
    for (int r = 1; r <= fpSpread1.MaxRows(); ++r)
        rows.push_back({fpSpread1.GetText(1, r), fpSpread1.GetText(3, r), fpSpread1.GetText(4, r)});
    try {
        savePaymentDates(static_cast<long>(vb::Val(loadedMonth_)), rows);
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        ui::MsgBox("The dates were not saved: " + std::string(e.what()), ui::vbCritical,
                   kApplicationTitle);
        return false;
    }
    changed_ = false;
    ui::MsgBox("Successfully Saved for the month of " + monthWords() + ".", ui::vbInformation,
               kApplicationTitle);
    return true;
}

void FrmTaxPaymentDates::DeleteCell(int sheet, int row, int col) {
    fpSpread1.Sheet(sheet);
    fpSpread1.Col(col);
    fpSpread1.Row(row);
    // A person's clear, as the grid clears: a number cell gets 0, the
    // others are emptied; locked cells and the cell being edited keep theirs.
    const std::vector<grid::Block> cell{{col, row, col, row}};
    if (fpSpread1.CellType() == grid::CellTypeNumber)
        fpSpread1.fillCells(cell, "0");
    else
        fpSpread1.clearCells(cell);
}

// The grid stops repainting cell by cell; its Change still reaches the
// window, so that what a person pastes, clears or fills marks the month
// changed, as typing does.
void FrmTaxPaymentDates::STOPGRIDINTRACTION() {
    fpSpread1.ReDraw(false);
}

void FrmTaxPaymentDates::STARTGRIDINTRACTION() {
    fpSpread1.ReDraw(true);
}

void FrmTaxPaymentDates::keyDown(int& keyCode, int shift) {
    const int rows = fpSpread1.MaxRows();
    if (keyCode == 'V' && shift == ui::vbCtrlMask) {
        // One value fills the date cells of the selected blocks; rows spread
        // from the active cell (the grid's rule for a person's paste).
        STOPGRIDINTRACTION();
        fpSpread1.ClipboardPaste();
        STARTGRIDINTRACTION();
        keyCode = 0;
    } else if (keyCode == ui::vbKeyDelete) {
        if (fpSpread1.SelectionCount() == 0) {
            STOPGRIDINTRACTION();
            DeleteCell(1, fpSpread1.ActiveRow(), fpSpread1.ActiveCol());
            STARTGRIDINTRACTION();
            return;
        }
        STOPGRIDINTRACTION();
        fpSpread1.clearCells(fpSpread1.inputBlocks());
        STARTGRIDINTRACTION();
        keyCode = 0;
    } else if (keyCode == ui::vbKeyF2) {
        const int c = fpSpread1.ActiveCol(), r = fpSpread1.ActiveRow();
        if (!fpSpread1.cellFormat(c, r).locked && !fpSpread1.EditMode()) {
            fpSpread1.EditMode(true);
            keyCode = 0;
        }
    } else if (keyCode == ui::vbKeyReturn) {
        const int c = fpSpread1.ActiveCol(), r = fpSpread1.ActiveRow();
        if (fpSpread1.cellType(c, r) == grid::CellTypeComboBox) return;
        if (fpSpread1.EditMode()) fpSpread1.EditMode(false);
        // The value goes down the column as a person's fill: locked cells
        // keep theirs, and the month counts as changed.
        if (r < rows) fpSpread1.fillCells({{c, r + 1, c, rows}}, fpSpread1.GetText(c, r));
        const int next =
            static_cast<int>(GetMinValue({vb::Variant(static_cast<std::int32_t>(r + 1)),
                                          vb::Variant(static_cast<std::int32_t>(rows))}));
        fpSpread1.SetActiveCell(c, std::max(next, 1));
        keyCode = 0;
    }
}

}  // namespace tds
