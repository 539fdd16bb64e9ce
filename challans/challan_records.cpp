/*
 * Stores, reads and deletes challans, whose header row and employee detail rows live in two tables
 * per assessment year, tied by DepositId. Saving allots an id when adding, writes the header and
 * replaces the listed details inside one transaction; deleting clears both tables the same way.
 * ReadChallanRecord and the short GetNewDepositId use the database and year of the shared context,
 * while the other database calls are handed theirs. Dates pass through a pair of helpers that turn
 * the screen's masked text into a stored date and back.
 */
#include "challans/challan_records.h"

#include <set>
#include <tuple>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

db::Database& tdsDatabase() {
    return *context().TdsDatabase;
}

// Accepts a flag stored as a Boolean or as a number, where anything but 0 is true; null and empty
// count as false. Company, for one, is written as 1 or 0.
bool flagOf(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.isBoolean()) return v.toBool();
    return vb::NumericReading(v) != 0;
}

// The combination a detail row stands for; pay codes and employee ids compare
// without regard to case, as the text columns do.
using DetailKey = std::tuple<std::string, int, std::string>;
// Upper-casing makes "e1", 4, "dt30" and "E1", 4, "DT30" the same key.
DetailKey keyOf(const ChallanDetail& d) {
    return {vb::UCase(d.empId), d.monthNo, vb::UCase(d.payCode)};
}

// The record set must already be in AddNew or Edit, and the caller has to call Update afterwards.
// DepositId is left to the caller as well.
void writeHeader(db::Recordset& rs, const ChallanHeader& h) {
    // A date that is incomplete or cannot be read is stored as null and does not stop the save.
    rs("DateOfPayment").Value(storedChallanDate(h.chequeDateText));
    rs("DepositDate").Value(storedChallanDate(h.depositDateText));
    rs("InstrumentNo").Value(vb::Trim(h.instrumentNo));
    rs("DrawnOnBankId").Value(h.drawnOnBankId);
    rs("PaidInBankId").Value(h.paidInBankId);
    rs("IncomeTax").Value(h.incomeTax);
    rs("Surcharge").Value(h.surcharge);
    rs("Ecess").Value(h.ecess);
    rs("InterestAmount").Value(h.interest);
    rs("OtherTax").Value(h.otherTax);
    rs("Fee_234E").Value(h.fee234E);
    rs("GrossAmount").Value(h.grossAmount);
    // q runs from 0 while the columns count from 1: q = 0 writes Q1Int and Q1Others.
    for (int q = 0; q < 4; ++q) {
        rs("Q" + std::to_string(q + 1) + "Int").Value(h.qInt[q]);
        rs("Q" + std::to_string(q + 1) + "Others").Value(h.qOthers[q]);
    }
    // An empty minor head is stored as "200", so a saved challan has one in any case.
    rs("MinorHeadChallan").Value(h.minorHead.empty() ? std::string("200") : h.minorHead);
    rs("ChallanNo").Value(281);
    rs("Company").Value(h.company ? 1 : 0);
    rs("CorpNonCorpAll").Value("N");
    rs("CustomId").Value(h.customId);
    rs("TransferVoucher").Value(h.transferVoucher);
    // BookEntry repeats TransferVoucher, so the two columns agree after each save.
    rs("BookEntry").Value(h.transferVoucher);
    rs("Bin_Receiptno").Value(h.binReceiptNo);
    rs("SourceID").Value(1);
}

}  // namespace

// The year is appended as it stands: "20162017" gives DepositSalary20162017. The name goes into
// SQL without brackets, so the year must hold no blanks or dashes.
std::string depositTable(std::string_view assessmentYear) {
    return "DepositSalary" + std::string(assessmentYear);
}

std::string depositDetailsTable(std::string_view assessmentYear) {
    return "DepositSalaryDetails" + std::string(assessmentYear);
}

std::int32_t GetNewDepositId() {
    return GetNewDepositId(tdsDatabase(), context().AssessmentYear);
}

// One more than the highest stored id, so gaps are not filled: 1, 2 and 5 give 6. After the
// highest challan is deleted, its number is given out again.
std::int32_t GetNewDepositId(db::Database& tds, std::string_view assessmentYear) {
    auto rs = tds.OpenRecordset("Select max(DepositId) from " + depositTable(assessmentYear));
    const vb::Variant& top = rs.Fields(0).Value();
    // max over an empty table still returns a row, but with null in it; the first challan then
    // gets 1.
    if (top.isNull() || top.isEmpty()) return 1;
    return top.toLong() + 1;
}

