#include "projection_windows/frm_tds_transfer_to_month.h"

#include <algorithm>
#include <cctype>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection_windows/frm_projection.h"
#include "selection/employee_selection.h"

namespace tds {

namespace {

constexpr const char* kMarker = "[GETANYOTHERSETTING";

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

void message(const std::string& text, int icon) {
    ui::MsgBox(text, ui::vbOKOnly + icon, context().ApplicationTitle);
}

// Whether `table` of `database` has a column of that name (letter case ignored).
bool hasColumn(db::Database& database, const std::string& table, const std::string& column) {
    for (const std::string& name : database.TableDefs().Fields(table))
        if (vb::UCase(name) == vb::UCase(column)) return true;
    return false;
}

double numberOr0(const vb::Variant& v) {
    return NZ(v, 0).toDouble();
}

}  // namespace

int settingNumberOfFormula(const std::string& formula) {
    // A bare setting number, written alone or as the whole formula.
    std::string bare = vb::UCase(vb::Replace(formula, " ", ""));
    bare = vb::Trim(bare);
    bare = vb::Replace(bare, "FINAL=[GETANYOTHERSETTING", "", true);
    bare = vb::Replace(bare, "]", "", true);
    bare = vb::Trim(bare);
    if (bare.size() <= 3 && allDigits(bare)) return std::stoi(bare);

    // Otherwise the number after the last marker, up to its "]".
    const std::string upper = vb::UCase(formula);
    const std::size_t at = upper.rfind(kMarker);
    if (at == std::string::npos) return -1;
    const std::size_t from = at + std::char_traits<char>::length(kMarker);
    const std::size_t close = formula.find(']', from);
    if (close == std::string::npos) return -1;
    std::string digits = vb::Replace(formula.substr(from, close - from), " ", "");
    if (!allDigits(digits)) return -1;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 3) return -1;
    return std::stoi(digits);
}

FrmTDSTransferToMonth::FrmTDSTransferToMonth() : Form("FrmTDSTransferToMonth") {
    Caption("Transfer TDS to Month");
    lblBand.BackColor(ui::vbWhite);
    lblChoose.Caption("Choose month to transfer Calculated Monthly TDS");
    lblChoose.FontBold(true);
    lblChoose.BackColor(ui::vbWhite);
    lblMonth.Caption("Month");
    CmbMonth.Style(ui::ComboBox::vbComboDropdownList);
    CmdTransferToTDSColumn.Caption("&Transfer to TDS Column");
    CmdTransferToTDSSetting.Caption("&Transfer to TDS Setting");
    CmdCancel.Caption("&Cancel");
    CmdCancel.Cancel(true);
    // The bold line on a white band across the top; the month; the buttons.
    ui::FormLayout l(*this);
    const double width =
        ui::buttonRowWidth({&CmdTransferToTDSColumn, &CmdTransferToTDSSetting, &CmdCancel});
    l.place(lblChoose, width, ui::layout::kLabelHeight).nextRow(ui::layout::kMargin);
    l.field(lblMonth, CmbMonth, ui::captionWidth(lblMonth.Caption()), 1500).nextRow();
    l.nextRow().buttons({&CmdTransferToTDSColumn, &CmdTransferToTDSSetting, &CmdCancel});
    l.fitForm();
    lblBand.Move(0, 0, Width() - ui::layout::kWindowFrameWidth,
                 lblChoose.Top() + lblChoose.Height() + ui::layout::kMargin);

    onLoad = [this] { formLoad(); };
    CmdTransferToTDSColumn.onClick = [this] { transferToColumn(); };
    CmdTransferToTDSSetting.onClick = [this] { transferToSetting(); };
    CmdCancel.onClick = [this] { Unload(); };
}

void FrmTDSTransferToMonth::formLoad() {
    const std::string& year = context().AssessmentYear;
    CmbMonth.Clear();
    db::Recordset rs = context().CompanyDatabase->OpenRecordset(
        "SELECT Monthval FROM PayrollData WHERE Monthval >= ? AND Monthval <= ? "
        "ORDER BY Monthval DESC",
        vb::Variant(vb::Val(firstMonthOfYear(year))), vb::Variant(vb::Val(lastMonthOfYear(year))));
    for (; !rs.Eof(); rs.MoveNext())
        CmbMonth.AddItem(vb::NumberText(NZ(rs["Monthval"], 0).toDouble()));
}

