#include "challans/frm_challan_add_edit.h"

#include <cmath>
#include <cstdlib>

#include "challans/employer_bank_records.h"
#include "challans/frm_employer_banks.h"
#include "challans/refund_records.h"
#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "selection/list_utilities.h"
#include "selection/pay_codes.h"

namespace tds {
namespace {

const char* const kChallanTypes[] = {"281 - Companies", "281 - Non Companies"};
const char* const kMinorHeads[] = {"200 -TDS payable by taxpayer",
                                   "400 -TDS regular assessment (Raised by I. T, Dept.)"};

double amount(const ui::TextBox& box) {
    return readTypedAmount(box.Text());
}

// A sum as the checks compare it: written as text and read back, so that the
// binary error of adding fractions does not count.
double asWritten(double value) {
    return vb::Val(vb::NumberText(value));
}

// A check that fails: the clerk is told why, under the program's title, the
// focus goes where the fault is (when the check names a control), and the
// entry is refused.
bool refuse(const std::string& prompt, int style, ui::Control* at = nullptr) {
    ui::MsgBox(prompt, style, context().ApplicationTitle);
    if (at) ui::focusOnRefused(*at);
    return false;
}

// Months between two dates counted on the calendar: the days do not matter.
long calendarMonthsApart(vb::Date a, vb::Date b) {
    const long ma = vb::Year(a) * 12L + vb::Month(a);
    const long mb = vb::Year(b) * 12L + vb::Month(b);
    return std::labs(ma - mb);
}

bool endsWithId(const std::string& item, const std::string& id) {
    const std::string tail = "(" + id + ")";
    return item.size() >= tail.size() &&
           item.compare(item.size() - tail.size(), tail.size(), tail) == 0;
}

void chooseBank(ui::ComboBox& list, const std::string& id) {
    for (int i = 0; i < list.ListCount(); ++i) {
        if (endsWithId(list.List(i), id)) {
            list.ListIndex(i);
            return;
        }
    }
}

}  // namespace

frmChallanAddEdit::frmChallanAddEdit() : Form("frmChallanAddEdit") {
    Caption("Challan Window");
    FrameDetails.Caption(
        "    Challan Details (Bifurcation of Challan Gross Amount and other details)");
    lblChallanType.Caption("Challan Type :");
    cmbChallanNo.Style(ui::ComboBox::vbComboDropdownList);
    lblChallanNo.Caption("Challan No./Serial No.");
    txtChallanNo.MaxLength(7);
    OptCheque.Caption("Cheque / DD");
    OptCash.Caption("Cash / Online");
    optTransferVoucher.Caption("Transfer Voucher");
    OptCheque.Value(true);
    lblDate.Caption("Date of Cheque :");
    lblDateDeposit.Caption("Date of Deposit :");
    for (ui::MaskEdBox* box : {&TxtDate, &TxtDateDeposit}) {
        box->Mask("##/##/####");
        box->PromptChar('_');
    }
    lblInstrumentNo.Caption("Cheque No. :");
    TxtInstrumentNo.MaxLength(7);
    lblMinorHead.Caption("Challan Type :");
    cmbMinorHead.Style(ui::ComboBox::vbComboDropdownList);
    lblDrawnOn.Caption("Drawn on :");
    CmbDrawnOn.Style(ui::ComboBox::vbComboDropdownList);
    lblBank.Caption("Bank where depositing :");
    CmbBank.Style(ui::ComboBox::vbComboDropdownList);
    cmdAddBank.Caption("Add Bank");
    lblBINReceiptNo.Caption("BIN Receipt No.");
    txtBINReceiptNo.MaxLength(7);
    lblBINReceiptNo.Visible(false);
    txtBINReceiptNo.Visible(false);
    lblIncomeTax.Caption("Income Tax");
    lblSurcharge.Caption("Surcharge");
    lblEducationCess.Caption("Edu. Cess");
    lblInterest.Caption("Interest");
    lblOtherTax.Caption("Other Tax");
    lbl234E.Caption("Fee (234E)");
    lblAmount.Caption("Gross Amount");
    for (ui::TextBox* box :
         {&txtChallanNo, &TxtInstrumentNo, &txtBINReceiptNo, &txtIncomeTax, &txtSurcharge,
          &txtEducationCess, &txtInterest, &txtOtherTax, &txt234E, &TxtAmount, &txtQ1Int, &txtQ2Int,
          &txtQ3Int, &txtQ4Int, &txtQ1Others, &txtQ2Others, &txtQ3Others, &txtQ4Others})
        box->Alignment(ui::vbRightJustify);
    for (ui::TextBox* box : {&txtIncomeTax, &txtSurcharge, &txtEducationCess, &txtInterest,
                             &txtOtherTax, &txt234E, &TxtAmount, &txtQ1Int, &txtQ2Int, &txtQ3Int,
                             &txtQ4Int, &txtQ1Others, &txtQ2Others, &txtQ3Others, &txtQ4Others})
        box->MaxLength(9);
    TxtAmount.Locked(true);
    cmdIntBreakup.Caption("Quarterly Allocation Break Up");
    frameInterestdetails.Caption("Quarterly Break Up Interest and Others");
    frameInterestdetails.Visible(false);
    lblBreakupInterest.Caption("Interest");
    lblBreakupOthers.Caption("Others Tax");
    for (int q = 0; q < 4; ++q) lblBreakupQ[q].Caption("Q" + std::to_string(q + 1));
    cmdFrameOk.Caption("Ok");
    CmdOk.Caption("Ok");
    CmdCancel.Caption("Cancel");
    CmdCancel.actsDuringRun(true);

    wireDistribution();
    layOut();
    // No close box: Ok and Cancel are the only ways out.
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    onLoad = [this] { formLoad(); };
    // The totals row stays right under the distribution grid, as wide as it.
    onResize = [this] {
        fpSpread2.Move(fpSpread1.Left(), fpSpread1.Top() + fpSpread1.Height(), fpSpread1.Width(),
                       fpSpread2.Height());
    };
    OptCheque.onClick = [this] { chooseOption(PaymentOption::Cheque); };
    OptCash.onClick = [this] { chooseOption(PaymentOption::Cash); };
    optTransferVoucher.onClick = [this] { chooseOption(PaymentOption::TransferVoucher); };
    for (ui::TextBox* box :
         {&txtIncomeTax, &txtSurcharge, &txtEducationCess, &txtInterest, &txtOtherTax, &txt234E})
        box->onChange = [this] { CalculateChallanTotals(); };
    cmdIntBreakup.onClick = [this] { toggleBreakup(); };
    cmdFrameOk.onClick = [this] { frameInterestdetails.Visible(false); };
    cmdAddBank.onClick = [this] {
        FrmChequePrintingBrowse browse;
        browse.ShowModal();
        AddBanks();
    };
    CmdOk.onClick = [this] { okClick(); };
    // Cancel stays usable while the window's own work lets the screen
    // redraw: it closes the window only when no work is under way, never
    // from under that work.
    CmdCancel.onClick = [this] {
        if (!ui::runUnderWay()) Unload();
    };
}

// The working area (FrameTotal) holds the grids, their buttons and the challan
// details, so a filter frame disables all of it at once: the distribution's amount, Distribute and
// the grid's buttons on one row, the distribution grid with its totals row right under it, then the
// challan details in three groups of fields (the challan and its banks, the cheque and its dates,
// the amounts), Ok and Cancel last. The quarterly break-up opens in the room kept free below its
// button; the two filter frames open over the grid, while the working area is disabled.
void frmChallanAddEdit::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    l.place(FrameTotal, 0, 0);
    ui::FormLayout work(l, FrameTotal);
    work.at(kMargin, kMargin);
    work.field(lblDistribution, TxtDistributionAmount, ui::captionWidth(lblDistribution.Caption()),
               1500)
        .buttons({&CmdRedistribute})
        .skip(600)
        .buttons({&CmdEmployeeFilter, &CmdMonthFilter, &CmdPaymentsFilter, &CmdExportToExcel})
        .nextRow();
    const double gridTop = work.y();
    const double gridWidth = layOutDetails(work);
    work.nextRow().buttonsEndingAt({&CmdOk, &CmdCancel}, gridWidth + kMargin);
    work.fit();
    layOutFilters(l, gridTop);
    l.fitForm();
    setDetailsTabOrder();
}

