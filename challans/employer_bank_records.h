#pragma once
// The employer's banks: CompanyBank in the company database, one row per
// bank (CBankId), the banks a challan's cheque is drawn on or paid into.
//
// Promises of this module:
// - ids reach SQL as bound parameters, or as doubled-quote literals in a
//   find criterion;
// - a bank's write goes through the caller's record set (the browse list's),
//   so the list sees it after a Requery; a write that fails leaves the
//   record set out of its edit, with nothing written;
// - errors of the database rise as vb::VbError.
#include <string>

#include "platform/db/database.h"

namespace tds {

// One bank as the entry window shows and stores it.
struct EmployerBank {
    std::string CBankId;
    std::string CBankDescription;
    std::string AccountNo;
    std::string BSRCode;
    std::string CBankAddress;
    std::string ConcernedPerson;
};

// Every bank (all columns), for the browse list.
db::Recordset openEmployerBanks();
// Every bank as the challan's bank lists offer it: its name followed by its
// id in brackets, "State Bank(01)".
inline constexpr const char* kBankChoicesSql =
    "Select CBankDescription & '(' & CBankId & ')' from [CompanyBank]";
// Moves `banks` to the bank of that id (NoMatch when there is none).
void findEmployerBank(db::Recordset& banks, const std::string& bankId);
// The bank at the record set's current row; Null columns read as "".
EmployerBank readEmployerBank(db::Recordset& banks);
// Adds the bank (`adding`) or rewrites the current row, the id kept.
void writeEmployerBank(db::Recordset& banks, const EmployerBank& bank, bool adding);
// Deletes the bank at the record set's current row and moves to the row
// after it (EOF after the last).
void deleteEmployerBank(db::Recordset& banks);
// True when a bank of that id is already stored.
bool employerBankExists(const std::string& bankId);

// Whether a challan of any year in the TDS database names the bank as the
// bank a cheque is drawn on or the challan is paid into.
bool BankUsedByChallans(const std::string& bankId);

}  // namespace tds
