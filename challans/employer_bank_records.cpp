/*
 * Keeps the rows of CompanyBank through a record set that the caller opens with openEmployerBanks
 * and holds on to. Reading, rewriting and deleting act on its current row, so findEmployerBank or
 * another move has to come first. employerBankExists and BankUsedByChallans run queries of their
 * own and leave that record set where it stands. Neither writing nor deleting calls them, so a
 * caller that wants those checks makes them beforehand.
 */
#include "challans/employer_bank_records.h"

#include "core/context.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// A bank id as a literal of a find criterion: quoted, its quotes doubled.
std::string quotedId(const std::string& id) {
    return "'" + vb::Replace(id, "'", "''") + "'";
}

// Accepts depositsalary in any letter case followed by exactly eight digits, such as
// DepositSalary20162017; a longer or shorter name fails on its length.
bool isYearChallanTable(const std::string& name) {
    static const std::string base = "depositsalary";
    if (name.size() != base.size() + 8) return false;
    if (vb::LCase(name.substr(0, base.size())) != base) return false;
    for (std::size_t i = base.size(); i < name.size(); ++i)
        if (!vb::IsDigit(name[i])) return false;
    return true;
}

}  // namespace

db::Recordset openEmployerBanks() {
    return context().CompanyDatabase->OpenRecordset("Select * from [CompanyBank]");
}

void findEmployerBank(db::Recordset& banks, const std::string& bankId) {
    banks.FindFirst("CBankId=" + quotedId(bankId));
}

EmployerBank readEmployerBank(db::Recordset& banks) {
    auto text = [&](const char* field) {
        const vb::Variant& v = banks[field];
        return v.isNull() ? std::string() : v.toString();
    };
    EmployerBank bank;
    bank.CBankId = text("CBankId");
    bank.CBankDescription = text("CBankDescription");
    bank.AccountNo = text("AccountNo");
    bank.BSRCode = text("BSRCode");
    bank.CBankAddress = text("CBankAddress");
    bank.ConcernedPerson = text("ConcernedPerson");
    return bank;
}

void writeEmployerBank(db::Recordset& banks, const EmployerBank& bank, bool adding) {
    try {
        if (adding) {
            banks.AddNew();
            // The id is set on a new row only, so rewriting a bank cannot change the id that
            // challans store.
            banks("CBankId").Value(bank.CBankId);
        } else {
            banks.Edit();
        }
        banks("CBankAddress").Value(bank.CBankAddress);
        banks("AccountNo").Value(bank.AccountNo);
        banks("CBankDescription").Value(bank.CBankDescription);
        banks("BSRCode").Value(bank.BSRCode);
        banks("ConcernedPerson").Value(bank.ConcernedPerson);
        banks.Update();
    } catch (const vb::VbError&) {
        // The error may come before AddNew or Edit has opened an edit, so there is not always one
        // to cancel.
        if (banks.Editing()) banks.CancelUpdate();
        throw;
    }
}

void deleteEmployerBank(db::Recordset& banks) {
    banks.Delete();
    // Steps off the deleted row: with 01, 02 and 03 stored, deleting 02 ends on 03.
    if (!banks.Eof()) banks.MoveNext();
}

bool employerBankExists(const std::string& bankId) {
    return !context()
                .CompanyDatabase
                ->OpenRecordset("Select CBankId from [CompanyBank] where CBankId=?", bankId)
                .Eof();
}

bool BankUsedByChallans(const std::string& bankId) {
    auto& tds = context().TdsDatabase;
    // Without a TDS database the answer is the same as for an unused bank.
    if (!tds) return false;
    for (const auto& table : tds->TableDefs().Names()) {
        if (!isYearChallanTable(table)) continue;
        // The id is bound twice, once for each placeholder; a match in either column counts.
        auto rs = tds->OpenRecordset(
            "Select DepositId from [" + table + "] where DrawnOnBankId=? or PaidInBankId=?", bankId,
            bankId);
        if (!rs.Eof()) return true;
    }
    return false;
}

}  // namespace tds