std::vector<SummaryTransferRow> FrmTDSTransferToMonth::rows() const {
    return summaryRows ? summaryRows() : std::vector<SummaryTransferRow>{};
}

std::string FrmTDSTransferToMonth::confirmedMonth(const std::string& question) {
    if (CmbMonth.ListIndex() < 0) {
        message("Please choose a month.", ui::vbInformation);
        if (CmbMonth.reachable()) CmbMonth.SetFocus();
        return "";
    }
    if (ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, context().ApplicationTitle) == ui::vbNo)
        return "";
    const std::string month = CmbMonth.Text();
    db::Recordset rs = context().CompanyDatabase->OpenRecordset(
        "SELECT Locked FROM PayrollData WHERE Monthval = ?", vb::Variant(vb::Val(month)));
    if (!rs.Eof() && settingIsTrue(rs["Locked"])) {
        message("This month is locked.", ui::vbCritical);
        return "";
    }
    // The month names tables: it is the six digits read from PayrollData.
    if (month.size() != 6 || !allDigits(month)) return "";
    return month;
}

void FrmTDSTransferToMonth::transferToColumn() {
    const std::string month = confirmedMonth(
        "Do you wish to transfer Calculated Monthly TDS to TDS Column for the selected month?");
    if (month.empty()) return;
    db::Database& temp = *context().TempDatabase;
    const std::string table = "PayDetails" + month;
    const std::string& tdsColumn = context().T30Column;
    if (!hasColumn(temp, table, tdsColumn)) {
        message("The TDS column " + tdsColumn + " does not exist in " + table + ".",
                ui::vbCritical);
        return;
    }
    const std::vector<SummaryTransferRow> employees = rows();
    db::inTransaction(temp, [&] {
        for (const SummaryTransferRow& row : employees) {
            db::Recordset rs =
                temp.OpenRecordset("SELECT * FROM " + table + " WHERE PayCode = 'P' AND EmpId = ?",
                                   vb::Variant(row.empId));
            if (rs.Eof()) continue;
            const double fresh = vb::Val(row.monthlyDeductible);
            const double old = numberOr0(rs[tdsColumn]);
            const double deductions = numberOr0(rs["TotalDeductions"]);
            const double netPay = numberOr0(rs["NetPay"]);
            rs.Edit();
            rs(tdsColumn).Value(vb::Variant(fresh));
            rs("TotalDeductions").Value(vb::Variant(deductions - old + fresh));
            rs("NetPay").Value(vb::Variant(netPay + old - fresh));
            rs.Update();
        }
    });
    message("TDS Transfer to TDS Column Successful.", ui::vbInformation);
    Unload();
}

void FrmTDSTransferToMonth::transferToSetting() {
    const std::string month = confirmedMonth(
        "Do you wish to transfer Calculated Monthly TDS to TDS Setting for the selected month?");
    if (month.empty()) return;
    db::Recordset formulaRow = context().CompanyDatabase->OpenRecordset(
        "SELECT EarningFormula FROM CalculationTabledetails WHERE EarningHead = 'T30' AND "
        "CalculationTableId = 1");
    if (formulaRow.Eof()) {
        message("TDS Setting does not exists.", ui::vbCritical);
        return;
    }
    const int setting = settingNumberOfFormula(NZ(formulaRow["EarningFormula"], "").toString());
    if (setting < 0) {
        message("TDS Setting not applicable.", ui::vbCritical);
        return;
    }
    db::Database& temp = *context().TempDatabase;
    const std::string table = "PayMaster" + month;
    const std::string column = "S" + std::to_string(setting);
    if (!hasColumn(temp, table, column)) {
        message("The TDS setting column " + column + " does not exist in " + table + ".",
                ui::vbCritical);
        return;
    }
    const std::vector<SummaryTransferRow> employees = rows();
    db::inTransaction(temp, [&] {
        for (const SummaryTransferRow& row : employees) {
            db::Recordset rs = temp.OpenRecordset("SELECT * FROM " + table + " WHERE EmpId = ?",
                                                  vb::Variant(row.empId));
            if (rs.Eof()) continue;
            rs.Edit();
            rs(column).Value(vb::Variant(vb::Val(row.monthlyDeductible)));
            rs.Update();
        }
    });
    message("TDS Transfer to TDS Setting Successful.", ui::vbInformation);
    Unload();
}

}  // namespace tds
