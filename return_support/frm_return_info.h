#pragma once
// The quarter dialog that leads to the quarterly return workbook: the user
// picks the quarter (and, where the host allows, its first month) and the
// options of the return; "&Ok" hands them to the workbook window as its
// properties, lets it build while the dialog stays on screen, and shows it.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/xls/xls_writer.h"

namespace tds {

class FrmReturnInfo : public ui::Form {
  public:
    FrmReturnInfo();

    ui::Label Label1{this, "Label1"};
    ui::ComboBox CmbQuarter{this, "CmbQuarter"};
    ui::Label lblfrom{this, "lblfrom"};
    ui::ComboBox CmbFrom{this, "CmbFrom"};
    ui::Label lblto{this, "lblto"};
    ui::ComboBox CmbTo{this, "CmbTo"};
    ui::CommandButton CmdDateOfTaxDeductions{this, "CmdDateOfTaxDeductions"};
    ui::CheckBox chkHigherRateFlag{this, "chkHigherRateFlag"};
    ui::Frame FrameFourthQtr{this, "FrameFourthQtr"};
    ui::CheckBox chkTDSDeducted{this, "chkTDSDeducted"};
    ui::CheckBox chkALLEmployeesAnnexure1{this, "chkALLEmployeesAnnexure1"};
    ui::CheckBox ChkTaxableEmployees{this, "ChkTaxableEmployees"};
    ui::CheckBox ChkAllEmployees{this, "ChkAllEmployees"};
    ui::CheckBox chkEmployeesWithInvalidPAN{this, "chkEmployeesWithInvalidPAN"};
    ui::CommandButton CmdOk{this, "CmdOk"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};
    ui::Label Label3{this, "Label3"};
    ui::Label lblversion{this, "lblversion"};
    ui::Label lblUtility{this, "lblUtility"};
    ui::Label Label2{this, "Label2"};

    // The month texts of the chosen From..To months ("" when From is after To).
    std::string monthString() const;
    std::string monthStringForInQuery() const;

    // The rows a sheet of the workbook the return is handed over in holds (an
    // Excel 97-2003 sheet's); "&Ok" builds no return whose sheets would need
    // more. Tests lower it.
    long sheetRowLimit = xls::kXlsMaxRows;

  private:
    void layOut();
    void quarterChosen();
    void ok();
    void dateOfTaxDeductions();
    bool higherRateAtOk_ = false;
};

}  // namespace tds