// The grids, then the details in their three groups of fields side by side
// (label and box widths, and where each group starts); the grids are as wide
// as the details. Returns that width.
double frmChallanAddEdit::layOutDetails(ui::FormLayout& work) {
    using namespace ui::layout;
    const double labelA = ui::labelColumnWidth({&lblBank, &lblChallanType, &lblDrawnOn});
    const double boxA = ui::dropDownWidth({"400 -TDS regular assessment (Raised by I. T, Dept.)"});
    const double labelB = ui::labelColumnWidth(
        {&lblChallanNo, &lblDateDeposit, &lblDate, &lblInstrumentNo, &lblBINReceiptNo});
    const double boxB = 1500;
    const double labelC = ui::labelColumnWidth({&lblIncomeTax, &lblSurcharge, &lblEducationCess,
                                                &lblInterest, &lblOtherTax, &lbl234E, &lblAmount});
    const double boxC = 1500;
    const double groupA = kMargin;
    const double groupB = groupA + labelA + boxA + 2 * kGap + kButtonWidth + 3 * kGap;
    const double groupC = groupB + labelB + boxB + 4 * kGap;
    const double gridWidth = groupC + labelC + kGap + boxC + kMargin;
    work.place(fpSpread1, gridWidth, 3300).nextRow(-kRowGap);
    work.place(fpSpread2, gridWidth, 600).nextRow();

    work.place(FrameDetails, gridWidth, 0);
    ui::FormLayout d(work, FrameDetails);
    d.field(lblChallanType, cmbChallanNo, labelA, ui::dropDownWidth({"281 - Non Companies"}));
    d.toX(groupB).field(lblChallanNo, txtChallanNo, labelB, boxB);
    d.toX(groupC).field(lblIncomeTax, txtIncomeTax, labelC, boxC).nextRow();
    d.place(OptCheque, ui::captionWidth(OptCheque.Caption()) + 300)
        .place(OptCash, ui::captionWidth(OptCash.Caption()) + 300)
        .place(optTransferVoucher, ui::captionWidth(optTransferVoucher.Caption()) + 300);
    d.toX(groupB).field(lblDate, TxtDate, labelB, boxB);
    d.toX(groupC).field(lblSurcharge, txtSurcharge, labelC, boxC).nextRow();
    d.field(lblMinorHead, cmbMinorHead, labelA, boxA);
    d.toX(groupB).field(lblDateDeposit, TxtDateDeposit, labelB, boxB);
    d.toX(groupC).field(lblEducationCess, txtEducationCess, labelC, boxC).nextRow();
    d.field(lblDrawnOn, CmbDrawnOn, labelA, boxA);
    d.toX(groupB).field(lblInstrumentNo, TxtInstrumentNo, labelB, boxB);
    d.toX(groupC).field(lblInterest, txtInterest, labelC, boxC).nextRow();
    d.field(lblBank, CmbBank, labelA, boxA).buttons({&cmdAddBank});
    d.toX(groupB).field(lblBINReceiptNo, txtBINReceiptNo, labelB, boxB);
    d.toX(groupC).field(lblOtherTax, txtOtherTax, labelC, boxC).nextRow();
    d.toX(groupB).buttons({&cmdIntBreakup});
    d.toX(groupC).field(lbl234E, txt234E, labelC, boxC).nextRow();
    const double breakupTop = d.y();
    d.toX(groupC).field(lblAmount, TxtAmount, labelC, boxC).nextRow();
    // The quarterly break-up: under its button, Q1 to Q4 down, interest and
    // other tax across.
    d.at(groupB, breakupTop).place(frameInterestdetails, 0, 0);
    ui::FormLayout q(d, frameInterestdetails);
    q.columns({ui::captionWidth("Q4"), boxB, boxB});
    q.headings({nullptr, &lblBreakupInterest, &lblBreakupOthers});
    for (int i = 0; i < 4; ++i)
        q.cells({&lblBreakupQ[i], breakupInterest()[i], breakupOthers()[i]});
    q.buttonsEndingAt({&cmdFrameOk}, q.right());
    q.fit();
    d.fit(gridWidth);
    return gridWidth;
}

