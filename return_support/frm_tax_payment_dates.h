#pragma once
// The dates of payment and of tax deduction per employee for the months of
// one quarter: the user picks a month, fills the two dates in the grid and
// saves them into the dates table, from which the return dates its deductee
// rows.
#include <string>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "return_support/payment_dates.h"

namespace tds {

class FrmTaxPaymentDates : public ui::Form {
  public:
    FrmTaxPaymentDates();

    // The first and last calendar month (1-12) of the quarter; read at load.
    long vFromMonth = 0;
    long vToMonth = 0;

    ui::Label lblChooseMonth{this, "lblChooseMonth"};
    ui::ComboBox CmbMonth{this, "CmbMonth"};
    grid::Spread fpSpread1{this, "fpSpread1"};
    ui::CommandButton CmdSave{this, "CmdSave"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};

    // Clears one cell a person may clear (an unlocked date, edit, mask, list
    // or number cell).
    void DeleteCell(int sheet, int row, int col);
    void STOPGRIDINTRACTION();
    void STARTGRIDINTRACTION();

    // The month the grid shows (yyyymm), "" before one is chosen.
    const std::string& loadedMonth() const { return loadedMonth_; }
    bool changed() const { return changed_; }

  private:
    void fillMonths();
    void monthChosen();
    bool save();
    // Asks to save the changed dates of the loaded month; false when the
    // person said Yes and they could not be saved.
    bool askToSave();
    void keyDown(int& keyCode, int shift);
    std::string monthWords() const;  // "April 2015" of the loaded month

    std::string loadedMonth_;
    bool changed_ = false;
    bool choosingLoadedMonth_ = false;  // the list is put back on the loaded month
};

}  // namespace tds
