// The deductor sheet: the employer's particulars from Company and the
// quarter's particulars from its ReturnInfo row, written into column C of
// sheet 2 and stored back from there.
#include "return_workbook/deductor_sheet.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

using namespace ret::deductor;

// Indexed by quarter less one, so callers must check that the quarter lies from 1 to 4.
const char* const kQuarterTexts[] = {"Quarter 1 (April-June)", "Quarter 2 (July-September)",
                                     "Quarter 3 (October-December)", "Quarter 4 (January-March)"};

// Cells filled from and stored into one column as they are.
struct PlainCell {
    // The row is that of the sheet's value column; fromCompany chooses between the Company row and
    // the quarter's ReturnInfo row.
    int row;
    bool fromCompany;
    const char* column;
};
// Drives both filling and storing, so an entry added here works in both directions and its column
// must exist in the table it names. Cells that need converting, such as the states and the Yes/No
// answers, are handled by hand in both functions.
const PlainCell kPlainCells[] = {
    {Branch, false, "Branch"},
    {Tan, true, "TAN"},
    {Pan, true, "PAN"},
    {TdsCircle, true, "TDSCIRCLE"},
    {16, true, "Flat"},
    {17, true, "Premise"},
    {18, true, "Road"},
    {19, true, "Area"},
    {20, true, "Town"},
    {PinCode, true, "PinCode"},
    {Email, true, "Email"},
    {StdCode, true, "STDCode"},
    {Telephone, true, "Telephone"},
    {ResponsibleName, false, "NameR"},
    {ResponsibleDesignation, false, "DesignationR"},
    {32, false, "FlatR"},
    {33, false, "PremiseR"},
    {34, false, "RoadR"},
    {35, false, "AreaR"},
    {36, false, "TownR"},
    {ResponsiblePinCode, false, "PinCodeR"},
    {ResponsibleEmail, false, "EmailIdR"},
    {ResponsibleStdCode, false, "StdCodeR"},
    {ResponsibleTelephone, false, "TelephoneR"},
    {Place, false, "Place"},
    {MobileNo, false, "MobileNo"},
    {ResponsiblePan, false, "PANR"},
    {54, false, "StdCode_D_A"},
    {55, false, "Mobile_D_A"},
    {56, false, "Email_D_A"},
    {57, false, "STDCode_R_A"},
    {58, false, "Mobile_R_A"},
    {59, false, "Email_R_A"},
    {AccountOffice, false, "AccountOfficeIdentification"},
    {PreviousReceiptNo, false, "PreviousReceiptNo"},
};

std::string returnInfoTable() {
    return "ReturnInfo" + context().AssessmentYear;
}

// The quarter's row, added with Quarter alone when it is missing.
db::Recordset quarterRow(int quarter, bool& added) {
    // Reading the quarter can therefore change the database: a missing row is added at once, and
    // added tells the caller that it is new and empty.
    db::Database& tds = *context().TdsDatabase;
    const std::string sql = "Select * from " + returnInfoTable() + " where Quarter=?";
    db::Recordset rs = tds.OpenRecordset(sql, quarter);
    added = rs.Eof();
    if (added) {
        rs.AddNew();
        rs("Quarter").Value(vb::Variant(static_cast<std::int32_t>(quarter)));
        rs.Update();
        // The query is run again because the recordset opened before the row was added does not
        // stand on it.
        rs = tds.OpenRecordset(sql, quarter);
    }
    return rs;
}

void writeState(grid::Spread& g, int row, const std::string& code, const std::string& name) {
    // With code or name missing the cell is left as it is, so that no lone dash appears.
    if (!code.empty() && !name.empty()) g.SetText(ValueCol, row, code + " - " + name);
}

// The state cell's code (the first four characters less dashes) and name.
std::pair<std::string, std::string> readState(const std::string& text) {
    // Undoes writeState. From "27 - Goa" the first four characters "27 -" give "27" and the rest
    // gives "Goa"; "7 - Goa" works too, as its fourth character is the space. The cut is fixed, so
    // codes may have one or two characters. An empty cell gives two empty texts.
    return {vb::Trim(vb::Replace(vb::Left(text, 4), "-", "")), vb::Trim(vb::Mid(text, 5))};
}

}  // namespace