// The filters open over the grid (whose top is `gridTop` in the working
// area), below their buttons.
void frmChallanAddEdit::layOutFilters(ui::FormLayout& l, double gridTop) {
    using ui::layout::kRowGap;
    l.at(FrameTotal.Left() + CmdMonthFilter.Left(), FrameTotal.Top() + gridTop + kRowGap);
    l.place(FrameMonthFilter, 0, 0);
    ui::FormLayout months(l, FrameMonthFilter);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            months.place(ChkMonths[row * 4 + col], ui::captionWidth("&September") + 300);
        months.nextRow();
    }
    months.place(lblSelectAll, ui::captionWidth(lblSelectAll.Caption()))
        .place(lblDeselectAll, ui::captionWidth(lblDeselectAll.Caption()));
    months.buttonsEndingAt({&CmdMonthOk}, months.right());
    months.fit();
    l.at(FrameTotal.Left() + CmdPaymentsFilter.Left(), FrameTotal.Top() + gridTop + kRowGap);
    l.place(FramePaymentFilter, 0, 0);
    ui::FormLayout payments(l, FramePaymentFilter);
    payments.place(LstPaymentFilter, 3600, 2100).nextRow();
    payments.buttonsEndingAt({&CmdPaymentOk}, payments.right());
    payments.fit();
}

