#pragma once
// The quarterly return workbook window (Form 24Q): loads the workbook from the
// template FormatQ4.ss7 in the component's folder and builds it for the
// quarter the opening dialog chose. The dialog hands over its choices as the
// public properties below before it loads the window; it also lends the build
// its higher-rate box and its progress line, so this window never needs to
// know the dialog.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/collection.h"
#include "return_workbook/return_error_sink.h"

namespace tds {

// One row of the table of payment and deduction dates, as the deductee rows read it.
struct PaymentDates {
    std::string dateOfPayment;
    std::string dateOfTaxDeduction;
};

class FrmQuarterlyReturn : public ui::Form, public ReturnErrorSink {
  public:
    FrmQuarterlyReturn();

    // Set by the opening dialog before the load.
    std::int16_t QuarterNo = 0;
    std::string vMonthString;
    std::string vMonthStringForInQuery;
    bool BAllEmployeesinAnnexure1 = false;
    bool BAllEmployees = false;
    bool BTaxableEmployees = false;
    bool BDontShowInvalidPAN = false;
    // Lent by the opening dialog: whether its higher-rate box is ticked, and
    // the line the fourth-quarter build writes its progress into (this
    // window's Label2 when none is lent).
    std::function<bool()> HigherRateFlag;
    ui::Label* ProgressLabel = nullptr;

    grid::Spread fpSpread1{this, "fpSpread1"};
    ui::CommandButton CmdOk{this, "CmdOk"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};
    ui::CommandButton CmdSave{this, "CmdSave"};
    ui::CommandButton CmdMarkNoPAN{this, "CmdMarkNoPAN"};
    ui::CheckBox ChkDeleteAllowed{this, "ChkDeleteAllowed"};
    ui::CommandButton CmdViewErrorList{this, "CmdViewErrorList"};
    ui::PictureBox PicErrors{this, "PicErrors"};
    ui::Label lblError{this, "lblError"};
    ui::CommandButton CmdErrorClose{this, "CmdErrorClose"};
    ui::TreeView TVErrors{this, "TVErrors"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};

    // The build run: fills the sheets from the databases (once per load).
    void AttachData();
    // The rows the build will write at the least, counted from the databases
    // before it runs (no projection, no grid), from the properties above:
    // the deductee sheet's rows, its heading row included, and in the fourth
    // quarter the salary sheet's rows, its heading rows and one for each
    // employee met as a deductee. So a quarter too large for the workbook
    // it is handed over in is known before the long build.
    struct SheetRows {
        long deductees = 0;
        long salaries = 0;
    };
    SheetRows rowsAtLeast() const;
    // One challan pass; exactly one flag is set and chooses the pass.
    void HandleChallan(bool BPaidDeductions, bool BNotPaidDeductions, bool BNilChallan,
                       bool BOnlyInterestPenalty, bool QuarterlyIntrestChallan,
                       bool BNilChallan_NotTdsDeducted);
    // Stores the deductor sheet into Company and the quarter's ReturnInfo row.
    void SaveData();

    // The checks of the deductor, challan and deductee sheets that "Proceed for
    // eReturn" runs; set by the dialog that opens the window. Without them the
    // workbook is never handed over.
    std::function<void(grid::Spread&, ReturnErrorSink&, ui::Label&, ui::Label&)> SheetChecks;
    // True once the build has run to its end; a cancelled or failed build
    // leaves it false, and such a workbook is neither saved nor handed over.
    bool BuildCompleted() const { return buildCompleted_; }

    // Editing: a cell's error mark and node removed; one cell cleared.
    void RectifyCell(int SheetNo, int Col, int Row);
    void DeleteCell(int shno, long rno, long cno);
    // "Proceed for eReturn": delete ticked rows, clear the marks, save the
    // deductor sheet, check the sheets, then show the errors or hand over.
    void cmdOkClick();
    void ValidateForm24Q();
    // The workbook the last hand-over exported ("" when none).
    const std::string& exportedWorkbook() const { return exportedWorkbook_; }

    // A click on the window's background: the whole workbook exported to a
    // private temporary file (returned; empty when the export failed).
    std::string backgroundClick();

    // Build state shared by the passes and the salary rows.
    std::int16_t SalaryLastRow = 4;
    std::int16_t SalaryHeaderRows = 4;
    vb::Collection SalaryRowByEmployee;
    int ChallanSerial = 1;
    int ChallanRowAdded = 0;
    int DeducteeRowAdded = 0;
    vb::Collection ChallansAdded;
    std::string YearEmployeeIds;

    bool mblProcessing = false;
    std::vector<std::string> QuarterMonthValues;

    // Faults the checks reported (cell marked, listed by node key).
    struct MarkedError {
        int sheet, col, row;
        std::string nodeKey, text;
    };
    void markError(int sheet, int col, int row, const std::string& nodeKey,
                   const std::string& text) override;
    const std::vector<MarkedError>& markedErrors() const { return markedErrors_; }

    // The dates of payment and deduction saved for an employee and month;
    // null when none were saved or the table could not be read.
    const PaymentDates* paymentDates(const std::string& empId, long monthValue) const;

  private:
    void layOut();
    void load();
    void wireEditing();
    // Moves the error panel by its background, within the window.
    void dragErrorPanel(int button, double x, double y);
    // Where the left button took hold of the panel, while it is held.
    std::optional<std::pair<double, double>> errorPanelGrip_;
    void gridKeyDown(int& keyCode, int shift);
    void advance();
    void highlightRow(int col, int row, int newCol, int newRow);
    void errorNodeClick(ui::Node& node);
    void allowDeleteClick();
    void markNoPanClick();
    void saveClick();
    void handOver();
    bool buildCompleted_ = false;
    std::string exportedWorkbook_;
    void fillDeductorSheet();
    ui::Label& progressLabel() { return ProgressLabel ? *ProgressLabel : Label2; }
    bool higherRateTicked() const { return HigherRateFlag && HigherRateFlag(); }

    // The dates table read at load, by lower-case employee id and month value;
    // `datesOpened` is false when the table could not be read.
    std::unordered_map<std::string, PaymentDates> dates_;
    bool datesOpened_ = false;
    std::vector<MarkedError> markedErrors_;

    friend struct ChallanPass;
};

// True when the tree holds a node with that key; a failed look-up counts as none.
bool NodeExists(ui::TreeView& tree, const std::string& key);

}  // namespace tds
