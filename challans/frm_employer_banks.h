#pragma once
// The employer's banks (CompanyBank of the company database): the browse
// window lists them with New, Modify, Delete and Close; the entry window adds
// or edits one bank. A challan names its banks by CBankId, so an id must be
// unique before it is added, and a bank that challans name cannot be deleted.
#include <string>

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/record_list.h"

namespace tds {

class FrmChequePrintingBrowse : public ui::Form {
  public:
    FrmChequePrintingBrowse();

    // Moves the list to the first bank whose CBankId equals bankId; nothing
    // happens when none does.
    void DTReposition(const std::string& bankId);
    // True once the window was closed with its Close button.
    bool Cancelled = false;

    ui::RecordList EmpList1{this, "EmpList1"};
    ui::CommandButton CmdNew{this, "CmdNew"};
    ui::CommandButton CmdModify{this, "CmdModify"};
    ui::CommandButton CmdDelete{this, "CmdDelete"};
    ui::CommandButton CmdClose{this, "CmdClose"};

  private:
    void formLoad();
    bool hasCurrentBank();
    void newClick();
    void modifyClick();
    void deleteClick();
    db::Recordset banks_;
};

class FrmChequePrintingBank : public ui::Form {
  public:
    FrmChequePrintingBank();

    // Stores what the window works on and shows it modally; returns when it
    // has unloaded. `recordSet` is the caller's own record set; `caller` is
    // kept only when callerHasList.
    void ProcessRecord(const std::string& mode, const std::string& bankId, bool requeryAfterSave,
                       db::Recordset* recordSet, bool callerHasList,
                       FrmChequePrintingBrowse* caller);
    void FillRecord();
    // Writes the row; true when done.
    bool AddAndEditRecord();
    // True when the entry is NOT acceptable (a blank bank id).
    bool ValidAllControls();

    ui::Label lblCode{this, "lblCode"};
    ui::TextBox TBGCode{this, "TBGCode"};
    ui::Label lblDescription{this, "lblDescription"};
    ui::TextBox TBGDescription{this, "TBGDescription"};
    ui::Label lblAccountNo{this, "lblAccountNo"};
    ui::TextBox TxtBankAccountNo{this, "TxtBankAccountNo"};
    ui::Label lblBSRCode{this, "lblBSRCode"};
    ui::TextBox TxtBSRCode{this, "TxtBSRCode"};
    ui::Label lblAddress{this, "lblAddress"};
    ui::TextBox TxtBankAddress{this, "TxtBankAddress"};
    ui::Label lblPerson{this, "lblPerson"};
    ui::TextBox TxtConcernedPerson{this, "TxtConcernedPerson"};
    ui::CommandButton CmdOk{this, "CmdOk"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};

  private:
    bool writeRow();
    std::string mode_;
    std::string bankId_;
    bool requeryAfterSave_ = false;
    db::Recordset* rs_ = nullptr;
    bool callerHasList_ = false;
    FrmChequePrintingBrowse* caller_ = nullptr;
};

}  // namespace tds