// Tab walks the details group by group, as they stand side by side: the
// challan and its banks, then the cheque and its dates, then the amounts;
// each group row by row, left to right along a row. The quarterly break-up
// shares out the interest and other tax typed among the amounts, so its
// button (and its boxes, when it is open) come after the gross amount, just
// before Ok: Tab from the cheque's boxes goes straight on to the income tax.
void frmChallanAddEdit::setDetailsTabOrder() {
    std::vector<ui::Control*> order{&lblChallanType,
                                    &cmbChallanNo,
                                    &OptCheque,
                                    &OptCash,
                                    &optTransferVoucher,
                                    &lblMinorHead,
                                    &cmbMinorHead,
                                    &lblDrawnOn,
                                    &CmbDrawnOn,
                                    &lblBank,
                                    &CmbBank,
                                    &cmdAddBank,
                                    &lblChallanNo,
                                    &txtChallanNo,
                                    &lblDate,
                                    &TxtDate,
                                    &lblDateDeposit,
                                    &TxtDateDeposit,
                                    &lblInstrumentNo,
                                    &TxtInstrumentNo,
                                    &lblBINReceiptNo,
                                    &txtBINReceiptNo,
                                    &lblIncomeTax,
                                    &txtIncomeTax,
                                    &lblSurcharge,
                                    &txtSurcharge,
                                    &lblEducationCess,
                                    &txtEducationCess,
                                    &lblInterest,
                                    &txtInterest,
                                    &lblOtherTax,
                                    &txtOtherTax,
                                    &lbl234E,
                                    &txt234E,
                                    &lblAmount,
                                    &TxtAmount,
                                    &cmdIntBreakup,
                                    &frameInterestdetails,
                                    &lblBreakupInterest,
                                    &lblBreakupOthers};
    for (int i = 0; i < 4; ++i)
        order.insert(order.end(), {&lblBreakupQ[i], breakupInterest()[i], breakupOthers()[i]});
    order.push_back(&cmdFrameOk);
    ui::setTabOrder(*this, order);
}

frmChallanAddEdit::PaymentOption frmChallanAddEdit::paymentOption() const {
    if (optTransferVoucher.Value()) return PaymentOption::TransferVoucher;
    if (OptCash.Value()) return PaymentOption::Cash;
    return PaymentOption::Cheque;
}

