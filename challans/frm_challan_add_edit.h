#pragma once
// The challan entry window: a new challan or a change to a stored one, with
// its payment option, dates, cheque, banks, minor head, the six amounts and
// their gross, the quarterly allocation of interest and other amounts, and
// the distribution of its tax over employees, months and pay runs.
//
// Ok runs the ordered checks (CheckForValidation), asks for confirmation and
// saves the challan with its distribution in one transaction; a failed save
// is reported and the window stays open with everything as typed.
#include <cstdint>
#include <string>
#include <vector>

#include "challans/challan_records.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

// One row of the distribution as the checks and the save read it.
struct DistributionRow {
    ChallanDetail detail;   // employee, month, pay code and this challan's amounts
    double balance = 0;     // "Balance TDS to be deposited"
    bool rejected = false;  // shown on red after the checks refused its amount
};

class frmChallanAddEdit : public ui::Form {
  public:
    frmChallanAddEdit();

    // Set by the caller before the window is shown.
    std::string prpADM = "A";
    std::int32_t prpDepositID = 0;

    // Payment option chosen.
    enum class PaymentOption { Cheque, Cash, TransferVoucher };
    PaymentOption paymentOption() const;

    // Procedures of the window.
    void AddBanks();
    void CalculateChallanTotals();
    bool CheckForValidation();
    void LoadChallan();
    bool MonthExists(const std::string& monthValue) const;

    // The distribution rows the window lists (the grid's rows, in order).
    std::vector<DistributionRow> distribution;
    // The sum of income tax, surcharge and cess the distribution carries
    // (the grid's "TDS Depositing" total).
    double distributedTotal() const;

    // Challan details frame.
    ui::Frame FrameDetails{this, "FrameDetails"};
    ui::Label lblChallanType{this, "lblChallanType"};
    ui::ComboBox cmbChallanNo{this, "cmbChallanNo"};
    ui::Label lblChallanNo{this, "lblChallanNo"};
    ui::TextBox txtChallanNo{this, "txtChallanNo"};
    ui::OptionButton OptCheque{this, "OptCheque"};
    ui::OptionButton OptCash{this, "OptCash"};
    ui::OptionButton optTransferVoucher{this, "optTransferVoucher"};
    ui::Label lblDate{this, "lblDate"};
    ui::MaskEdBox TxtDate{this, "TxtDate"};
    ui::Label lblDateDeposit{this, "lblDateDeposit"};
    ui::MaskEdBox TxtDateDeposit{this, "TxtDateDeposit"};
    ui::Label lblInstrumentNo{this, "lblInstrumentNo"};
    ui::TextBox TxtInstrumentNo{this, "TxtInstrumentNo"};
    ui::Label lblMinorHead{this, "lblMinorHead"};
    ui::ComboBox cmbMinorHead{this, "cmbMinorHead"};
    ui::Label lblDrawnOn{this, "lblDrawnOn"};
    ui::ComboBox CmbDrawnOn{this, "CmbDrawnOn"};
    ui::Label lblBank{this, "lblBank"};
    ui::ComboBox CmbBank{this, "CmbBank"};
    ui::CommandButton cmdAddBank{this, "cmdAddBank"};
    ui::Label lblBINReceiptNo{this, "lblBINReceiptNo"};
    ui::TextBox txtBINReceiptNo{this, "txtBINReceiptNo"};
    ui::Label lblIncomeTax{this, "lblIncomeTax"};
    ui::TextBox txtIncomeTax{this, "txtIncomeTax"};
    ui::Label lblSurcharge{this, "lblSurcharge"};
    ui::TextBox txtSurcharge{this, "txtSurcharge"};
    ui::Label lblEducationCess{this, "lblEducationCess"};
    ui::TextBox txtEducationCess{this, "txtEducationCess"};
    ui::Label lblInterest{this, "lblInterest"};
    ui::TextBox txtInterest{this, "txtInterest"};
    ui::Label lblOtherTax{this, "lblOtherTax"};
    ui::TextBox txtOtherTax{this, "txtOtherTax"};
    ui::Label lbl234E{this, "lbl234E"};
    ui::TextBox txt234E{this, "txt234E"};
    ui::Label lblAmount{this, "lblAmount"};
    ui::TextBox TxtAmount{this, "TxtAmount"};
    ui::CommandButton cmdIntBreakup{this, "cmdIntBreakup"};
    ui::Frame frameInterestdetails{this, "frameInterestdetails"};
    ui::TextBox txtQ1Int{this, "txtQ1Int"};
    ui::TextBox txtQ2Int{this, "txtQ2Int"};
    ui::TextBox txtQ3Int{this, "txtQ3Int"};
    ui::TextBox txtQ4Int{this, "txtQ4Int"};
    ui::TextBox txtQ1Others{this, "txtQ1Others"};
    ui::TextBox txtQ2Others{this, "txtQ2Others"};
    ui::TextBox txtQ3Others{this, "txtQ3Others"};
    ui::TextBox txtQ4Others{this, "txtQ4Others"};
    ui::CommandButton cmdFrameOk{this, "cmdFrameOk"};
    ui::CommandButton CmdOk{this, "CmdOk"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};

  private:
    void formLoad();
    void chooseOption(PaymentOption option);
    void toggleBreakup();
    void okClick();
    ChallanHeader header() const;
    bool bankChosen(const ui::ComboBox& list) const;
};

}  // namespace tds
