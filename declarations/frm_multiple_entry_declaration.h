#pragma once
// "Multiple Entry Declaration": the declarations of every employee of the
// shared employee filter in one grid, three columns per declaration head
// (Declared, Made, Remarks). In date mode the grid shows, edits, imports and
// saves the declarations of one date; in all-dates mode it shows the sums of
// every date with a note listing the dated amounts behind each sum.
#include <map>
#include <string>

#include "declarations/declaration_grid.h"
#include "heads/declaration_heads.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace tds {

class frmMultipleEntryDeclaration : public ui::Form {
  public:
    frmMultipleEntryDeclaration();

    ui::Label Label1{this, "Label1"};
    ui::DTPicker dtp1{this, "dtp1"};
    ui::CommandButton cmdShow{this, "cmdShow"};
    ui::CommandButton cmdShowAll{this, "cmdShowAll"};
    ui::CommandButton cmdSelectHeadings{this, "cmdSelectHeadings"};
    DeclarationGrid fpGrid{this, "fpGrid"};
    ui::CommandButton cmdImportFromExcel{this, "cmdImportFromExcel"};
    ui::CommandButton CmdSave{this, "CmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::Frame FrameHeadings{this, "FrameHeadings"};
    ui::ListBox lst{this, "lst"};
    ui::CommandButton CmdTools{this, "CmdTools"};
    ui::CommandButton cmdHide{this, "cmdHide"};
    ui::Menu mnuTools{this, "mnuTools"};
    ui::Menu mnuSelectAll{this, "mnuSelectAll", &mnuTools};
    ui::Menu mnuDeselectAll{this, "mnuDeselectAll", &mnuTools};
    ui::Menu mnuRevert{this, "mnuRevert", &mnuTools};

    // The number of declaration heads laid out.
    int headCount() const { return heads_.UBound(); }

  private:
    void layOut();
    void SetMultipleDeclarationColumns();
    void LoadMultipleDeclarations(bool allDates);
    void save();
    void applyHeadings();
    void openImport();

    DeclarationHeadsTable heads_;
    std::map<std::string, int> headColumn_;
};

}  // namespace tds