void frmChallanAddEdit::formLoad() {
    AddBanks();
    cmbChallanNo.Clear();
    for (const char* item : kChallanTypes) cmbChallanNo.AddItem(item);
    cmbChallanNo.ListIndex(1);
    cmbMinorHead.Clear();
    for (const char* item : kMinorHeads) cmbMinorHead.AddItem(item);
    PayTypes = GetPaymentTypeCollection();
    LstPaymentFilter.clear();
    std::string codes;
    for (const auto& entry : PayTypes) {
        auto item = std::dynamic_pointer_cast<ClsColValue>(entry.item.toObject());
        if (!item) continue;
        LstPaymentFilter.addItem(item->Key(), item->value()).Checked(true);
        if (!codes.empty()) codes += ",";
        codes += sqlQuoted(vb::Mid(item->Key(), 10));
    }
    SelectedPayCodes = AllPayCodes = codes;
    EmployeeCondition = " and Employee.EmpId not in ('0000000')";
    for (auto& box : ChkMonths) box.Value(ui::vbChecked);
    FrameMonthFilter.Visible(false);
    FramePaymentFilter.Visible(false);
    FillDistributionGrid();
    if (prpADM == "M") LoadChallan();
    // The BIN receipt of a transfer voucher concerns government deductors.
    const std::string type = context().DeductorType;
    const bool government =
        !type.empty() &&
        std::string("ASDEGHLN")
                .find(static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])))) !=
            std::string::npos;
    txtBINReceiptNo.Visible(government);
    lblBINReceiptNo.Visible(government);
}

void frmChallanAddEdit::AddBanks() {
    CmbDrawnOn.Clear();
    CmbBank.Clear();
    auto& company = context().CompanyDatabase;
    if (!company) return;
    for (ui::ComboBox* list : {&CmbDrawnOn, &CmbBank})
        AddRecordsInListBoxesForm2(*list, kBankChoicesSql, *company, "", "", false, "", 0, false,
                                   false);
}

void frmChallanAddEdit::chooseOption(PaymentOption option) {
    const bool cheque = option == PaymentOption::Cheque;
    const bool voucher = option == PaymentOption::TransferVoucher;
    if (!cheque) {
        TxtInstrumentNo.Text("");
        CmbDrawnOn.ListIndex(-1);
    }
    TxtInstrumentNo.Visible(cheque);
    TxtInstrumentNo.Enabled(cheque);
    lblInstrumentNo.Enabled(cheque);
    CmbDrawnOn.Visible(cheque);
    CmbDrawnOn.Enabled(cheque);
    lblDrawnOn.Enabled(cheque);
    TxtDate.Visible(cheque);
    lblDate.Enabled(true);
    if (!cheque) TxtDateDeposit.Visible(true);
    if (voucher) CmbBank.ListIndex(-1);
    CmbBank.Visible(!voucher);
    lblBank.Visible(!voucher);
    txtBINReceiptNo.Visible(voucher);
    lblBINReceiptNo.Visible(voucher);
}

void frmChallanAddEdit::CalculateChallanTotals() {
    const double total = amount(txtIncomeTax) + amount(txtSurcharge) + amount(txtEducationCess) +
                         amount(txtInterest) + amount(txtOtherTax) + amount(txt234E);
    TxtAmount.Text(vb::NumberText(total));
}

void frmChallanAddEdit::toggleBreakup() {
    frameInterestdetails.Visible(!frameInterestdetails.Visible());
}

bool frmChallanAddEdit::bankChosen(const ui::ComboBox& list) const {
    return list.ListIndex() >= 0;
}

bool frmChallanAddEdit::CheckForValidation() {
    const PaymentOption option = paymentOption();
    return challanNumberValid() && datesValid(option) && amountsAgree() && minorHeadChosen() &&
           quarterlyBreakupAgrees() && paymentDetailsValid(option) && depositingWithinBalances();
}

