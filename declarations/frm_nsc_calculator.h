#pragma once
// "Calculator of NSC VIII": up to twenty purchases of National Savings
// Certificates of one employee (date or financial year, amount), the interest
// each earns in the current financial year and their total. "Save" keeps the
// purchases in the year's tblNSCData and writes the total into the
// declaration entry's declared box.
#include <string>

#include "declarations/nsc_records.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmNSCFrmInterestCalculator : public ui::Form {
  public:
    static constexpr int kRows = 20;
    frmNSCFrmInterestCalculator();

    std::string prpEmpid;
    // The declaration entry's declared box, which "Save" fills with the total.
    ui::TextBox* declaredBox = nullptr;

    ui::Label LblWindowCaption{this, "LblWindowCaption"};
    ui::Label lblDateHeading{this, "lblDateHeading"};
    ui::Label lblAmountHeading{this, "lblAmountHeading"};
    ui::Label lblInterestHeading{this, "lblInterestHeading"};
    ui::ControlArray<ui::TextBox> txtDateofPurchase{this, "txtDateofPurchase", kRows};
    ui::ControlArray<ui::TextBox> TxtAmount{this, "TxtAmount", kRows};
    ui::ControlArray<ui::TextBox> txtIntrestDue{this, "txtIntrestDue", kRows};
    ui::ControlArray<ui::TextBox> txtCompletedYrs{this, "txtCompletedYrs", kRows};
    ui::Label LblAmount{this, "LblAmount"};
    ui::TextBox TxtTotalAmount{this, "TxtTotalAmount"};
    ui::CommandButton cmdOk{this, "cmdOk"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

  private:
    void layOut();
    void formLoad();
    void CalculateNSCInterest();
    void SetNSCTabOrder();
    void CalculateNSCTotal();
    void save();

    std::string table_;
};

}  // namespace tds
