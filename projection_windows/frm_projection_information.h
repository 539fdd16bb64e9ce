#pragma once
// One employee's projection settings for the assessment year: the disability
// and medical-treatment marks of the chapter VI-A deductions, the director
// mark, the city class and period of the HRA exemption, the hand-entered
// surcharge and cess of the deposit details, and the higher rate of sec. 206AA
// for an employee without a valid PAN. They live in the employee's row of
// ProjectionInformation<year> in the TDS database, a row the gratuity and
// leave-encashment calculators share: Save sets this window's columns only.
//
// The opener sets prpEmpid and prpEmpPAN, shows the window modally and
// discards it afterwards; nothing is written before Save.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmProjectionInformation : public ui::Form {
  public:
    frmProjectionInformation();

    const std::string& prpEmpid() const { return empId_; }
    void prpEmpid(std::string v) { empId_ = std::move(v); }
    const std::string& prpEmpPAN() const { return empPan_; }
    void prpEmpPAN(std::string v) { empPan_ = std::move(v); }

    ui::Label Label1{this, "Label1"};
    ui::CheckBox chk80DD{this, "chk80DD"};
    ui::CheckBox chk80DDB{this, "chk80DDB"};
    ui::CheckBox chkVerySenior80DDB{this, "chkVerySenior80DDB"};
    ui::CheckBox chk80UPhysically{this, "chk80UPhysically"};
    ui::CheckBox chk80USevere{this, "chk80USevere"};
    ui::CheckBox chkISDirector{this, "chkISDirector"};
    ui::CheckBox chkIsSurchargeManually{this, "chkIsSurchargeManually"};
    ui::Label Label2{this, "Label2"};
    ui::ComboBox cmbHRARentPaid{this, "cmbHRARentPaid"};
    ui::Label Label3{this, "Label3"};
    ui::ComboBox cmbHRACalculation{this, "cmbHRACalculation"};
    ui::CheckBox chkHigherTaxRate{this, "chkHigherTaxRate"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

  private:
    void layOut();
    void formLoad();
    void LoadProjectionInformation();
    void save();
    std::string tableName() const;

    std::string empId_;
    std::string empPan_;
    double heldRate_ = 0;  // highertaxrate as loaded: kept, never shown
};

}  // namespace tds