bool frmChallanAddEdit::challanNumberValid() {
    const std::string serial = txtChallanNo.Text();
    if (!serial.empty() && vb::Len(serial) != 5)
        return refuse("Challan No must be of 5 digits.", ui::vbCritical, &txtChallanNo);
    if (!serial.empty() && !vb::IsNumeric(vb::Variant(serial)))
        return refuse("Challan No must be numeric.", ui::vbCritical, &txtChallanNo);
    return true;
}

bool frmChallanAddEdit::datesValid(PaymentOption option) {
    ui::MaskEdBox* boxes[] = {option == PaymentOption::Cheque ? &TxtDate : nullptr,
                              &TxtDateDeposit};
    for (ui::MaskEdBox* box : boxes) {
        if (!box || vb::parseDate(box->Text())) continue;
        refuse("Invalid Date", ui::vbOKOnly, box);
        box->SelStart(0);
        box->SelLength(static_cast<int>(box->Text().size()));
        return false;
    }
    return true;
}

bool frmChallanAddEdit::amountsAgree() {
    const double tax =
        asWritten(amount(txtIncomeTax) + amount(txtSurcharge) + amount(txtEducationCess));
    const double gross = asWritten(amount(TxtAmount));
    // The tax boxes against the gross amount only: the amount distributed over
    // the employees is not compared with the boxes.
    if (tax > gross)
        return refuse(
            "Amount mismatch detected. Total of Income Tax, Surcharge, Edu Cess can not be less "
            "than the Amount distributed among transactions.",
            ui::vbCritical, &txtIncomeTax);
    const double parts =
        asWritten(amount(txtIncomeTax) + amount(txtSurcharge) + amount(txtEducationCess) +
                  amount(txtInterest) + amount(txtOtherTax) + amount(txt234E));
    if (gross != parts)
        return refuse(
            "Total of TDS, Surcharge, Edu. Cess, Interest, Others do not match with Total Tax. "
            "Please rectify.",
            ui::vbCritical);
    return true;
}

bool frmChallanAddEdit::minorHeadChosen() {
    if (cmbMinorHead.ListIndex() < 0)
        return refuse("Please choose Minor Head Challan", ui::vbExclamation, &cmbMinorHead);
    return true;
}

// The quarters of the interest and of the other amounts each add up to their
// amount; where they do not, the break-up is shown (or hidden) in place of a
// focus. These messages carry the component's own title.
bool frmChallanAddEdit::quarterlyBreakupAgrees() {
    const struct {
        double quarters, whole;
        const char* prompt;
    } sums[] = {
        {amount(txtQ1Int) + amount(txtQ2Int) + amount(txtQ3Int) + amount(txtQ4Int),
         amount(txtInterest),
         "Total Quarterly totals of Interest does not match with Interet amount"},
        {amount(txtQ1Others) + amount(txtQ2Others) + amount(txtQ3Others) + amount(txtQ4Others),
         amount(txtOtherTax), "Total Quarterly totals of Others does not match with Others amount"},
    };
    for (const auto& sum : sums) {
        if (sum.quarters == sum.whole) continue;
        ui::MsgBox(sum.prompt, ui::vbInformation, "");
        toggleBreakup();
        // The break-up shown, the keys go to its first box to correct it.
        if (frameInterestdetails.Visible()) ui::focusOnRefused(txtQ1Int);
        return false;
    }
    return true;
}

