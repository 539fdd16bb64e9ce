#pragma once
// The projection's result rows in the Temp DB: ProjectionReport, one row per
// employee and head code with the year's total and taxable part, and
// ProjDetail, one row per computed item with its twelve months and month flags
// ("P" for a projected month). Every step writes and reads them through these
// routines.
#include <string>

#include "platform/vb/variant.h"
#include "projection/engine_state.h"

namespace tds::db {
class Database;
}

namespace tds {

// Adds (update mode false) or changes the employee's first row of the code
// (update mode true; added when there is none). The code is stored without
// "[", "]" and upper-case "Q". An error shows the component's message and
// nothing is saved.
void UpdateToProjection(std::string headCode, double total, double taxable,
                        const std::string& extraText, const std::string& empId, bool updateMode);

// Adds one detail row; errors rise to the calling step.
void UpdateToProjDetail(const std::string& empId, const MonthAmounts& amounts, double total,
                        double taxable, const MonthFlags& flags, const std::string& headCode,
                        const std::string& description, const std::string& groupText,
                        bool singleUpdate, db::Database& database);

// The Taxable of the employee's first row whose Tbl is the code (not cleaned),
// with its Total and Taxable in the outputs (0 for Null); Empty when there is
// no row. An error shows the message of GetValueFromTbl and returns what it has.
vb::Variant GetValueFromTblOfDB(const std::string& headCode, double& total, double& taxable,
                                const std::string& empId, db::Database& database);
// The same on the Temp DB.
vb::Variant GetValueFromTbl(const std::string& headCode, double& total, double& taxable,
                            const std::string& empId);
// The Taxable of the code read as a number (no row: 0).
double TaxableOf(const std::string& headCode, const std::string& empId);

}  // namespace tds
