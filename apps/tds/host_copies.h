#pragma once
// The Temp DB's copies of the company database's tables, kept equal as a
// payroll program keeps them: the masters (Employee, EmpPP, Region, Branch,
// Department, Designation, Grade), the pay heads (HeadAlias, HeadVirtual),
// the employer banks (CompanyBank), the salary item captions ([2-1], [2-2])
// and the processed months (PayrollData). The component reads them there:
// the projection its employees and pay heads, the printed challan its banks.
#include <string>
#include <vector>

namespace tds::db {
class Database;
}

namespace tds::app {

// The tables of the company database the Temp DB holds a copy of.
const std::vector<std::string>& hostCopiedTables();

// Makes every copy equal to its table, column for column by name (a column
// only one side has is left out): a copy whose rows differ is emptied and
// refilled in the table's order, all in one transaction on the Temp DB; a copy
// already equal is not written, so a folder nobody changed stays byte for
// byte as it was. A table either database lacks is passed over. Returns the
// names of the copies it rewrote; a database error rises as vb::VbError and
// leaves every copy as it was.
std::vector<std::string> refreshHostCopies(db::Database& company, db::Database& temp);

}  // namespace tds::app
