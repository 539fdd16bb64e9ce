#pragma once
// The tables and stored queries of the host's databases, and builders that
// create them. The component itself never creates a table: the host (the
// stand-in host here) and the tests make the databases through these builders.
//
// Conventions of the DDL: text columns COLLATE NOCASE (Jet compares text without
// regard to case), Yes/No columns BOOLEAN holding -1/0 and never Null (NOT
// NULL DEFAULT 0, as a Jet Yes/No field), dates DATE holding ISO text, amounts
// DOUBLE, indexes on the look-up keys.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

namespace tds::schema {

// The tables of the company database (employees, masters, pay heads, banks,
// page margins ...).
void createCompanyTables(db::Database& db);
// The per-year tables of the TDS database for an assessment year such as
// "20162017" (TDSSettings20162017, tblDeclaration20162017 ...).
void createTdsYearTables(db::Database& db, std::string_view assessmentYear);
// The Temp DB: copies of the company masters, the work and report tables, the
// stored queries, and the Temp DB copy of the year's settings tables.
void createTempTables(db::Database& db, std::string_view assessmentYear);
// The payroll tables of one month ("201504": PayMaster201504, PayDetails201504)
// in the Temp DB. `payColumns` are the pay-head columns of PayDetails (the
// EarningHead codes, the TDS column DT30 ...); the usual heads when empty.
// PayDetails also carries GrossSalary, TotalDeductions and NetPay.
void createMonthTables(db::Database& db, std::string_view yyyymm,
                       const std::vector<std::string>& payColumns = {});

// The pay-head columns a month table gets when the caller names none.
const std::vector<std::string>& defaultPayColumns();

// New database files with their tables.
std::shared_ptr<db::Database> createCompanyDatabase(const std::string& path);
std::shared_ptr<db::Database> createTdsDatabase(const std::string& path,
                                                std::string_view assessmentYear);
std::shared_ptr<db::Database> createTempDatabase(const std::string& path,
                                                 std::string_view assessmentYear);

}  // namespace tds::schema