ChallanRecord ReadChallanRecord(std::int32_t depositId) {
    ChallanRecord rec;
    auto rs = tdsDatabase().OpenRecordset(
        "Select * From " + depositTable(context().AssessmentYear) + " Where Depositid=?",
        depositId);
    // An id that is not stored gives a default record rather than an error; the caller has to
    // recognise it.
    if (rs.Eof()) return rec;
    rec.DepositId = rs["DepositId"].isNull() ? 0 : rs["DepositId"].toLong();
    rec.DrawnOnBankId = NZText(rs["DrawnOnBankId"]);
    rec.PaidInBankId = NZText(rs["PaidInBankId"]);
    rec.InstrumentNo = NZText(rs["InstrumentNo"]);
    rec.DateOfPayment = challanDateText(rs["DateOfPayment"]);
    rec.DepositDate = challanDateText(rs["DepositDate"]);
    // Both instrument fields are filled from the same column.
    rec.InstrumentNo2 = rec.InstrumentNo;
    rec.InterestAmount = NZAmount(rs["InterestAmount"]);
    rec.IncomeTax = NZAmount(rs["IncomeTax"]);
    rec.Surcharge = NZAmount(rs["Surcharge"]);
    rec.Ecess = NZAmount(rs["Ecess"]);
    rec.OtherTax = NZAmount(rs["OtherTax"]);
    rec.Fee_234E = NZAmount(rs["Fee_234E"]);
    rec.GrossAmount = NZAmount(rs["GrossAmount"]);
    rec.Company = flagOf(rs["Company"]);
    rec.CustomId = NZText(rs["CustomId"]);
    rec.CorpNonCorpAll = NZText(rs["CorpNonCorpAll"]);
    rec.TransferVoucher = flagOf(rs["TransferVoucher"]);
    rec.Bin_Receiptno = NZText(rs["Bin_Receiptno"]);
    rec.MinorHeadChallan = NZText(rs["MinorHeadChallan"]);
    // The pointers and the column names are matched by position, so a change to one list needs the
    // same change in the other. The loop's 8 is the length of both.
    double* q[] = {&rec.Q1Int,    &rec.Q2Int,    &rec.Q3Int,    &rec.Q4Int,
                   &rec.Q1Others, &rec.Q2Others, &rec.Q3Others, &rec.Q4Others};
    const char* names[] = {"Q1Int",    "Q2Int",    "Q3Int",    "Q4Int",
                           "Q1Others", "Q2Others", "Q3Others", "Q4Others"};
    for (int i = 0; i < 8; ++i) *q[i] = NZAmount(rs[names[i]]);
    return rec;
}

// With add the depositId passed in is ignored and a new one is allotted; otherwise that challan
// must exist. The amounts are stored as given: nothing here checks that the parts add up to the
// gross or that the details match the header.
std::int32_t SaveChallan(db::Database& tds, std::string_view assessmentYear, bool add,
                         std::int32_t depositId, const ChallanHeader& header,
                         const std::vector<ChallanDetail>& listedRows) {
    const std::string headerTable = depositTable(assessmentYear);
    const std::string detailTable = depositDetailsTable(assessmentYear);
    std::int32_t id = depositId;
    db::inTransaction(tds, [&] {
        // Allotted inside the transaction, together with the insert that uses it.
        if (add) id = GetNewDepositId(tds, assessmentYear);
        // For a new id this finds no row and serves just to open the table for AddNew.
        auto rs = tds.OpenRecordset("Select * from  " + headerTable + " where depositid=?", id);
        if (add) {
            rs.AddNew();
            rs("DepositId").Value(id);
        } else {
            // Thrown before the header or the details are touched, so editing a missing challan
            // does not create one.
            if (rs.Eof()) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");
            rs.Edit();
        }
        writeHeader(rs, header);
        rs.Update();
        rs.Close();

        // Replace the details of the combinations the window listed; stored
        // rows of combinations it did not list keep their amounts.
        std::set<DetailKey> listed;
        // A set, so a combination listed twice is deleted once. The deletes below finish before
        // the first insert; mixed together, a later delete could remove a row just written.
        for (const auto& row : listedRows) listed.insert(keyOf(row));
        if (!add) {
            for (const auto& [empId, monthNo, payCode] : listed)
                tds.Execute("Delete * from " + detailTable +
                                " where DepositId=? and EmpId=? and MonthNo=? and Paycode=?",
                            id, empId, monthNo, payCode);
        }
        for (const auto& row : listedRows) {
            // A listed row without a positive amount is not written back. When editing, its stored
            // row is already gone by now, so listing a combination with 0 removes it: E1, month 4,
            // DT30 stored with 1000 and listed with 0 disappears.
            if (!(row.amount > 0)) continue;
            db::insertRow(tds, detailTable,
                          {{"DepositId", id},
                           {"EmpId", row.empId},
                           {"MonthNo", row.monthNo},
                           {"Paycode", row.payCode},
                           {"Amount", row.amount},
                           {"IT", row.incomeTax},
                           {"Surcharge", row.surcharge},
                           {"Ecess", row.ecess}});
        }
    });
    // The new id when adding, otherwise the one passed in.
    return id;
}

// Details go before the header, so no detail is left pointing at a missing challan in between. An
// id that is not stored deletes nothing and raises no error here.
void DeleteChallan(db::Database& tds, std::string_view assessmentYear, std::int32_t depositId) {
    db::inTransaction(tds, [&] {
        tds.Execute("Delete * from " + depositDetailsTable(assessmentYear) + " where DepositId=?",
                    depositId);
        tds.Execute("Delete * from " + depositTable(assessmentYear) + " where DepositId=?",
                    depositId);
    });
}

// Takes the last opening and the last closing bracket, so earlier brackets in a name do no harm:
// "Camp (West) Branch (02)" gives "02". Without brackets, or with the last two the wrong way
// round, the result is empty, the same as for "()".
std::string ReturnCodeFromBraceText(std::string_view text) {
    const auto open = text.rfind('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

vb::Variant storedChallanDate(std::string_view maskedText) {
    const std::string text = vb::Trim(maskedText);
    // An underscore is a place of the mask not yet filled, so "15/__/2016" is stored as null
    // without trying to parse it.
    if (text.find('_') != std::string::npos) return vb::null;
    if (auto d = vb::parseDate(text)) return *d;
    return vb::null;
}

// Drops any time of day from a stored date. A value that is not a date is shown as its own text,
// and null or empty gives an empty string.
std::string challanDateText(const vb::Variant& stored) {
    if (stored.isNull() || stored.isEmpty()) return {};
    if (stored.isDate()) return vb::dateText(vb::DateOnly(stored.toDate()));
    return stored.toString();
}

}  // namespace tds
