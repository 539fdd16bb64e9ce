#pragma once
// The challans of an assessment year: DepositSalary<AY> holds one row per
// challan (dates, cheque and banks, the amounts and their quarterly
// allocation), DepositSalaryDetails<AY> the distribution of its tax over
// employees, payroll months and pay runs, split into income tax, surcharge
// and education cess.
//
// Promises of this module:
// - a challan's save (header and details) and its delete are each one
//   transaction on the TDS database: any failure rolls everything back and
//   rises as vb::VbError, and the challan is exactly as it was before;
// - a save in modify mode replaces only the detail rows of the employee,
//   month and pay-code combinations the entry window listed, so rows its
//   filters hid keep their amounts;
// - the cheque date and the deposit date are stored as dates (the database
//   layer's DATE form); an empty masked box is stored as Null;
// - every value reaches SQL as a bound parameter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::db {
class Database;
}

namespace tds {

// The in-memory copy of one challan row read for modification.
struct ChallanRecord {
    std::int32_t DepositId = 0;
    std::string DrawnOnBankId;
    std::string PaidInBankId;
    std::string InstrumentNo;
    std::string DateOfPayment;  // dd/MM/yyyy, "" when none
    std::string DepositDate;    // dd/MM/yyyy, "" when none
    std::string InstrumentNo2;
    double InterestAmount = 0;
    double IncomeTax = 0;
    double Surcharge = 0;
    double Ecess = 0;
    double OtherTax = 0;
    double Fee_234E = 0;
    double GrossAmount = 0;
    bool Company = false;
    std::string CustomId;
    std::string CorpNonCorpAll;
    bool TransferVoucher = false;
    std::string Bin_Receiptno;
    std::string MinorHeadChallan;
    double Q1Int = 0, Q2Int = 0, Q3Int = 0, Q4Int = 0;
    double Q1Others = 0, Q2Others = 0, Q3Others = 0, Q4Others = 0;
};

// What the entry window hands to the save for the challan row.
struct ChallanHeader {
    std::string chequeDateText;   // the masked box's text, e.g. "15/01/2016" or "__/__/____"
    std::string depositDateText;  // the same for the deposit date
    std::string instrumentNo;     // trimmed by the save
    vb::Variant drawnOnBankId;    // a bank id text, or the number 0 when none is chosen
    vb::Variant paidInBankId;
    double incomeTax = 0, surcharge = 0, ecess = 0, interest = 0, otherTax = 0, fee234E = 0;
    double grossAmount = 0;
    double qInt[4] = {0, 0, 0, 0};
    double qOthers[4] = {0, 0, 0, 0};
    std::string minorHead = "200";  // first three characters of the chosen minor head
    bool company = false;           // "281 - Companies" chosen
    std::string customId;
    bool transferVoucher = false;
    std::string binReceiptNo;
};

// One row of the distribution grid as the save reads it.
struct ChallanDetail {
    std::string empId;
    int monthNo = 0;
    std::string payCode;  // without the "QelvarKey" prefix
    double amount = 0;    // "TDS Depositing"; rows not above zero write nothing
    double incomeTax = 0, surcharge = 0, ecess = 0;
};

// The year's table names.
std::string depositTable(std::string_view assessmentYear);
std::string depositDetailsTable(std::string_view assessmentYear);

// The next challan key of the year: one more than the largest, 1 when none.
std::int32_t GetNewDepositId();
std::int32_t GetNewDepositId(db::Database& tds, std::string_view assessmentYear);

// The challan of that id; a record of empty texts, zeros and False when it is
// not in the table.
ChallanRecord ReadChallanRecord(std::int32_t depositId);

// Saves a challan. `add`: a new challan, whose new key is returned; otherwise
// the challan `depositId` is rewritten in place (error 3021 when its row is
// gone) and its key returned. `listedRows` are every row the window lists:
// in modify mode the stored details of exactly those employee/month/pay-code
// combinations are replaced by the rows with an amount above zero; other
// stored details stay. One transaction: on any failure nothing is changed.
std::int32_t SaveChallan(db::Database& tds, std::string_view assessmentYear, bool add,
                         std::int32_t depositId, const ChallanHeader& header,
                         const std::vector<ChallanDetail>& listedRows);

// Deletes a challan and its details in one transaction.
void DeleteChallan(db::Database& tds, std::string_view assessmentYear, std::int32_t depositId);

// The text between the last "(" and the last ")"; "" when either is missing or
// the last ")" stands before the last "(".
std::string ReturnCodeFromBraceText(std::string_view text);

// A masked date box's text ("dd/mm/yyyy") as the value stored: a Date, or
// Null for an empty or unreadable box.
vb::Variant storedChallanDate(std::string_view maskedText);
// A stored challan date as the masked box shows it ("dd/mm/yyyy"); "" for
// Null. A date stored as text by older versions is returned as it is.
std::string challanDateText(const vb::Variant& stored);

}  // namespace tds
