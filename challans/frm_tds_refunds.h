#pragma once
// Refunds of deducted tax (tblTDSAdjustments<AY>, amounts stored negative):
// the list of one employee's refunds and the entry of one refund. A refund
// must fit within the tax deducted in that month's pay run less what the
// challans have deposited of it and less the other refunds already recorded
// for the same employee, month and pay run.
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/record_list.h"

namespace tds {

class frmTdsAdjustmentList : public ui::Form {
  public:
    frmTdsAdjustmentList();

    std::string prpEmpid;

    ui::RecordList EmpList1{this, "EmpList1"};
    ui::CommandButton CmdNew{this, "CmdNew"};
    ui::CommandButton CmdModify{this, "CmdModify"};
    ui::CommandButton CmdDelete{this, "CmdDelete"};
    ui::CommandButton CmdClose{this, "CmdClose"};

  private:
    void reload();
    bool hasCurrent();
    void openEntry(const std::string& mode, const std::string& code);
    db::Recordset refunds_;
};

class frmTdsAdjustmentDetail : public ui::Form {
  public:
    frmTdsAdjustmentDetail();

    std::string prpADM = "A";
    std::string prpEmpid;
    std::string prpFortheCode;

    void makeItMinus();
    void LoadTDSAdjustment();
    void SaveTDSAdjustment();

    ui::Label lblEmployeeCaption{this, "lblEmployeeCaption"};
    ui::Label lblEmployee{this, "lblEmployee"};
    ui::Label lblMonth{this, "lblMonth"};
    ui::ComboBox cmbMonth{this, "cmbMonth"};
    ui::Label lblAdjustments{this, "lblAdjustments"};
    ui::TextBox txtAdjustments{this, "txtAdjustments"};
    ui::Label lblHint{this, "lblHint"};
    ui::Label lblPaymentType{this, "lblPaymentType"};
    ui::ComboBox cmbPaymentType{this, "cmbPaymentType"};
    ui::Label lblRemarks{this, "lblRemarks"};
    ui::TextBox txtRemarks{this, "txtRemarks"};
    ui::CommandButton CmdSave{this, "CmdSave"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};

  private:
    void formLoad();
    void saveClick();
    std::string chosenPayCode() const;
    std::vector<std::string> payKeys_;  // the pay-code collection's keys, in list order
};

// The payroll month (YYYYMM) of a calendar month of the assessment year's
// financial year: April to December in the first year, January to March in
// the second.
std::string refundPayrollMonth(const std::string& assessmentYear, int monthNo);

}  // namespace tds
