/*
 * Edits one declaration in a modal window. On load the head list is filled and, unless a row is
 * being added, the stored row is read into the boxes and the monthly arrays. The chosen head
 * decides which helper buttons show; the monthly entry and the calculators put their results into
 * the amount boxes, which stay open to typing. Saving gathers boxes, head and months into one
 * DeclarationRecord. The list, heads_ and the two arrays must stay in step, since the list
 * position is what finds the head's code.
 */
#include "declarations/frm_decalaration_detail.h"

#include <memory>

#include "core/context.h"
#include "core/table_services.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/declaration_records.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_nsc_calculator.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {
const char* const kNotSavedQuestion =
    "The declaration was not saved. Close the window and lose what was typed?";
}  // namespace

frmDecalarationDetail::frmDecalarationDetail() : Form("frmDecalarationDetail") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdCancel, kNotSavedQuestion);
    Caption("Declaration Add/Edit");
    Label1.Caption("Employee");
    lblEmpid.FontBold(true);
    Label2.Caption("Declaration Type");
    cmbDecalarationType.Style(ui::ComboBox::vbComboDropdownList);
    Label3.Caption("Date of Information");
    Label4.Caption("Declared");
    txtDeclaration.Alignment(ui::vbRightJustify);
    cmdMonthlyDeclared.Caption("=");
    Label5.Caption("Made");
    txtDecalartionActual.Alignment(ui::vbRightJustify);
    cmdMonthlyActual.Caption("=");
    // The narrow button between the declared and the made amount copies the
    // one down to the other: an arrow pointing down says so.
    cmdTransfer.Caption("\u2193");
    cmdTransfer.ToolTipText("Copy the declared amounts to made");
    cmdNSCCalculator.Caption("NSC Calculator");
    Label6.Caption("Remarks");
    txtRemarks.MaxLength(255);
    cmdSave.Caption("&Save");
    cmdCancel.Caption("&Cancel");
    cmdCancel.actsDuringRun(true);
    // The helper buttons start hidden, as no head is chosen yet; headChanged shows those that suit
    // the choice.
    cmdMonthlyDeclared.Visible(false);
    cmdMonthlyActual.Visible(false);
    cmdNSCCalculator.Visible(false);
    layOut();

    onLoad = [this] { formLoad(); };
    cmbDecalarationType.onClick = [this] { headChanged(); };
    // Both events lead to the same method. It sets captions and visibility from the current choice
    // alone, so running it twice changes nothing.
    cmbDecalarationType.onChange = [this] { headChanged(); };
    // A new row is offered the head's caption as its remark; an existing row keeps the remark it
    // was stored with.
    cmbDecalarationType.onLostFocus = [this] {
        if (prpADM == "A") txtRemarks.Text(cmbDecalarationType.Text());
    };
    txtRemarks.onGotFocus = [this] {
        if (prpADM != "A") return;
        // Selects the whole proposed remark, so that typing replaces it.
        txtRemarks.SelStart(0);
        txtRemarks.SelLength(vb::Len(txtRemarks.Text()));
    };
    cmdMonthlyDeclared.onClick = [this] { monthlyEntry(true); };
    cmdMonthlyActual.onClick = [this] { monthlyEntry(false); };
    cmdTransfer.onClick = [this] {
        txtDecalartionActual.Text(txtDeclaration.Text());
        // The twelve months go along with the total; otherwise the made amount would be saved
        // beside months that do not add up to it.
        made_ = declared_;
    };
    cmdNSCCalculator.onClick = [this] { openCalculator(); };
    cmdSave.onClick = [this] {
        // SaveDeclaration uses the list position to index heads_. With nothing chosen (-1) it
        // would read row 0, while the heads start at row 1.
        if (cmbDecalarationType.ListIndex() < 0) {
            ui::MsgBox("Please select a declaration type.", ui::vbCritical + ui::vbOKOnly,
                       context().ApplicationTitle);
            if (cmbDecalarationType.reachable()) cmbDecalarationType.SetFocus();
            return;
        }
        // A save that failed keeps the window open with what was typed, and
        // closing it then asks before that is lost.
        notSaved_ = true;
        SaveDeclaration();
        // Reached only when the save returned normally; an exception leaves the flag set. It has
        // to be cleared before Unload, or the close would ask about a declaration that was saved.
        notSaved_ = false;
        Unload();
    };
    cmdCancel.onClick = [this] { Unload(); };
    onQueryUnload = [this](bool& cancel, int) {
        if (!notSaved_ || closeAgreed()) return;
        // Anything but Yes keeps the window open, and No is the default button, so a hasty Enter
        // loses nothing.
        cancel = ui::MsgBox(kNotSavedQuestion, ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton2,
                            context().ApplicationTitle) != ui::vbYes;
    };
}