void fillDeductorSheet(grid::Spread& g, int quarter) {
    Context& cx = context();
    g.Sheet(ret::sheet::Deductor);
    g.ActiveSheet(ret::sheet::Deductor);
    if (quarter >= 1 && quarter <= 4) g.SetText(ValueCol, ReturnPeriod, kQuarterTexts[quarter - 1]);
    g.SetText(ValueCol, DeductorName, cx.CompanyName);

    bool added = false;
    db::Recordset info = quarterRow(quarter, added);
    bool copyMode = false;
    // This happens only in the call that adds the row, and not for quarter 1. The earlier row is
    // merely read: its values reach the new quarter's row when storeDeductorSheet saves the sheet.
    if (added && quarter >= 2) {
        // A first build proposes the previous quarter's particulars, when
        // that quarter has them; otherwise the new empty row is the source.
        db::Recordset previous = cx.TdsDatabase->OpenRecordset(
            "Select * from " + returnInfoTable() + " where Quarter=?", quarter - 1);
        if (!previous.Eof()) {
            info = std::move(previous);
            copyMode = true;
        }
    }
    db::Recordset company = cx.CompanyDatabase->OpenRecordset("Select * from company");
    // Stops before any company column is read, since there is no row to read from.
    if (company.Eof()) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");

    auto text = [&](bool fromCompany, const char* column) {
        return NZText(fromCompany ? company[column] : info[column]);
    };
    for (const PlainCell& cell : kPlainCells) {
        // Left out of the loop because the receipt number must not be taken over from the previous
        // quarter; it is written at the end when the quarter's own row is the source.
        if (cell.row == PreviousReceiptNo) continue;
        g.SetText(ValueCol, cell.row, text(cell.fromCompany, cell.column));
    }
    g.SetText(ValueCol, Blank13, "");
    // Shown for the return only: the registration number is the host's, never stored back.
    g.SetText(ValueCol, TanRegNo, text(true, "tanregno"));
    writeState(g, State, text(true, "StateCode"), text(true, "State"));
    writeState(g, ResponsibleState, text(false, "StateCodeR"), text(false, "StateR"));
    const std::string type = text(false, "TypeOfDeducter");
    g.SetText(ValueCol, DeductorType, type.empty() ? "Company-K" : type);
    auto yesNo = [&](const char* column) {
        // Null is tested before the conversion and shows as "No".
        const vb::Variant v = info[column];
        return !v.isNull() && v.toBool() ? "Yes" : "No";
    };
    g.SetText(ValueCol, ChangeOfTan, yesNo("ChangeOfTAN"));
    g.SetText(ValueCol, ChangeOfName, yesNo("ChangeOfNameR"));
    const std::string filed = text(false, "IsRegularStatmentFiledEarlier");
    // Three states: no value leaves the cell blank, "1" shows "Yes" and other values show "No".
    // Storing keeps the blank apart from "No" in the same way.
    g.SetText(ValueCol, RegularStatementFiled, filed.empty() ? "" : (filed == "1" ? "Yes" : "No"));
    if (!copyMode) g.SetText(ValueCol, PreviousReceiptNo, text(false, "PreviousReceiptNo"));
}

// Takes the sheet as the truth and overwrites both rows from it, blanks included, so the sheet
// should have been filled first. The Company row is shared, so a change made there shows in every
// quarter.
void storeDeductorSheet(grid::Spread& g, int quarter) {
    Context& cx = context();
    g.Sheet(ret::sheet::Deductor);
    auto cell = [&](int row) { return g.GetText(ValueCol, row); };

    bool added = false;
    db::Recordset info = quarterRow(quarter, added);
    db::Recordset company = cx.CompanyDatabase->OpenRecordset("Select * from company");
    // Both rows are opened for editing before the first assignment, and nothing is stored until
    // the Update calls at the end. An error in between leaves the stored values as they were.
    company.Edit();
    info.Edit();
    auto put = [&](db::Recordset& rs, const char* column, const std::string& value) {
        rs(column).Value(vb::Variant(value));
    };
    for (const PlainCell& pc : kPlainCells)
        put(pc.fromCompany ? company : info, pc.column, cell(pc.row));
    const auto [code, name] = readState(cell(State));
    put(company, "StateCode", code);
    put(company, "State", name);
    const auto [codeR, nameR] = readState(cell(ResponsibleState));
    put(info, "StateCodeR", codeR);
    put(info, "StateR", nameR);
    put(info, "TypeOfDeducter", cell(DeductorType));
    // An answer that does not begin with "Yes", a blank one included, is stored as false.
    info("ChangeOfTAN").Value(vb::Variant(vb::Left(cell(ChangeOfTan), 3) == "Yes"));
    info("ChangeOfNameR").Value(vb::Variant(vb::Left(cell(ChangeOfName), 3) == "Yes"));
    // A text that is neither Yes, No nor empty matches no branch and leaves the stored value
    // unchanged.
    const std::string filed = cell(RegularStatementFiled);
    if (vb::Left(filed, 3) == "Yes")
        put(info, "IsRegularStatmentFiledEarlier", "1");
    else if (vb::Left(filed, 2) == "No")
        put(info, "IsRegularStatmentFiledEarlier", "0");
    else if (filed.empty())
        put(info, "IsRegularStatmentFiledEarlier", "");
    company.Update();
    company.Close();
    info.Update();
    info.Close();
}

}  // namespace tds
