#pragma once
// The income-tax settings window: every payroll head of the company mapped to
// a head code for the assessment year, with the head's flags and exemption
// caps, saved to the year's TDSSettings table.
//
// The grid lists one row per payroll head (HeadAlias and HeadVirtual of the
// company database); the "Matching Head" drop-down offers "None", every row of
// the head tables [2-1] and [2-2] and the fixed heads below, in that order,
// padded with empty entries to 115 places (more places when the head tables
// hold more than 92 rows). Columns 1 to 3 are locked and the grid protected.
//
// Save checks every cap cell first: a cap that is not a number names its row
// in a message and nothing is written. Then the year's rows are replaced in
// one transaction (a failure leaves the old settings whole), each row with the
// code of the entry chosen in its cell (two entries may share a caption), an
// empty cap as Null; after the commit the Temp DB copy is refreshed, the heads
// cache is marked stale (TdsHeadsLoaded) and the window closes.
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmIncomeTaxSettings : public ui::Form {
  public:
    frmIncomeTaxSettings();

    grid::Spread fpGrid{this, "fpGrid"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::CommandButton cmdVerifyDatabase{this, "cmdVerifyDatabase"};
    ui::Label lblversion{this, "lblversion"};

    // Empties one cell of the grid when it is a date, text, picture, drop-down
    // or number cell that is neither locked nor being edited.
    void DeleteCell(int sheet, int row, int column);

    // One place of the matching-head list.
    struct MatchingHead {
        std::string caption;
        std::string code;
    };
    const std::vector<MatchingHead>& matchingHeads() const { return places_; }

    // Grid columns.
    enum Column : int {
        colEarningHead = 1,
        colHead = 2,
        colStoredCode = 3,
        colMatchingHead = 4,
        colConsiderActual = 5,
        colMaximumExemption = 6,
        colMonthlyExemption = 7,
        colRepeatLastMonth = 8,
        colOnSpot = 9,
    };

  private:
    void loadWindow();
    void buildMatchingHeads();
    void layoutGrid();
    void showEveryColumn();
    void fillGrid();
    void showCaptions();
    void save();
    // The code a row saves: the chosen entry's, or the first entry with the caption.
    std::string chosenCode(int row) const;
    void gridKeyDown(int& keyCode, int shift);
    void paste();
    void clear(int& keyCode);
    void cursorAdvance();
    void markRows(int oldCol, int oldRow, int newCol, int newRow);

    std::vector<MatchingHead> places_;
};

}  // namespace tds
