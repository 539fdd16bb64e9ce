#pragma once
// "Perks Motar Car": for each month of the financial year, whether the
// employer provided a car and on what terms (owner, usage, engine size,
// chauffeur, running costs reimbursed, other charges). The projection values
// the motor-car perquisite from the employee's row of MotarCar<year>.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmPerksMotarCar : public ui::Form {
  public:
    frmPerksMotarCar();

    std::string prpEmpid;

    ui::Label lblEmpid{this, "lblEmpid"};
    ui::CheckBox chkSameMonths{this, "chkSameMonths"};
    ui::ControlArray<ui::Label> lblHeading{this, "lblHeading", 8};
    // lblCaption by calendar month (index 0 unused); the rest by window row
    // (0 April ... 11 March).
    ui::ControlArray<ui::Label> lblCaption{this, "lblCaption", 13};
    ui::ControlArray<ui::CheckBox> chkVehicle{this, "chkVehicle", 12};
    ui::ControlArray<ui::ComboBox> cmbOwner{this, "cmbOwner", 12};
    ui::ControlArray<ui::ComboBox> cmbUsage{this, "cmbUsage", 12};
    ui::ControlArray<ui::ComboBox> cmbCubic{this, "cmbCubic", 12};
    ui::ControlArray<ui::ComboBox> cmbDriver{this, "cmbDriver", 12};
    ui::ControlArray<ui::TextBox> txtAmtReimb{this, "txtAmtReimb", 12};
    ui::ControlArray<ui::TextBox> txtAmoutWearTear{this, "txtAmoutWearTear", 12};
    ui::CommandButton cmdOk{this, "cmdOk"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

  private:
    void layOut();
    void LoadMotorCarPerks();
    void SaveMotorCarPerks();
    template <class T, class Copy>
    void copyDown(ui::ControlArray<T>& controls, int row, Copy copy);

    bool copying_ = false;
};

}  // namespace tds
