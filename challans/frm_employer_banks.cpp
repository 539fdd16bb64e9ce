/*
 * Lets the user browse the employer's banks and add, edit or delete one. The browse window owns
 * the record set, and the entry window works on that same set through a pointer given to
 * ProcessRecord, so the browse window must outlive it. ProcessRecord stores the mode and the
 * caller, fills the boxes for an edit and then shows the window. After a save the entry window
 * queries the shared set again and calls back into the browse window, which moves its list to the
 * saved bank.
 */
#include "challans/frm_employer_banks.h"

#include "challans/employer_bank_records.h"
#include "core/context.h"
#include "core/error_trap.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// This name and kEntryModule are used only in error reports. They differ from the class names, so
// search for these strings when tracing a reported error.
constexpr const char* kBrowseModule = "FrmBankBrowse";
// The browse list's field list: field names; column widths; column captions.
constexpr const char* kBankFieldList = "CBankId,CBankDescription;1000,7000;Id,Name";
constexpr const char* kEntryModule = "FrmBank";

// Builds the place that showTrappedError reports. The procedure is given as a handler name such as
// CmdNew_Click, not as the name of the C++ method.
TrapSite site(const char* procedure, const char* module) {
    return TrapSite{procedure, module, true};
}

const std::string& title() {
    return context().ApplicationTitle;
}

}  // namespace

// ------------------------------------------------------------------ browse

FrmChequePrintingBrowse::FrmChequePrintingBrowse() : Form("FrmChequePrintingBrowse") {
    Caption("Browsing Employer Banks :");
    CmdNew.Caption("&New");
    CmdModify.Caption("&Modify");
    CmdDelete.Caption("&Delete");
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    // The banks, the four buttons under them from left to right.
    ui::FormLayout l(*this);
    const double width = ui::fieldListWidth(kBankFieldList);
    l.place(EmpList1, width, 3600).nextRow();
    l.buttons({&CmdNew, &CmdModify, &CmdDelete, &CmdClose});
    l.fitForm();
    onLoad = [this] { formLoad(); };
    // Focus is only a convenience here, so a list that cannot take it must not turn opening the
    // window into an error.
    onActivate = [this] {
        try {
            EmpList1.SetFocus();
        } catch (const std::exception&) {
        }
    };
    CmdNew.onClick = [this] { newClick(); };
    CmdModify.onClick = [this] { modifyClick(); };
    CmdDelete.onClick = [this] { deleteClick(); };
    CmdClose.onClick = [this] {
        try {
            // Set before Unload, so that it already holds while the window closes. Form load sets
            // it back to false.
            Cancelled = true;
            Unload();
        } catch (const std::exception& e) {
            showTrappedError(e, site("CmdClose_Click", kBrowseModule), 1);
        }
    };
}

void FrmChequePrintingBrowse::formLoad() {
    try {
        Cancelled = false;
        // The set is kept in a member because the list, the entry window and the delete all work
        // on it after this method has returned.
        banks_ = openEmployerBanks();
        EmpList1.FieldList(kBankFieldList);
        EmpList1.Recordset(&banks_);
    } catch (const std::exception& e) {
        showTrappedError(e, site("Form_Load", kBrowseModule), 1);
    }
}

