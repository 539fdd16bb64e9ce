#pragma once
// The challan register's records: the query of every challan of the year with
// the part of its tax not yet distributed, and the codes printed on a challan
// for the TDS sections.
#include <string>

#include "platform/db/database.h"

namespace tds {

// The register's query for an assessment year: one row per challan with the
// computed column UnAdjustedAmount (income tax + surcharge + cess less the
// amounts distributed).
std::string ChallanRegisterSql(const std::string& assessmentYear);
db::Recordset openChallanRegister(db::Database& tds, const std::string& assessmentYear);

// The code printed on the challan for a TDS section ("192" -> "92B"); "" for
// a section not in the table (compared exactly, letter case included).
std::string GetCode(const std::string& section);

}  // namespace tds
