#pragma once
// "Declaration Add/Edit": adds or changes one row of the year's declaration
// table (one employee, one head, one date, the declared and made amounts,
// twelve monthly declared and made amounts, a remark). The rent-paid head
// offers the monthly entry; the NSC interest, gratuity and leave-encashment
// heads offer their calculators.
#include <string>

#include "declarations/frm_declaration_monthly_input.h"
#include "heads/declaration_heads.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmDecalarationDetail : public ui::Form {
  public:
    frmDecalarationDetail();

    // "A" adds a row, "M" modifies the row whose TRA_PID is prpFortheCode.
    std::string prpADM;
    std::string prpEmpid;
    std::string prpFortheCode;

    ui::Label Label1{this, "Label1"};
    ui::Label lblEmpid{this, "lblEmpid"};
    ui::Label Label2{this, "Label2"};
    ui::ComboBox cmbDecalarationType{this, "cmbDecalarationType"};
    ui::Label Label3{this, "Label3"};
    ui::DTPicker dtpDeclartion{this, "dtpDeclartion"};
    ui::Label Label4{this, "Label4"};
    ui::TextBox txtDeclaration{this, "txtDeclaration"};
    ui::CommandButton cmdMonthlyDeclared{this, "cmdMonthlyDeclared"};
    ui::Label Label5{this, "Label5"};
    ui::TextBox txtDecalartionActual{this, "txtDecalartionActual"};
    ui::CommandButton cmdMonthlyActual{this, "cmdMonthlyActual"};
    ui::CommandButton cmdTransfer{this, "cmdTransfer"};
    ui::CommandButton cmdNSCCalculator{this, "cmdNSCCalculator"};
    ui::Label Label6{this, "Label6"};
    ui::TextBox txtRemarks{this, "txtRemarks"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

    // The monthly amounts held by the window, indexed 1..12 by calendar month.
    const frmDeclarationMonthlyInput::Amounts& declaredMonths() const { return declared_; }
    const frmDeclarationMonthlyInput::Amounts& madeMonths() const { return made_; }

  private:
    void layOut();
    void formLoad();
    void LoadDeclaration();
    void SaveDeclaration();
    void headChanged();
    // The chosen head's code, "" when none is chosen.
    std::string chosenCode() const;
    void monthlyEntry(bool declared);
    void openCalculator();

    std::string table_;
    DeclarationHeadsTable heads_;
    frmDeclarationMonthlyInput::Amounts declared_{};
    frmDeclarationMonthlyInput::Amounts made_{};
    frmDeclarationMonthlyInput monthly_;
    bool notSaved_ = false;  // a Save failed: closing asks before what was typed is lost
};

}  // namespace tds
