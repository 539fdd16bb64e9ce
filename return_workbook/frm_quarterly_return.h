#pragma once
// The quarterly return workbook window (Form 24Q): loads the workbook from the
// template FormatQ4.ss7 in the component's folder, has its builder fill it
// for the quarter the opening dialog chose, and then shows it for editing
// and the hand-over. The dialog hands over its choices as the public
// properties below (ReturnChoices) before it loads the window; it also lends
// the build its higher-rate box and its progress line, so this window never
// needs to know the dialog.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_error_sink.h"

namespace tds {

// The choices (QuarterNo, the months, the employee options, HigherRateFlag)
// are set by the opening dialog before the load.
class FrmQuarterlyReturn : public ui::Form, public ReturnErrorSink, public ReturnChoices {
  public:
    FrmQuarterlyReturn();

    // Lent by the opening dialog: the line the fourth-quarter build writes
    // its progress into (this window's Label2 when none is lent).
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

    // The builder of the workbook; the load runs its build once.
    ReturnBuilder& builder() { return builder_; }
    const ReturnBuilder& builder() const { return builder_; }
    // Stores the deductor sheet into Company and the quarter's ReturnInfo row.
    void SaveData();

    // The checks of the deductor, challan and deductee sheets that "Proceed for
    // eReturn" runs; set by the dialog that opens the window. Without them the
    // workbook is never handed over.
    std::function<void(grid::Spread&, ReturnErrorSink&, ui::Label&, ui::Label&)> SheetChecks;
    // True once the build has run to its end; a cancelled or failed build
    // leaves it false, and such a workbook is neither saved nor handed over.
    bool BuildCompleted() const { return builder_.completed(); }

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

    bool mblProcessing = false;

    // Faults the checks reported (cell marked, listed by node key).
    struct MarkedError {
        int sheet, col, row;
        std::string nodeKey, text;
    };
    void markError(int sheet, int col, int row, const std::string& nodeKey,
                   const std::string& text) override;
    const std::vector<MarkedError>& markedErrors() const { return markedErrors_; }

  private:
    void layOut();
    void load();
    // As the window closes: the workbook and what built it go, and so does
    // the memory they took (a large employer's fourth quarter holds tens of
    // thousands of rows), though the window object stays.
    void releaseWorkbook();
    void wireEditing();
    // Moves the error panel by its background, within the window.
    void dragErrorPanel(int button, double x, double y);
    // Where the left button took hold of the panel, while it is held.
    std::optional<std::pair<double, double>> errorPanelGrip_;
    void gridKeyDown(int& keyCode, int shift);
    void advance();
    void highlightRow(int col, int row, int newCol, int newRow);
    void errorNodeClick(ui::Node& node);
    // The keys to the cell of the error node selected (none for a sheet's node).
    void keysToErrorCell();
    void allowDeleteClick();
    void markNoPanClick();
    void saveClick();
    void handOver();
    std::string exportedWorkbook_;
    ui::Label& progressLabel() { return ProgressLabel ? *ProgressLabel : Label2; }

    std::vector<MarkedError> markedErrors_;
    ReturnBuilder builder_{fpSpread1, *this};
};

// True when the tree holds a node with that key; a failed look-up counts as none.
bool NodeExists(ui::TreeView& tree, const std::string& key);

}  // namespace tds
