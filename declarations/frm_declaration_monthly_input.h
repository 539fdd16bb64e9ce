#pragma once
// "Monthly Details": the twelve monthly amounts of a declaration, laid out
// April to March. Enter in a month's box copies its text into every later
// month of the financial year.
#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmDeclarationMonthlyInput : public ui::Form {
  public:
    // Twelve amounts indexed 1 to 12 by calendar month (element 0 unused).
    using Amounts = std::array<double, 13>;

    frmDeclarationMonthlyInput();

    // Setting stores a copy; reading returns a copy.
    Amounts ArrAmt() const { return amounts_; }
    void ArrAmt(const Amounts& amounts) { amounts_ = amounts; }
    // True when the window was closed with "Ok".
    bool prpSaveMode = false;

    // Index = calendar month 1..12; element 0 is not shown.
    ui::ControlArray<ui::Label> lblCaption{this, "lblCaption", 13};
    ui::ControlArray<ui::TextBox> txtAmt{this, "txtAmt", 13};
    ui::CommandButton cmdOk{this, "cmdOk"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

  private:
    void copyToLaterMonths(int month);
    Amounts amounts_{};
};

}  // namespace tds
