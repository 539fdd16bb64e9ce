/*
 * Builds the register query for one assessment year, opens it on the TDS database, and looks up
 * the code printed for a TDS section. The query is a constant with sample years in its table
 * names; ChallanRegisterSql puts the wanted year in and openChallanRegister runs the result.
 * GetCode stands apart: it reads a fixed table and needs no database.
 */
#include "challans/challan_register.h"

#include <utility>

#include "platform/vb/strings.h"

namespace tds {

namespace {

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

// Kept as a table because the codes follow no single rule: 194A drops one digit, 194BB drops two,
// 193 stays whole and 194I gains a dash.
const std::pair<const char*, const char*> kSectionCodes[] = {
    {"192", "92B"},   {"193", "193"},    {"194", "194"},    {"194A", "94A"},   {"194B", "94B"},
    {"194BB", "4BB"}, {"194C", "94C"},   {"194D", "94D"},   {"194E", "94E"},   {"194EE", "4EE"},
    {"194F", "94F"},  {"194G", "94G"},   {"194H", "94H"},   {"194I", "94-I"},  {"194J", "94J"},
    {"194K", "94K"},  {"195", "195"},    {"196A", "96A"},   {"196B", "96B"},   {"196C", "96C"},
    {"196D", "96D"},  {"206C-E", "6CE"}, {"206C-D", "6CD"}, {"206C-C", "6CC"}, {"206C-B", "6CB"},
    {"206C-A", "6CA"}};

}  // namespace

// Both sample years must be replaced, since the UnAdjustedAmount expression is written with
// 20102011 and the rest with 20092010. For "20162017" every table name then ends in 20162017. The
// left join keeps a challan without details; its Sum is Null, which Nz turns into 0, so its whole
// tax counts as undistributed. With tax 1000, cess 30 and 530 distributed, 500 remains.
std::string ChallanRegisterSql(const std::string& assessmentYear) {
    return vb::Replace(vb::Replace(kRegisterSql, "20092010", assessmentYear), "20102011",
                       assessmentYear);
}

// The sections in the table are unique, so the order of its rows does not affect the result.
std::string GetCode(const std::string& section) {
    for (const auto& [s, code] : kSectionCodes)
        if (section == s) return code;
    return {};
}

// The query has no ORDER BY, so a caller that needs a certain order must sort the rows itself.
db::Recordset openChallanRegister(db::Database& tds, const std::string& assessmentYear) {
    return tds.OpenRecordset(ChallanRegisterSql(assessmentYear));
}

}  // namespace tds