// Label beside box, top to bottom; the "=" of each amount beside it, the
// transfer button beside the two amounts and the calculator beside the
// declared amount; the buttons last.
void frmDecalarationDetail::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double labels =
        ui::labelColumnWidth({&Label1, &Label2, &Label3, &Label4, &Label5, &Label6});
    // The longest head caption of the catalogue fits the list.
    const double heads =
        ui::dropDownWidth({"Annual fess and periodical fees for club(Received from employee)"});
    const double amounts = 1800;
    l.field(Label1, lblEmpid, labels, 1800, kLabelHeight).nextRow();
    l.field(Label2, cmbDecalarationType, labels, heads).nextRow();
    l.field(Label3, dtpDeclartion, labels, amounts).nextRow();
    const double declaredTop = l.y();
    l.field(Label4, txtDeclaration, labels, amounts)
        .place(cmdMonthlyDeclared, kBoxHeight, kBoxHeight);
    // As tall as both amount boxes and the gap between them, so the button spans the Declared and
    // Made rows.
    l.place(cmdTransfer, kBoxHeight, 2 * kBoxHeight + kRowGap);
    l.place(cmdNSCCalculator, ui::buttonWidth(cmdNSCCalculator), kBoxHeight);
    // Goes back to the left margin, one row below the declared amount. An ordinary nextRow is not
    // used because the tall transfer button reaches into this row.
    l.at(kMargin, declaredTop + kBoxHeight + kRowGap);
    l.field(Label5, txtDecalartionActual, labels, amounts)
        .place(cmdMonthlyActual, kBoxHeight, kBoxHeight)
        .nextRow();
    l.field(Label6, txtRemarks, labels, heads).nextRow();
    l.nextRow().buttonsEndingAt({&cmdSave, &cmdCancel}, l.right());
    l.fitForm();
    // Tab goes from Declared to Made, the two amounts a clerk types one after
    // the other, and only then to the buttons beside them (the rent's "="
    // buttons too, which stand between the two boxes).
    ui::setTabOrder(*this,
                    {&Label4, &txtDeclaration, &Label5, &txtDecalartionActual, &cmdMonthlyDeclared,
                     &cmdMonthlyActual, &cmdTransfer, &cmdNSCCalculator});
}

// The order matters: the heads must be in place before LoadDeclaration looks up the stored code
// among them, and the defaults must be set before it overwrites them. Clearing the months keeps
// amounts of an earlier showing out of this one.
void frmDecalarationDetail::formLoad() {
    notSaved_ = false;
    dtpDeclartion.Value(FirstDayOfFinancialYear());
    lblEmpid.Caption(prpEmpid);
    table_ = DeclarationTable();
    FillDeclarationHeads(heads_);
    cmbDecalarationType.Clear();
    // heads_ counts its rows from 1 and the list from 0, so heads_ row 3 is list entry 2. Column 0
    // holds the caption and column 1 the code.
    for (int r = 1; r <= heads_.UBound(); ++r) cmbDecalarationType.AddItem(heads_(r, 0));
    declared_ = {};
    made_ = {};
    if (prpADM != "A") LoadDeclaration();
}

std::string frmDecalarationDetail::chosenCode() const {
    const int index = cmbDecalarationType.ListIndex();
    if (index < 0 || index + 1 > heads_.UBound()) return {};
    return heads_(index + 1, 1);
}

// One button serves three calculators and changes its caption with the head; openCalculator tells
// them apart by the same codes, so a code changed here must be changed there too.
void frmDecalarationDetail::headChanged() {
    const std::string code = chosenCode();
    const bool rent = code == "T2-2-1U";
    cmdMonthlyDeclared.Visible(rent);
    cmdMonthlyActual.Visible(rent);
    if (code == "T6-4") {
        cmdNSCCalculator.Caption("NSC Calculator");
        cmdNSCCalculator.Visible(true);
    } else if (code == "GR_TaxFree" || code == "Lea_EncasTaxFree") {
        cmdNSCCalculator.Caption("Calculator");
        cmdNSCCalculator.Visible(true);
    } else {
        cmdNSCCalculator.Visible(false);
    }
}