// Tells whether Modify and Delete have a bank to work on, and leaves the message to them. Eof and
// Bof cannot tell that the current record has been deleted, so a field is read as the last test,
// and a VbError from it counts as no bank.
bool FrmChequePrintingBrowse::hasCurrentBank() {
    if (!banks_.IsOpen() || banks_.Eof() || banks_.Bof()) return false;
    try {
        (void)banks_["CBankId"];  // a record deleted through the list has no fields
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

void FrmChequePrintingBrowse::newClick() {
    try {
        FrmChequePrintingBank entry;
        entry.Load();
        // In ADD mode the id is empty, nothing is looked up and the boxes stay blank.
        entry.ProcessRecord("ADD", "", true, &banks_, true, this);
    } catch (const std::exception& e) {
        showTrappedError(e, site("CmdNew_Click", kBrowseModule), 2);
    }
}

void FrmChequePrintingBrowse::modifyClick() {
    if (!hasCurrentBank()) {
        ui::MsgBox("No Record selected", ui::vbExclamation, title());
        return;
    }
    try {
        // The id is taken from the current row and passed as text, a null one as an empty string.
        // ProcessRecord uses it to find the row again.
        const vb::Variant id = banks_["CBankId"];
        FrmChequePrintingBank entry;
        // The window is loaded before ProcessRecord, which fills its boxes before showing it.
        entry.Load();
        entry.ProcessRecord("EDIT", id.isNull() ? std::string() : id.toString(), true, &banks_,
                            true, this);
    } catch (const std::exception& e) {
        showTrappedError(e, site("CmdModify_Click", kBrowseModule), 2);
    }
}

void FrmChequePrintingBrowse::deleteClick() {
    if (!hasCurrentBank()) {
        ui::MsgBox("No Record selected", ui::vbExclamation, title());
        return;
    }
    if (ui::MsgBox("Do you want to delete this record?", ui::vbQuestion + ui::vbYesNo, title()) !=
        ui::vbYes)
        return;
    try {
        const vb::Variant id = banks_["CBankId"];
        const std::string bankId = id.isNull() ? std::string() : id.toString();
        // Challans refer to the bank by this id, so the check must come before the delete. When
        // the bank is in use, the return also skips the list update below, as nothing has changed.
        if (BankUsedByChallans(bankId)) {
            ui::MsgBox("The bank " + bankId +
                           " is named on challans and cannot be deleted. Change those challans "
                           "first.",
                       ui::vbExclamation, title());
            return;
        }
        deleteEmployerBank(banks_);
    } catch (const vb::VbError& e) {
        ui::MsgBox(e.description(), ui::vbCritical, title());
    }
    // Reached after a failed delete as well, once its message has been closed.
    EmpList1.FieldListUpdate();
}

// Called by the entry window after a save, because querying the set again loses the current row.
// The find moves the record set first, and the update then brings the list to it. An empty set is
// left alone.
void FrmChequePrintingBrowse::DTReposition(const std::string& bankId) {
    try {
        if (banks_.RecordCount() == 0) return;
        findEmployerBank(banks_, bankId);
        EmpList1.FieldListUpdate();
    } catch (const std::exception& e) {
        showTrappedError(e, site("DTReposition", kBrowseModule), 1);
    }
}

// ------------------------------------------------------------------ entry

FrmChequePrintingBank::FrmChequePrintingBank() : Form("FrmChequePrintingBank") {
    Caption("Employer Bank : Add/Edit");
    lblCode.Caption("&Bank Id :");
    TBGCode.MaxLength(10);
    lblDescription.Caption("Bank Name :");
    lblAccountNo.Caption("Bank Account No. :");
    lblBSRCode.Caption("BSR Code :");
    lblAddress.Caption("Bank Address :");
    TxtBankAddress.MultiLine(true);
    lblPerson.Caption("Concerned Person :");
    CmdOk.Caption("&Ok");
    CmdCancel.Caption("&Cancel");
    CmdCancel.actsDuringRun(true);
    // Going to the buttons, by a click or by Tab, validates no box; Tab from
    // the last box reaches Ok, where Enter presses it.
    for (ui::CommandButton* b : {&CmdOk, &CmdCancel}) b->CausesValidation(false);
    // Top to bottom: id, name, account number, BSR code, the address over
    // several lines, the concerned person; the buttons below.
    ui::FormLayout l(*this);
    const double labels = ui::labelColumnWidth(
        {&lblCode, &lblDescription, &lblAccountNo, &lblBSRCode, &lblAddress, &lblPerson});
    const double boxes = 4500;
    l.field(lblCode, TBGCode, labels, 1500).nextRow();
    l.field(lblDescription, TBGDescription, labels, boxes).nextRow();
    l.field(lblAccountNo, TxtBankAccountNo, labels, boxes).nextRow();
    l.field(lblBSRCode, TxtBSRCode, labels, 1500).nextRow();
    // Three box heights give the multi-line address room for several lines.
    l.field(lblAddress, TxtBankAddress, labels, boxes, 3 * ui::layout::kBoxHeight).nextRow();
    l.field(lblPerson, TxtConcernedPerson, labels, boxes).nextRow();
    l.nextRow().buttonsEndingAt({&CmdOk, &CmdCancel}, l.right());
    l.fitForm();

    // A blank id is one that is empty after trimming, so spaces alone do not count. The handlers
    // below hold copies of this lambda because the local variable ends with the constructor.
    auto idIsBlank = [this] { return vb::Trim(TBGCode.Text()).empty(); };
    TBGCode.onValidate = [idIsBlank](bool& cancel) {
        try {
            cancel = idIsBlank();
        } catch (const std::exception& e) {
            showTrappedError(e, site("TBGCode_Validate", kEntryModule), 1);
        }
    };
    TBGDescription.onValidate = [idIsBlank](bool& cancel) {
        try {
            cancel = idIsBlank();
        } catch (const std::exception& e) {
            showTrappedError(e, site("TBGDescription_Validate", kEntryModule), 1);
        }
    };
    CmdOk.onClick = [this] {
        // This check is needed although the id box validates itself: the buttons cause no
        // validation, so Ok can be pressed with the id still blank.
        if (ValidAllControls()) return;
        if (AddAndEditRecord()) {
            Unload();
        } else {
            // The save was refused or failed. The window stays open with its entries, and the
            // focus goes to the id, which has to change if it is already taken.
            try {
                TBGCode.SetFocus();
            } catch (const vb::VbError&) {
            }
        }
    };
    CmdCancel.onClick = [this] { Unload(); };
}

void FrmChequePrintingBank::ProcessRecord(const std::string& mode, const std::string& bankId,
                                          bool requeryAfterSave, db::Recordset* recordSet,
                                          bool callerHasList, FrmChequePrintingBrowse* caller) {
    // The fields are set before ShowModal, because the Ok handler that reads them runs while that
    // call is still waiting.
    mode_ = mode;
    bankId_ = bankId;
    requeryAfterSave_ = requeryAfterSave;
    rs_ = recordSet;
    callerHasList_ = callerHasList;
    // Without a list the caller is dropped, so a save never calls back into it.
    caller_ = callerHasList ? caller : nullptr;
    if (mode_ == "EDIT") {
        // FillRecord reads whichever row is current, so the record set has to stand on the bank
        // first.
        findEmployerBank(*rs_, bankId);
        FillRecord();
    }
    ShowModal();
}

void FrmChequePrintingBank::FillRecord() {
    try {
        const EmployerBank bank = readEmployerBank(*rs_);
        TBGCode.Text(bank.CBankId);
        TBGDescription.Text(bank.CBankDescription);
        TxtBankAccountNo.Text(bank.AccountNo);
        TxtBSRCode.Text(bank.BSRCode);
        TxtBankAddress.Text(bank.CBankAddress);
        TxtConcernedPerson.Text(bank.ConcernedPerson);
    } catch (const std::exception& e) {
        showTrappedError(e, site("FillRecord", kEntryModule), 1);
    }
}

bool FrmChequePrintingBank::ValidAllControls() {
    try {
        if (vb::Trim(TBGCode.Text()).empty()) {
            ui::MsgBox("Bank Code field can not be left blank", ui::vbCritical, title());
            try {
                // If the id box cannot take the focus, the entry still counts as not acceptable.
                TBGCode.SetFocus();
            } catch (const vb::VbError&) {
            }
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        showTrappedError(e, site("ValidAllControls", kEntryModule), 1);
        // An unexpected error is treated like a blank id, so Ok stops and nothing is written.
        return true;
    }
}

// Gathers the boxes into one EmployerBank and stores it through the shared record set. A failure
// comes out as an exception and not as false, and the loop in AddAndEditRecord relies on that.
bool FrmChequePrintingBank::writeRow() {
    EmployerBank bank;
    bank.CBankId = TBGCode.Text();
    bank.CBankDescription = TBGDescription.Text();
    bank.AccountNo = TxtBankAccountNo.Text();
    bank.BSRCode = TxtBSRCode.Text();
    bank.CBankAddress = TxtBankAddress.Text();
    bank.ConcernedPerson = TxtConcernedPerson.Text();
    // The last argument is true for a new row. Every mode other than ADD counts as an edit.
    writeEmployerBank(*rs_, bank, mode_ == "ADD");
    return true;
}

// Runs in three steps: refuse an id already taken, write the row, refresh the caller. False means
// that nothing was saved and the window stays open; true lets Ok close it.
bool FrmChequePrintingBank::AddAndEditRecord() {
    if (mode_ == "ADD") {
        // Asked only when adding. In an edit the bank's own id is already stored, so the same test
        // would refuse even an unchanged bank.
        if (employerBankExists(TBGCode.Text())) {
            ui::MsgBox("A bank with the id " + TBGCode.Text() +
                           " is already stored. Give the new bank an id of its own.",
                       ui::vbCritical, title());
            return false;
        }
    }
    // A write that failed wrote nothing: it is tried once more. What follows
    // the write is never repeated, so the row cannot be written twice.
    for (int attempt = 1;; ++attempt) {
        try {
            writeRow();
            break;
        } catch (const vb::VbError& e) {
            // A first failure falls through to attempt 2. A second one is reported and ends the
            // save.
            if (attempt == 2) {
                ui::MsgBox("The bank could not be saved.\n" + e.description(), ui::vbCritical,
                           title());
                return false;
            }
        }
    }
    // In ADD mode the browse window passes an empty bankId, so the id typed in is the one to look
    // for.
    const std::string shownId = mode_ == "ADD" ? TBGCode.Text() : bankId_;
    try {
        if (requeryAfterSave_) {
            // Brings in the saved row but loses the position, which DTReposition then sets from
            // shownId.
            rs_->Requery();
            if (callerHasList_ && caller_) {
                caller_->EmpList1.FieldListUpdate();
                caller_->DTReposition(shownId);
            }
        } else {
            // This closes the caller's own record set, so a caller that passes false must open it
            // again before using it.
            rs_->Close();
        }
    } catch (const vb::VbError& e) {
        // The row is already stored at this point, so the method still returns true. With false
        // the window would stay open, and a second Ok in ADD mode would be refused because the id
        // now exists.
        ui::MsgBox("The bank was saved, but the list could not be refreshed.\n" + e.description(),
                   ui::vbExclamation, title());
    }
    return true;
}

}  // namespace tds
