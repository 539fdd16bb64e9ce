#include "testing/db_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "schema/schema.h"

namespace tds::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tds-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(std::string_view name) const {
    return (std::filesystem::path(path_) / std::string(name)).string();
}

TestDatabases::TestDatabases(std::string ay) : assessmentYear(std::move(ay)) {
    company = schema::createCompanyDatabase(folder.file("company.db"));
    tds = schema::createTdsDatabase(folder.file("dbtds.db"), assessmentYear);
    temp = schema::createTempDatabase(folder.file("temp.db"), assessmentYear);
}

void addEmployee(TestDatabases& dbs, const EmployeeRow& e, bool alsoInTemp) {
    std::vector<std::pair<std::string, vb::Variant>> row = {
        {"EmpId", e.empId},  {"FName", e.firstName},         {"LName", e.lastName},
        {"PAN", e.pan},      {"DateofBirth", e.dateOfBirth}, {"Gender", e.gender},
        {"BCode", e.branch}, {"DCode", e.designation}};
    insertRow(*dbs.company, "Employee", row);
    if (alsoInTemp) insertRow(*dbs.temp, "Employee", row);
}

void addTdsSetting(TestDatabases& dbs, const PayHeadRow& h) {
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", h.earningHead},
               {"TDSCode", h.tdsCode},
               {"IsSingleUpdate", h.singleUpdate},
               {"MaximumExemption", h.maximumExemption},
               {"MonthlyExemption", h.monthlyExemption},
               {"RepeatLastMonth", h.repeatLastMonth},
               {"IsOnSpotDed", h.onSpot}});
}

void addPayHead(TestDatabases& dbs, const PayHeadRow& h) {
    // The host repeats its masters in the Temp DB.
    for (auto* db : {dbs.company.get(), dbs.temp.get()})
        insertRow(*db, "HeadAlias",
                  {{"EarningHead", h.earningHead},
                   {"EarningAlias", h.alias},
                   {"EarningDeduction", h.earning},
                   {"PrintingPrefrenceNo", 1},
                   {"reimbursement", false}});
    if (!h.tdsCode.empty()) addTdsSetting(dbs, h);
}

void addPayrollMonth(TestDatabases& dbs, std::string_view yyyymm,
                     const std::vector<PayLine>& lines) {
    const std::string month(yyyymm);
    for (auto* db : {dbs.company.get(), dbs.temp.get()})
        insertRow(*db, "PayrollData",
                  {{"Monthval", static_cast<int>(vb::Val(month))}, {"Locked", false}});
    if (!dbs.temp->TableDefs().Exists("PayDetails" + month)) {
        std::vector<std::string> columns = schema::defaultPayColumns();
        std::set<std::string> known(columns.begin(), columns.end());
        for (const auto& line : lines)
            for (const auto& [column, amount] : line.amounts)
                if (known.insert(column).second) columns.push_back(column);
        schema::createMonthTables(*dbs.temp, month, columns);
    }
    std::set<std::string> inMaster;
    for (const auto& line : lines) {
        if (inMaster.insert(line.empId).second)
            insertRow(*dbs.temp, "PayMaster" + month, {{"EmpId", line.empId}, {"ForFNF", false}});
        std::vector<std::pair<std::string, vb::Variant>> row = {{"EmpId", line.empId},
                                                                {"PayCode", line.payCode}};
        for (const auto& [column, amount] : line.amounts) row.emplace_back(column, amount);
        insertRow(*dbs.temp, "PayDetails" + month, row);
    }
}

std::string variantText(const vb::Variant& v) {
    switch (v.type()) {
        case vb::VarType::Empty:
            return "Empty";
        case vb::VarType::Null:
            return "Null";
        case vb::VarType::Boolean:
            return v.toBool() ? "True" : "False";
        case vb::VarType::Date:
            return vb::isoDateText(v.toDate());
        case vb::VarType::String:
            return v.stringRef();
        default:
            return vb::NumberText(v.toDouble());
    }
}

std::string rowsText(db::Database& db, std::string_view sql) {
    auto rs = db.OpenRecordset(sql);
    std::string out;
    while (!rs.Eof()) {
        if (!out.empty()) out += ";";
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (i) out += "|";
            out += variantText(rs.Fields(i).Value());
        }
        rs.MoveNext();
    }
    return out;
}

}  // namespace tds::testing
