#pragma once
// What the commands print of a data folder and of its projection.
#include <string>
#include <string_view>

#include "apps/tds/demo_data.h"

namespace tds::db {
class Database;
}

namespace tds::cli {

// The amount in whole rupees with thousands separators.
std::string amountText(double amount);

// A blank line and the title of what follows.
void heading(std::string_view title);

// The company, the assessment and financial years, and the files of the folder.
void printHeader(const app::HostFiles& files, const std::string& year);

// The employees by the cases a payroll office meets, with a few codes of each
// (read a page of employees at a time).
void printEmployees(db::Database& company);

// Each payroll month processed: its employees, gross pay, tax deducted and
// whether it is closed.
void printPayrollMonths(db::Database& company, db::Database& temp);

// The Temp DB's copy of the year's income-tax settings.
void printSettingsCopy(db::Database& company, db::Database& temp, const std::string& year);

// The projection of the run, as a table or as CSV.
void printProjection(db::Database& company, db::Database& temp, bool csv);

}  // namespace tds::cli
