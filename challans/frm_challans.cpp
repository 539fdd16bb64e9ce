#include "challans/frm_challans.h"

#include "challans/challan_print.h"
#include "challans/challan_records.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_online_payment.h"
#include "core/context.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The register's field list: field names; column widths; column captions.
constexpr const char* kFieldList =
    "DepositID,Dateofpayment,depositDate,DrawnOnBankId,PaidInBankId,IncomeTax,Surcharge,ECess,"
    "InterestAmount,OtherTax,GrossAmount,CustomId,UnAdjustedAmount;300,1200,1200,800,800,800,800,"
    "800,800,800,1000,1000,800;ID,Date of Payment,Deposit Date,Drawn On,Paid "
    "In,IncomeTax,Surcharge,ECess,Interest,Other Tax,Gross Amount,Challan Sr. No.,Unadjusted";

// The register's query as it is kept: the sample years are replaced by the
// assessment year before it runs.
constexpr const char* kRegisterSql =
    "SELECT DepositSalary20092010.DepositId, DepositSalary20092010.DateOfPayment, "
    "DepositSalary20092010.InstrumentNo, DepositSalary20092010.DateOfIncomePayment, "
    "DepositSalary20092010.DepositDate, DepositSalary20092010.CustomId, "
    "DepositSalary20092010.InterestAmount, DepositSalary20092010.PenaltyAmount, "
    "DepositSalary20092010.IncomeTax, DepositSalary20092010.Surcharge, "
    "DepositSalary20092010.GrossAmount, DepositSalary20092010.IsFromAdvance, "
    "DepositSalary20092010.SourceID, DepositSalary20092010.ChallanNo, "
    "DepositSalary20092010.Company, DepositSalary20092010.BookEntry, "
    "DepositSalary20092010.Ecess, DepositSalary20092010.OtherTax, "
    "DepositSalary20092010.TransferVoucher, DepositSalary20092010.CorpNonCorpAll, "
    "DepositSalary20092010.DrawnOnBankId, DepositSalary20092010.PaidInBankId, "
    "DepositSalary20102011.IncomeTax+DepositSalary20102011.Surcharge+DepositSalary20102011."
    "Ecess-Nz(Sum(DepositSalaryDetails20102011.Amount),0) AS UnAdjustedAmount FROM "
    "DepositSalary20092010 LEFT JOIN DepositSalaryDetails20092010 ON "
    "DepositSalary20092010.DepositId = DepositSalaryDetails20092010.DepositId GROUP BY "
    "DepositSalary20092010.DepositId, DepositSalary20092010.DateOfPayment, "
    "DepositSalary20092010.InstrumentNo, DepositSalary20092010.DateOfIncomePayment, "
    "DepositSalary20092010.DepositDate, DepositSalary20092010.CustomId, "
    "DepositSalary20092010.InterestAmount, DepositSalary20092010.PenaltyAmount, "
    "DepositSalary20092010.IncomeTax, DepositSalary20092010.Surcharge, "
    "DepositSalary20092010.GrossAmount, DepositSalary20092010.IsFromAdvance, "
    "DepositSalary20092010.SourceID, DepositSalary20092010.ChallanNo, "
    "DepositSalary20092010.Company, DepositSalary20092010.BookEntry, "
    "DepositSalary20092010.Ecess, DepositSalary20092010.OtherTax, "
    "DepositSalary20092010.TransferVoucher, DepositSalary20092010.CorpNonCorpAll, "
    "DepositSalary20092010.DrawnOnBankId, DepositSalary20092010.PaidInBankId";

const std::pair<const char*, const char*> kSectionCodes[] = {
    {"192", "92B"},   {"193", "193"},    {"194", "194"},    {"194A", "94A"},   {"194B", "94B"},
    {"194BB", "4BB"}, {"194C", "94C"},   {"194D", "94D"},   {"194E", "94E"},   {"194EE", "4EE"},
    {"194F", "94F"},  {"194G", "94G"},   {"194H", "94H"},   {"194I", "94-I"},  {"194J", "94J"},
    {"194K", "94K"},  {"195", "195"},    {"196A", "96A"},   {"196B", "96B"},   {"196C", "96C"},
    {"196D", "96D"},  {"206C-E", "6CE"}, {"206C-D", "6CD"}, {"206C-C", "6CC"}, {"206C-B", "6CB"},
    {"206C-A", "6CA"}};

}  // namespace

