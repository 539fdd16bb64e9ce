#pragma once
// The challan entry window: a new challan or a change to a stored one, with
// its payment option, dates, cheque, banks, minor head, the six amounts and
// their gross, the quarterly allocation of interest and other amounts, and
// the distribution of its tax over employees, months and pay runs.
//
// Ok runs the ordered checks (CheckForValidation), asks for confirmation and
// saves the challan with its distribution in one transaction; a failed save
// is reported and the window stays open with everything as typed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "challans/challan_records.h"
#include "challans/distribution_fill.h"
#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/vb/collection.h"

namespace tds {

namespace ui {
class FormLayout;
}

// The columns of the distribution grid.
enum DistributionColumn : int {
    ColEmpId = 1,
    ColName,
    ColMonthNo,
    ColMonthName,
    ColPayType,
    ColPayTypeKey,
    ColDeducted,
    ColDeposited,
    ColBalance,
    ColDepositing,
    ColIncomeTax,
    ColSurcharge,
    ColCess,
    ColSurchargeApplicable,
    DistributionColumns = ColSurchargeApplicable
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

    // The distribution grid (its rows, the split, the totals, Distribute).
    void FillDistributionGrid();
    void SetTotalsGrid();
    double RecalculateTotals(bool BDontPut);
    void DistributeIntoITSurEdu(int RowN);
    // Appends one listed line to the grid (columns 1 to 9, 14, and in modify
    // mode this challan's own amounts in 10 to 13).
    void appendDistributionRow(const DistributionLine& line);
    // The grid's "TDS Depositing" total.
    double distributedTotal() const;
    // The number in a grid cell (0 for an empty or non-numeric cell).
    double cellAmount(int col, int row) const;

    // The grid's filter state.
    vb::Collection PayTypes;
    std::string SelectedPayCodes;
    std::string AllPayCodes;
    std::string EmployeeCondition;

    // The working area: the grids, their buttons and the challan details.
    ui::Frame FrameTotal{this, "FrameTotal"};
    grid::Spread fpSpread1{this, "fpSpread1"};
    grid::Spread fpSpread2{this, "fpSpread2"};
    ui::Label lblDistribution{this, "lblDistribution"};
    ui::TextBox TxtDistributionAmount{this, "TxtDistributionAmount"};
    ui::CommandButton CmdRedistribute{this, "CmdRedistribute"};
    ui::CommandButton CmdEmployeeFilter{this, "CmdEmployeeFilter"};
    ui::CommandButton CmdMonthFilter{this, "CmdMonthFilter"};
    ui::CommandButton CmdPaymentsFilter{this, "CmdPaymentsFilter"};
    ui::CommandButton CmdExportToExcel{this, "CmdExportToExcel"};

    // The filter frames.
    ui::Frame FrameMonthFilter{this, "FrameMonthFilter"};
    ui::ControlArray<ui::CheckBox> ChkMonths{this, "ChkMonths", 12};
    ui::Label lblSelectAll{this, "lblSelectAll"};
    ui::Label lblDeselectAll{this, "lblDeselectAll"};
    ui::CommandButton CmdMonthOk{this, "CmdMonthOk"};
    ui::Frame FramePaymentFilter{this, "FramePaymentFilter"};
    ui::ListView LstPaymentFilter{this, "LstPaymentFilter"};
    ui::CommandButton CmdPaymentOk{this, "CmdPaymentOk"};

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
    // The break-up's column headings and its quarters' row captions.
    ui::Label lblBreakupInterest{this, "lblBreakupInterest"};
    ui::Label lblBreakupOthers{this, "lblBreakupOthers"};
    ui::ControlArray<ui::Label> lblBreakupQ{this, "lblBreakupQ", 4};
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
    void layOut();
    double layOutDetails(ui::FormLayout& work);
    void layOutFilters(ui::FormLayout& l, double gridTop);
    void setDetailsTabOrder();
    // The break-up's boxes of each quarter, Q1 to Q4.
    std::array<ui::TextBox*, 4> breakupInterest() {
        return {&txtQ1Int, &txtQ2Int, &txtQ3Int, &txtQ4Int};
    }
    std::array<ui::TextBox*, 4> breakupOthers() {
        return {&txtQ1Others, &txtQ2Others, &txtQ3Others, &txtQ4Others};
    }
    void formLoad();
    void wireDistribution();
    void distributeClick();
    void cellChanged(int col, int row);
    void employeeFilter();
    void paymentFilterOk();
    void monthFilterOk();
    void exportToExcel();
    void setCell(int col, int row, double value);
    void PrepareChallanGridForExport();
    void chooseOption(PaymentOption option);
    void toggleBreakup();
    // The checks of Ok, in their order (CheckForValidation runs them): each
    // tells the clerk what is wrong and refuses, or passes.
    bool challanNumberValid();
    bool datesValid(PaymentOption option);
    bool amountsAgree();
    bool minorHeadChosen();
    bool quarterlyBreakupAgrees();
    bool paymentDetailsValid(PaymentOption option);
    bool depositingWithinBalances();
    void okClick();
    ChallanHeader header() const;
    bool bankChosen(const ui::ComboBox& list) const;
};

}  // namespace tds