// The bank paid into (or the BIN of a transfer voucher), and for a cheque its
// date against the deposit's, its number and the bank it is drawn on. Cash
// and vouchers store the cheque number 0.
bool frmChallanAddEdit::paymentDetailsValid(PaymentOption option) {
    const bool cheque = option == PaymentOption::Cheque;
    const bool voucher = option == PaymentOption::TransferVoucher;
    if (!voucher && !bankChosen(CmbBank))
        return refuse("Please select a bank", ui::vbCritical, &CmbBank);
    const std::string bin = txtBINReceiptNo.Text();
    if (voucher && !vb::Trim(bin).empty() && vb::Len(bin) < 7)
        return refuse("BIN Receipt No. must be seven digits,", ui::vbInformation);
    if (!cheque) {
        TxtInstrumentNo.Text("0");
        return true;
    }
    const vb::Date chequeDate = *vb::parseDate(TxtDate.Text());
    const vb::Date depositDate = *vb::parseDate(TxtDateDeposit.Text());
    if (calendarMonthsApart(chequeDate, depositDate) > 6 &&
        ui::MsgBox("There is a gap of more than 6 months between date of cheque and date of "
                   "depositing. Proceed?",
                   ui::vbYesNo, context().ApplicationTitle) != ui::vbYes) {
        ui::focusOnRefused(TxtDate);
        return false;
    }
    if (vb::Trim(TxtInstrumentNo.Text()).empty())
        return refuse("Please provide Cheque/DD No.", ui::vbCritical, &TxtInstrumentNo);
    if (!bankChosen(CmbDrawnOn))
        return refuse("Please select a Drawn on bank", ui::vbCritical, &CmbDrawnOn);
    return true;
}

// No row deposits more than is left to deposit; the first that does is
// marked red and made the active cell.
bool frmChallanAddEdit::depositingWithinBalances() {
    for (int row = 1; row <= fpSpread1.MaxRows(); ++row) {
        if (cellAmount(ColDepositing, row) <= cellAmount(ColBalance, row)) continue;
        refuse(
            "Amount depositing can not be greater than amount yet to be deposited. Please "
            "correct selected record.",
            ui::vbCritical);
        fpSpread1.SetActiveCell(ColDepositing, row);
        fpSpread1.Col(ColDepositing);
        fpSpread1.Row(row);
        fpSpread1.BackColor(ui::vbRed);
        ui::focusOnRefused(fpSpread1);
        return false;
    }
    return true;
}

bool frmChallanAddEdit::MonthExists(const std::string& monthValue) const {
    return payrollMonthRecorded(monthValue);
}

void frmChallanAddEdit::LoadChallan() {
    const ChallanRecord rec = ReadChallanRecord(prpDepositID);
    auto setDate = [](ui::MaskEdBox& box, const std::string& text) {
        try {
            box.Text(text == "//" ? std::string() : text);
        } catch (const vb::VbError&) {
            box.Text("");  // a stored text the mask cannot show
        }
    };
    txtIncomeTax.Text(vb::NumberText(rec.IncomeTax));
    setDate(TxtDate, rec.DateOfPayment);
    setDate(TxtDateDeposit, rec.DepositDate);
    txtInterest.Text(vb::NumberText(rec.InterestAmount));
    txtOtherTax.Text(vb::NumberText(rec.OtherTax));
    txt234E.Text(vb::NumberText(rec.Fee_234E));
    txtIncomeTax.Text(vb::NumberText(rec.IncomeTax));
    txtEducationCess.Text(vb::NumberText(rec.Ecess));
    txtSurcharge.Text(vb::NumberText(rec.Surcharge));
    TxtAmount.Text(vb::NumberText(rec.GrossAmount));
    const double qInt[] = {rec.Q1Int, rec.Q2Int, rec.Q3Int, rec.Q4Int};
    const double qOthers[] = {rec.Q1Others, rec.Q2Others, rec.Q3Others, rec.Q4Others};
    for (int i = 0; i < 4; ++i) breakupInterest()[i]->Text(vb::NumberText(qInt[i]));
    for (int i = 0; i < 4; ++i) breakupOthers()[i]->Text(vb::NumberText(qOthers[i]));
    cmbChallanNo.ListIndex(rec.Company ? 0 : 1);
    if (rec.TransferVoucher) optTransferVoucher.Value(true);
    txtBINReceiptNo.Text(rec.Bin_Receiptno);
    cmbMinorHead.ListIndex(rec.MinorHeadChallan == "400" ? 1 : 0);
    TxtInstrumentNo.Text(rec.InstrumentNo);
    txtChallanNo.Text(rec.CustomId);
    if (!rec.DrawnOnBankId.empty()) {
        chooseBank(CmbDrawnOn, rec.DrawnOnBankId);
    } else {
        OptCash.Value(true);
        chooseOption(PaymentOption::Cash);
    }
    chooseBank(CmbBank, rec.PaidInBankId);
    if (vb::Val(TxtInstrumentNo.Text()) == 0) {
        OptCash.Value(true);
        chooseOption(PaymentOption::Cash);
    }
    if (rec.TransferVoucher) {
        optTransferVoucher.Value(true);
        chooseOption(PaymentOption::TransferVoucher);
    }
}

