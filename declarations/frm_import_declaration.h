#pragma once
// "Declarations": fills the multiple-entry declaration grid from a sheet of an
// .xls workbook. Each offered grid column (head caption / Declared, Made or
// Remarks) is paired with a sheet column, automatically when the sheet's
// heading reads the same or by hand from a pick list; "Process" then copies,
// for every sheet row whose first column holds an employee code of the grid,
// the mapped cells into that employee's grid row. Nothing reaches the
// database until the grid is saved.
//
// The copy yields to the message loop after every sheet row, showing the row
// in lblDisplay; the grid is not redrawn (nor its columns measured) until the
// copy ends, so a sheet of 65,536 rows costs what its cells cost, whatever
// the size of the grid. Cancel, Escape or closing the window during the copy
// stops it and puts every cell it wrote back as it was; the window then closes.
// While a workbook opens ("Pls wait opening excel file...."), Cancel, Escape
// or closing the window stops the open (the reading process ends at once)
// and the window closes.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "declarations/declaration_grid.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/xls/xls_reader.h"

namespace tds {

class frmimportDeclaration : public ui::Form {
  public:
    frmimportDeclaration();

    void LoadCurrentOptions(DeclarationGrid& target) { target_ = &target; }
    int prpUniqueColumn() const { return uniqueColumn_; }
    void prpUniqueColumn(int v) { uniqueColumn_ = v; }
    const std::string& prpDontShowColumns() const { return dontShow_; }
    void prpDontShowColumns(std::string v) { dontShow_ = std::move(v); }
    int prpStartRow() const { return startRow_; }
    void prpStartRow(int v) { startRow_ = v; }

    ui::Label Label{this, "Label"};
    ui::Label Label1{this, "Label1"};
    ui::TextBox txtFileName{this, "txtFileName"};
    ui::CommandButton cmdShow{this, "cmdShow"};
    ui::Label Label2{this, "Label2"};
    ui::ComboBox cmbSheetName{this, "cmbSheetName"};
    ui::CheckBox chkMatchAuto{this, "chkMatchAuto"};
    ui::Label lblCap{this, "lblCap"};
    ui::FlexGrid Grid{this, "Grid"};
    ui::PictureBox PicList{this, "PicList"};
    ui::ListBox List{this, "List"};
    ui::CommandButton cmdListOk{this, "cmdListOk"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::Label lblDisplay{this, "lblDisplay"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    // The sheet rows copied by the last "Process" (0 when it was stopped).
    int rowsProcessed() const { return rowsProcessed_; }
    // Whether "Process" is copying the sheet into the grid.
    bool copying() const { return copying_; }
    // Whether a chosen workbook is being opened.
    bool opening() const { return opening_; }

  protected:
    // The value of a cell of the open workbook (the one place the copy reads it).
    virtual vb::Variant readCell(int sheet, int row, int col) const;

  private:
    void layOut();
    void SetMappingGridColumns();
    void LoadMappingRows();
    bool IsImportColumnShown(int col) const;
    void LoadList();
    void ProcessRecords();
    // A grid column paired with the sheet column it is filled from.
    struct MappedColumn {
        int target;
        int source;
    };
    std::vector<MappedColumn> mappedColumns();
    // The grid rows of each employee code, letter case ignored.
    using RowsByCode = std::unordered_map<std::string, std::vector<int>>;
    RowsByCode rowsByCode() const;
    // The cells a copy writes, each kept as it was the first time.
    class CellWrites;
    // A copy under way: what it copies where, the cells it wrote, whether
    // the grid was drawn before it, and the empty sheet rows met so far.
    struct Copy {
        std::vector<MappedColumn> mapped;
        RowsByCode rowsOf;
        CellWrites& writes;
        bool redraw;
        int emptyRows = 0;
    };
    // Copies sheet row `row` into the grid rows of its employee code; a row
    // that cannot be read is told and tried again. False when the copy gives
    // up on it.
    bool copySheetRow(int sheet, int row, Copy& copy);
    // Cancel, Escape or Close during the copy: it stops at the end of the row.
    void stopCopy() { stopAsked_ = true; }
    void chooseFile();
    // Opens the chosen workbook and lists its sheets; false when Cancel
    // stopped the open.
    bool openWorkbook(const std::string& path);
    void closeWorkbook();
    // The pick list's Ok: the chosen heading into the row double-clicked.
    void choosePicked();
    void closePickList();
    // After a workbook is refused: the mapping rows show no match (of the
    // workbook closed before it) and the pick list offers nothing.
    void forgetMatches();

    DeclarationGrid* target_ = nullptr;
    int uniqueColumn_ = 0;
    std::string dontShow_;
    int startRow_ = 2;
    std::unique_ptr<xls::XlsWorkbook> book_;
    // Sheet headings: entry 0 "None"/"0", then heading and column number.
    std::vector<std::pair<std::string, int>> headings_;
    int rowsProcessed_ = 0;
    bool copying_ = false;
    bool stopAsked_ = false;
    // Whether a workbook is being opened, and whether Cancel stopped it.
    bool opening_ = false;
    bool openStopAsked_ = false;
    // The mapping row the pick list was opened for.
    int pickRow_ = 0;
};

}  // namespace tds