std::string ChallanRegisterSql(const std::string& assessmentYear) {
    return vb::Replace(vb::Replace(kRegisterSql, "20092010", assessmentYear), "20102011",
                       assessmentYear);
}

std::string GetCode(const std::string& section) {
    for (const auto& [s, code] : kSectionCodes)
        if (section == s) return code;
    return {};
}

frmChallans::frmChallans() : Form("frmChallans") {
    Caption("Challans");
    lblversion.Alignment(ui::vbRightJustify);
    CmdNew.Caption("&New");
    CmdModify.Caption("&Modify");
    CmdDelete.Caption("&Delete");
    CmdClose.Caption("&Close");
    cmdPrint.Caption("Print");
    cmdOnlinePayment.Caption("Online Payment");
    // The challans above a row of buttons, Close at the right; the version
    // under the list's right end.
    ui::FormLayout l(*this);
    const double width = ui::fieldListWidth(kFieldList);
    EmpList1.HeadLines(2);
    l.place(EmpList1, width, 5400).nextRow();
    l.buttons({&CmdNew, &CmdModify, &CmdDelete, &cmdPrint, &cmdOnlinePayment});
    l.buttonsEndingAt({&CmdClose}, ui::layout::kMargin + width).nextRow();
    lblversion.FontSize(6.75);
    l.toX(ui::layout::kMargin + width - 2500).place(lblversion, 2500, 210);
    l.fitForm();
    // No control box: only Close ends the register.
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    onLoad = [this] { formLoad(); };
    CmdNew.onClick = [this] { newClick(); };
    CmdModify.onClick = [this] { modifyClick(); };
    CmdDelete.onClick = [this] { deleteClick(); };
    CmdClose.onClick = [this] { Unload(); };
    cmdPrint.onClick = [this] { printClick(); };
    cmdOnlinePayment.onClick = [] { ShowOnlinePaymentProcedure(); };
}

void frmChallans::formLoad() {
    EmpList1.FieldList(kFieldList);
    // The amounts read as amounts: right-aligned.
    for (const char* amount : {"IncomeTax", "Surcharge", "ECess", "InterestAmount", "OtherTax",
                               "GrossAmount", "UnAdjustedAmount"})
        EmpList1.column(amount).alignment = ui::vbRightJustify;
    register_ = context().TdsDatabase->OpenRecordset(ChallanRegisterSql(context().AssessmentYear));
    EmpList1.Recordset(&register_);
    EmpList1.headingFontName = EmpList1.cellFontName = "Arial";
    EmpList1.headingFontSize = EmpList1.cellFontSize = 7;
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
}

bool frmChallans::hasSelection() {
    if (register_.IsOpen() && !register_.Eof() && !register_.Bof()) return true;
    ui::MsgBox("Please select a challan.", ui::vbInformation, context().ApplicationTitle);
    return false;
}

void frmChallans::refresh() {
    register_.Requery();
    EmpList1.FieldListUpdate();
}

void frmChallans::newClick() {
    {
        frmChallanAddEdit entry;
        entry.prpADM = "A";
        entry.prpDepositID = 0;
        entry.ShowModal();
    }
    refresh();
}

void frmChallans::modifyClick() {
    if (!hasSelection()) return;
    const std::int32_t id = register_["DepositId"].toLong();
    {
        frmChallanAddEdit entry;
        entry.prpADM = "M";
        entry.prpDepositID = id;
        entry.ShowModal();
    }
    register_.Requery();
    if (register_.RecordCount() > 0) register_.FindFirst("Depositid=" + std::to_string(id));
    EmpList1.FieldListUpdate();
}

void frmChallans::deleteClick() {
    if (!hasSelection()) return;
    if (ui::MsgBox("Do you wish to delete the selected challan?", ui::vbYesNo + ui::vbQuestion,
                   context().ApplicationTitle) != ui::vbYes)
        return;
    const std::int32_t id = register_["DepositId"].toLong();
    try {
        DeleteChallan(*context().TdsDatabase, context().AssessmentYear, id);
    } catch (const vb::VbError& e) {
        ui::MsgBox(
            "The challan could not be deleted; nothing of it was changed.\n" + e.description(),
            ui::vbCritical, context().ApplicationTitle);
    }
    refresh();
}

void frmChallans::printClick() {
    if (!hasSelection()) return;
    PrintChallan(register_["DepositId"].toLong());
}

}  // namespace tds