ChallanHeader frmChallanAddEdit::header() const {
    ChallanHeader h;
    h.chequeDateText = TxtDate.Text();
    h.depositDateText = TxtDateDeposit.Text();
    h.instrumentNo = TxtInstrumentNo.Text();
    auto bankId = [](const ui::ComboBox& list) -> vb::Variant {
        if (list.ListIndex() < 0) return 0;
        return ReturnCodeFromBraceText(list.List(list.ListIndex()));
    };
    h.drawnOnBankId = bankId(CmbDrawnOn);
    h.paidInBankId = bankId(CmbBank);
    h.incomeTax = amount(txtIncomeTax);
    h.surcharge = amount(txtSurcharge);
    h.ecess = amount(txtEducationCess);
    h.interest = amount(txtInterest);
    h.otherTax = amount(txtOtherTax);
    h.fee234E = amount(txt234E);
    h.grossAmount = amount(TxtAmount);
    const ui::TextBox* qi[] = {&txtQ1Int, &txtQ2Int, &txtQ3Int, &txtQ4Int};
    const ui::TextBox* qo[] = {&txtQ1Others, &txtQ2Others, &txtQ3Others, &txtQ4Others};
    for (int i = 0; i < 4; ++i) {
        h.qInt[i] = amount(*qi[i]);
        h.qOthers[i] = amount(*qo[i]);
    }
    h.minorHead = cmbMinorHead.ListIndex() >= 0
                      ? vb::Left(cmbMinorHead.List(cmbMinorHead.ListIndex()), 3)
                      : std::string("200");
    h.company = cmbChallanNo.ListIndex() <= 0;
    h.customId = txtChallanNo.Text();
    h.transferVoucher = optTransferVoucher.Value();
    h.binReceiptNo = txtBINReceiptNo.Text();
    return h;
}

void frmChallanAddEdit::okClick() {
    if (!CheckForValidation()) return;
    const std::string& title = context().ApplicationTitle;
    if (ui::MsgBox("Do you want to continue with deposit procedure?", ui::vbQuestion + ui::vbYesNo,
                   title + " Deposit") != ui::vbYes)
        return;
    // Every listed row: the save replaces the stored amounts of exactly these.
    std::vector<ChallanDetail> rows;
    for (int row = 1; row <= fpSpread1.MaxRows(); ++row) {
        ChallanDetail d;
        d.empId = fpSpread1.GetText(ColEmpId, row);
        d.monthNo = static_cast<int>(vb::Val(fpSpread1.GetText(ColMonthNo, row)));
        d.payCode = vb::Mid(fpSpread1.GetText(ColPayTypeKey, row), 10);
        d.amount = cellAmount(ColDepositing, row);
        d.incomeTax = cellAmount(ColIncomeTax, row);
        d.surcharge = cellAmount(ColSurcharge, row);
        d.ecess = cellAmount(ColCess, row);
        rows.push_back(std::move(d));
    }
    try {
        const std::int32_t id = SaveChallan(*context().TdsDatabase, context().AssessmentYear,
                                            prpADM == "A", prpDepositID, header(), rows);
        if (prpADM == "A") prpDepositID = id;
    } catch (const vb::VbError& e) {
        ui::MsgBox("The challan could not be saved; nothing of it was changed.\n" + e.description(),
                   ui::vbCritical, title);
        return;
    }
    ui::MsgBox("Challan Successfully deposited.", ui::vbInformation, title);
    Unload();
}

}  // namespace tds
