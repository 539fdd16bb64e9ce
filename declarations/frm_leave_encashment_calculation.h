#pragma once
// "Leave Encashment Calculation": the exempt part of the leave salary an
// employee received at retirement: the least of the amount received, the
// cash equivalent of the leave to his credit (at most 30 days per completed
// year, less leave taken, at a thirtieth of the average salary a day), ten
// months' average salary and 300000 less what other employers paid exempt.
// Paid to legal heirs, the whole amount is exempt. The inputs are kept in
// the employee's ProjectionInformation row of the year.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmLeaveEncashmentCalculation : public ui::Form {
  public:
    frmLeaveEncashmentCalculation();

    std::string prpEmpid;
    // The exempt amount after "Save", -1 when the window ended otherwise.
    double prpTotal = -1;

    ui::Label LblWindowCaption{this, "LblWindowCaption"};
    ui::Label LblDateOfRetirement{this, "LblDateOfRetirement"};
    ui::DTPicker DTP{this, "DTP"};
    ui::PictureBox Pic1{this, "Pic1"};
    ui::Label lblReceived{this, "lblReceived"};
    ui::TextBox TxtLeaveEncashment{this, "TxtLeaveEncashment"};
    ui::CheckBox ChkIsAmountPaidToLegalHeirs{this, "ChkIsAmountPaidToLegalHeirs"};
    ui::PictureBox Pic2{this, "Pic2"};
    ui::Label lblOtherEmployer{this, "lblOtherEmployer"};
    ui::TextBox TxtLeavesEncashmentFromOtherEmployer{this, "TxtLeavesEncashmentFromOtherEmployer"};
    ui::Label lblEntitled{this, "lblEntitled"};
    ui::TextBox TxtLeavesEntitledPerYear{this, "TxtLeavesEntitledPerYear"};
    ui::Label lblTaken{this, "lblTaken"};
    ui::TextBox TxtLeavesAlreadyTaken{this, "TxtLeavesAlreadyTaken"};
    ui::PictureBox Pic3{this, "Pic3"};
    ui::Label lblAverageSalary{this, "lblAverageSalary"};
    ui::TextBox txtAverageSalary{this, "txtAverageSalary"};
    ui::PictureBox Pic4{this, "Pic4"};
    ui::Label lblTotal{this, "lblTotal"};
    ui::TextBox TxtTotalAmount{this, "TxtTotalAmount"};
    ui::Label lblTaxable{this, "lblTaxable"};
    ui::TextBox TxtTaxableAmount{this, "TxtTaxableAmount"};
    ui::PictureBox Picture1{this, "Picture1"};
    ui::Label lblHelp{this, "lblHelp"};
    ui::Label lblcompleted{this, "lblcompleted"};
    ui::Label lblCalculation{this, "lblCalculation"};
    ui::Label lblamt1cap{this, "lblamt1cap"};
    ui::Label lblamt1{this, "lblamt1"};
    ui::Label lblamt2cap{this, "lblamt2cap"};
    ui::Label lblamt2{this, "lblamt2"};
    ui::Label lblamt3cap{this, "lblamt3cap"};
    ui::Label lblamt3{this, "lblamt3"};
    ui::Label lblamt4cap{this, "lblamt4cap"};
    ui::Label lblamt4{this, "lblamt4"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void layOut();
    void LoadLeaveEmployeeDates(const std::string& empid);
    void LoadLeaveInformation();
    void ArrangeLeavePanels();
    void CalculateLeaveEncashment();
    void SaveLeaveInformation();
    void retirementChanged();
    bool hasRetirementDate() const;

    std::string joining_;
    std::string retirement_;
};

}  // namespace tds
