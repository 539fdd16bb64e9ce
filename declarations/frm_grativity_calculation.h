#pragma once
// "Gratuity Calculation": the exempt part of the gratuity an employee received
// at retirement, under the Gratuity Act (15 days' last drawn salary per
// completed year, 7 for a seasonal establishment, out of 26 working days) or
// otherwise (half a month's average salary per completed year), within the
// ceiling of 1000000 less the exempt gratuity from earlier employers. The
// inputs are kept in the employee's ProjectionInformation row of the year.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmGrativityCalculation : public ui::Form {
  public:
    frmGrativityCalculation();

    std::string prpEmpid;
    // The exempt gratuity after "Save", "-1" when the window ended otherwise.
    std::string prpTotal = "-1";

    ui::Label LblWindowCaption{this, "LblWindowCaption"};
    ui::Label LblDateOfRetirement{this, "LblDateOfRetirement"};
    ui::DTPicker DTP{this, "DTP"};
    ui::CheckBox chkGrativityActApp{this, "chkGrativityActApp"};
    ui::Label LblGrativityReceived{this, "LblGrativityReceived"};
    ui::TextBox txtGrativityReceived{this, "txtGrativityReceived"};
    ui::PictureBox picLastEmployerSal{this, "picLastEmployerSal"};
    ui::Label lblOtherEmployer{this, "lblOtherEmployer"};
    ui::TextBox TxtGrativityEncashmentFromOtherEmployer{this,
                                                        "TxtGrativityEncashmentFromOtherEmployer"};
    ui::PictureBox picbasicDALastmonth{this, "picbasicDALastmonth"};
    ui::Label lblBasicDa{this, "lblBasicDa"};
    ui::TextBox txtBasicDa{this, "txtBasicDa"};
    ui::CheckBox chSeasonalEstablisment{this, "chSeasonalEstablisment"};
    ui::PictureBox PicbasicDACom{this, "PicbasicDACom"};
    ui::Label lblAverageSalary{this, "lblAverageSalary"};
    ui::TextBox txtAverageSalary{this, "txtAverageSalary"};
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
    ui::Label lblTotal{this, "lblTotal"};
    ui::TextBox TxtTotalAmount{this, "TxtTotalAmount"};
    ui::Label lblTaxable{this, "lblTaxable"};
    ui::TextBox TxtTaxableAmount{this, "TxtTaxableAmount"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void layOut();
    void LoadGratuityEmployeeDates(const std::string& empid);
    void LoadGratuityInformation();
    void CalculateGratuity();
    void SaveGratuityInformation();
    bool hasRetirementDate() const;

    std::string joining_;
    std::string retirement_;
    bool loading_ = false;
};

// The completed years of service between two dates as the gratuity rules
// count them: under the Act by calendar months (six months or more beyond
// whole years count as one more year), otherwise whole periods of 365 days.
long GratuityCompletedYears(bool underAct, double joiningSerial, double retirementSerial);

}  // namespace tds