void frmDecalarationDetail::LoadDeclaration() {
    const std::optional<DeclarationRecord> rs = readDeclaration(vb::Val(prpFortheCode));
    // When the row is not found, the window keeps the defaults of formLoad.
    if (!rs) return;
    // A stored value that is no date leaves 1 April of the financial year in the picker.
    if (rs->DOT.isDate()) dtpDeclartion.Value(rs->DOT.toDate());
    txtRemarks.Text(rs->Remarks);
    txtDecalartionActual.Text(vb::NumberText(rs->Actual));
    txtDeclaration.Text(vb::NumberText(rs->Decalartion));
    const std::string& head = rs->TDSHead;
    // Stays -1 when the stored code is not among the heads. The list then shows no choice, and
    // Save asks for a type before it writes.
    int found = -1;
    for (int r = 1; r <= heads_.UBound() && found < 0; ++r)
        if (heads_(r, 1) == head) found = r - 1;
    cmbDecalarationType.ListIndex(found);
    // Called directly so that the buttons fit the loaded head whether or not setting the position
    // raises an event.
    headChanged();
    for (int m = 1; m <= 12; ++m) {
        const auto i = static_cast<std::size_t>(m);
        declared_[i] = rs->declaredMonths[i];
        made_[i] = rs->madeMonths[i];
    }
}

// Needs a chosen head, which the Save button checks beforehand.
void frmDecalarationDetail::SaveDeclaration() {
    const int row = cmbDecalarationType.ListIndex() + 1;
    // A remark of blanks alone counts as none and is replaced by the head's caption.
    if (vb::Trim(txtRemarks.Text()).empty()) txtRemarks.Text(heads_(row, 0));
    DeclarationRecord d;
    d.DOT = dtpDeclartion.Value();
    d.Remarks = txtRemarks.Text();
    // Grouped digits are read as a whole number: "1,50,000" is stored as 150000.
    d.Decalartion = readTypedAmount(txtDeclaration.Text());
    d.Actual = readTypedAmount(txtDecalartionActual.Text());
    d.TDSHead = heads_(row, 1);
    d.TDSHeadDescription = heads_(row, 0);
    for (int m = 1; m <= 12; ++m) {
        const auto i = static_cast<std::size_t>(m);
        d.declaredMonths[i] = declared_[i];
        d.madeMonths[i] = made_[i];
    }
    // Without a key a new row is added; otherwise the code is turned into the number of the row to
    // change.
    saveDeclaration(prpADM == "A" ? std::nullopt : std::optional<double>(vb::Val(prpFortheCode)),
                    prpEmpid, d);
}

void frmDecalarationDetail::monthlyEntry(bool declared) {
    auto& months = declared ? declared_ : made_;
    monthly_.ArrAmt(months);
    // The monthly window is a member and is used again, so the flag of an earlier save must be
    // cleared; otherwise leaving it without saving would count as a save.
    monthly_.prpSaveMode = false;
    monthly_.ShowModal();
    if (!monthly_.prpSaveMode) return;
    months = monthly_.ArrAmt();
    double sum = 0;
    // Index 0 is not a month and is left out. Twelve months of 1000 put 12000 into the box, in
    // place of any total typed there.
    for (int m = 1; m <= 12; ++m) sum += months[static_cast<std::size_t>(m)];
    (declared ? txtDeclaration : txtDecalartionActual).Text(vb::NumberText(sum));
}

void frmDecalarationDetail::openCalculator() {
    const std::string code = chosenCode();
    if (code == "T6-4") {
        auto nsc = std::make_unique<frmNSCFrmInterestCalculator>();
        nsc->prpEmpid = prpEmpid;
        // This calculator is handed the declared box itself, so no total is read back here and the
        // made box is left alone.
        nsc->declaredBox = &txtDeclaration;
        nsc->ShowModal();
        return;
    }
    double total = -1;
    if (code == "GR_TaxFree") {
        auto gratuity = std::make_unique<frmGrativityCalculation>();
        gratuity->prpEmpid = prpEmpid;
        gratuity->ShowModal();
        total = vb::Val(gratuity->prpTotal);
    } else if (code == "Lea_EncasTaxFree") {
        auto leave = std::make_unique<frmLeaveEncashmentCalculation>();
        leave->prpEmpid = prpEmpid;
        leave->ShowModal();
        total = leave->prpTotal;
    } else {
        return;
    }
    // -1 stands for no result and leaves both boxes as they were. Zero is a result and is written
    // to both.
    if (total == -1) return;
    txtDeclaration.Text(vb::NumberText(total));
    txtDecalartionActual.Text(vb::NumberText(total));
}

}  // namespace tds
