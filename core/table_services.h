#pragma once
// Table services shared by the subsystems: the existence test of a table, the
// next serial number of a text key column, and the copy of a TDS-database
// table into the Temp DB.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

namespace tds {

// True when the database has a table of that name (without regard to case).
// A stored query is not a table; no database, or any failure, gives False.
bool TableExists(const db::Database* database, std::string_view tableName);
bool TableExists(const std::shared_ptr<db::Database>& database, std::string_view tableName);

// The assessment years a database holds tables of (the eight digits that end
// a table's name, "20162017"), in the order of its tables.
std::vector<std::string> AssessmentYearsOf(const db::Database& database);

// The employee's row of a TDS-database table keyed by Empid, ready for
// writing: in Edit when it exists, else a new row (AddNew) already carrying
// the Empid. The caller sets the other columns and Updates. Without a
// database: the context's TDS database.
db::Recordset EditEmployeeRow(db::Database& tds, const std::string& table,
                              const std::string& empid);
db::Recordset EditEmployeeRow(const std::string& table, const std::string& empid);

// The next serial number of the text column `field` of `table` in the TDS
// database: the largest numeric reading (Val) of the column plus 1, as text;
// "1" for an empty table. With a non-empty `key` the maximum is taken on the
// company database over the rows whose `field` equals `key`: of the column SNo
// when `bySNo` (and `keyField2` equals `keyValue2`), else of `field`.
// Errors are shown ("... in procedure GetMaxValue of Module SubFunc at Line n")
// and give the empty text.
std::string GetMaxValue(const std::string& key, const std::string& table, const std::string& field,
                        bool bySNo = false, const std::string& keyField2 = {},
                        const std::string& keyValue2 = {});

// Copies rows of `table` (TDS database) into `targetTable` (Temp DB) field by
// field by name; source columns the target lacks are skipped.
//  - whole-table form (empty `keyField`): the target is emptied and receives
//    every source row;
//  - keyed form: the rows whose `keyField` equals `keyValue` (a text key when
//    `quote` is "'", a number when it is empty); each matching target row is
//    updated from the matching source row, and a row is added where the target
//    has none; nothing is deleted.
// An empty `targetTable` is set to `table` (the caller sees the change).
// With `amountRow`, the source's texts bound for a number column are the
// host's amounts, read as the projection reads them (StoredAmount): a number
// as a person writes it ("19,200") is copied as that number, and any other
// text raises error 13 naming the table, the column and the row, which
// `amountRow` names from the source row; without it such a text raises
// 3421 (a conversion error).
// The copy is one transaction on the Temp DB: any failure (a missing table, a
// row the target refuses, a value of the wrong type) raises vb::VbError and
// leaves the target as it was.
using SourceRowName = std::function<std::string(db::Recordset& source)>;
void CopyTableToTempDB(const std::string& table, const std::string& keyField,
                       const std::string& keyValue, const std::string& quote,
                       std::string& targetTable, const SourceRowName& amountRow = {});
// The same with the target named like the source.
void CopyTableToTempDB(const std::string& table, const std::string& keyField = {},
                       const std::string& keyValue = {}, const std::string& quote = "'");

// A row of the year's income-tax settings as a message names it: "the setting
// of pay head 102 (head code T2-2-25)"; a part the row lacks is left out.
std::string SettingRowName(const vb::Variant& earningHead, const vb::Variant& tdsCode);

// Refreshes the Temp DB's copy of the year's income-tax settings,
// TDSSettings<AssessmentYear>, from the TDS database (the whole-table form
// above), the limits read as the host's amounts and a limit that is no
// amount named with the setting's pay head and code.
void CopySettingsToTempDB();

}  // namespace tds
