#pragma once
// The fixture of the computation-step tests: the databases of 2016-2017 in the
// context, a fresh engine state (declared investments, projected coverage),
// and short writers for the rows the steps read.
#include <map>
#include <string>

#include "core/value_helpers.h"
#include "platform/vb/date.h"
#include "projection/declaration_lookups.h"
#include "projection/engine_state.h"
#include "projection/projection_fixture_test.h"

namespace tds::testing {

class StepsTest : public ProjectionTest {
  protected:
    void SetUp() override {
        ProjectionTest::SetUp();
        context().FinancialYearStart = vb::DateSerial(2015, 4, 1);
        context().FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        resetEngineState();
        engineState().ConsiderDeclaredInvestments = true;
        engineState().ProjectedCoverage = true;
        LoadHeadAliases();
    }
    void TearDown() override {
        resetEngineState();
        ProjectionTest::TearDown();
    }

    static constexpr const char* kEmp = "E1";

    // A result row of an earlier step.
    void report(const std::string& code, double total, double taxable,
                const std::string& empId = kEmp) {
        insertRow(*dbs.temp, "ProjectionReport",
                  {{"EmpId", empId}, {"Tbl", code}, {"Total", total}, {"Taxable", taxable}});
    }
    void report(const std::string& code, double amount) { report(code, amount, amount); }

    // A declaration of the year: declared and actual amounts of a head.
    void declare(const std::string& head, double declared, double actual = 0,
                 const std::string& remarks = "", const std::string& empId = kEmp) {
        insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
                  {{"Empid", empId},
                   {"TDSHead", head},
                   {"Decalartion", declared},
                   {"Actual", actual},
                   {"Remarks", remarks.empty() ? vb::Variant(vb::null) : vb::Variant(remarks)}});
    }

    // A ProjectionMaster row with amounts by calendar month.
    void master(const std::string& code, const std::map<int, double>& months,
                double masterValue = 0, int toMonth = 0, int tillMonth = 3,
                bool singleUpdate = false, const std::string& description = "",
                const std::string& empId = kEmp) {
        db::ColumnValues row = {{"EmpId", empId},
                                {"TblName", code},
                                {"Description", description},
                                {"MasterValue", masterValue},
                                {"FromMonth", 4},
                                {"ToMonth", toMonth},
                                {"TillMonth", tillMonth},
                                {"IsSingleUpdate", singleUpdate}};
        for (const auto& [m, amount] : months) row.emplace_back(std::to_string(m), amount);
        insertRow(*dbs.temp, "ProjectionMaster", row);
    }

    // An employee born on the date (Null: no date), in both databases.
    void employee(vb::Variant birth = vb::null, const std::string& pan = "ABCPR1234K",
                  const std::string& empId = kEmp) {
        addEmployee(dbs, EmployeeRow{.empId = empId, .pan = pan, .dateOfBirth = birth});
    }

    // The employee's rows of a code as "Total|Taxable|ExtraText", ";" between.
    std::string rows(const std::string& code, const std::string& empId = kEmp) {
        return rowsText(*dbs.temp,
                        "SELECT Total, Taxable, ExtraText FROM ProjectionReport WHERE "
                        "EmpId = '" +
                            empId + "' AND Tbl = '" + code + "' ORDER BY rowid");
    }
    // The Taxable of the employee's first row of the code ("" without one).
    std::string taxable(const std::string& code, const std::string& empId = kEmp) {
        return rowsText(*dbs.temp, "SELECT Taxable FROM ProjectionReport WHERE EmpId = '" + empId +
                                       "' AND Tbl = '" + code + "' ORDER BY rowid LIMIT 1");
    }
    long messageCount() { return static_cast<long>(driver->msgBoxes().size()); }
};

}  // namespace tds::testing
