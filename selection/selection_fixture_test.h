#pragma once
// A small employer for the selection tests, on real databases made from the
// schema: regions, branches, departments, grades (G9 disabled by the host),
// designations, employees, pay codes, and payroll months of 2015-16 whose data
// files exist or are missing; a headless user and a private settings store.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/context.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"
#include "schema/schema.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds::selection_test {

using tds::testing::insertRow;

// One PayMaster row of a month (with its PayDetails row).
struct PayRecord {
    std::string empId;
    std::string branch = "B01";
    std::string grade = "G1";
    bool fnf = false;
    double tax = 0;
};

class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initComponent();
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        os::setSettingsStoreFile(dbs.folder.file("settings"));
        Context& ctx = tds::testing::useTestDatabases(dbs);
        ctx.DataPath = dbs.folder.file("data");
        ctx.ReportPath = dbs.folder.file("reports");
        ctx.SortKeysOnlyEmpIdName = " order by Employee.EmpId";
        ctx.DisabledGradesFilter = " and GCode <> 'G9'";
        os::createFolder(ctx.DataPath);
        os::createFolder(ctx.ReportPath);
    }
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        os::setSettingsStoreFile("");
        resetContext();
    }

    // A master row in the company database and the Temp DB's copy.
    void addMaster(const std::string& table, const db::ColumnValues& row) {
        insertRow(*dbs.company, table, row);
        insertRow(*dbs.temp, table, row);
    }

    void addMasters() {
        addMaster("Region", {{"RegCode", "R1"}, {"RegDescription", "West"}});
        addMaster("Region", {{"RegCode", "R2"}, {"RegDescription", "North"}});
        addMaster("Region", {{"RegCode", "R3"}, {"RegDescription", "East"}});
        addMaster("Branch", {{"BCode", "B01"}, {"BDescription", "Pune"}, {"RegCode", "R1"}});
        addMaster("Branch", {{"BCode", "B02"}, {"BDescription", "Agra"}, {"RegCode", "R2"}});
        addMaster("Branch", {{"BCode", "B03"}, {"BDescription", "Mumbai"}, {"RegCode", "R1"}});
        addMaster("Department", {{"DPCode", "DP1"}, {"DPDescription", "Accounts"}});
        addMaster("Department", {{"DPCode", "DP2"}, {"DPDescription", "Works"}});
        addMaster("Grade", {{"GCode", "G1"}, {"GDescription", "Officer"}});
        addMaster("Grade", {{"GCode", "G2"}, {"GDescription", "Manager"}});
        addMaster("Grade", {{"GCode", "G9"}, {"GDescription", "Apprentice"}});
        addMaster("Designation", {{"DCode", "D01"}, {"DDescription", "Clerk"}});
    }

    // An employee in the company database and the Temp DB's copy.
    void addEmployee(const std::string& id, const std::string& first, const std::string& middle,
                     const std::string& last) {
        testing::addEmployee(
            dbs, {.empId = id,
                  .firstName = first,
                  .middleName = middle.empty() ? vb::Variant(vb::null) : vb::Variant(middle),
                  .lastName = last,
                  .pan = {},
                  .gender = {},
                  .branch = {},
                  .designation = {}});
    }

    // A processed payroll month in the Temp DB; its data file only when `fileExists`.
    void addMonth(const std::string& month, const std::vector<PayRecord>& records,
                  bool fileExists = true) {
        schema::createMonthTables(*dbs.temp, month);
        insertRow(*dbs.temp, "PayrollData", {{"Monthval", std::stoi(month)}, {"Locked", false}});
        for (const auto& r : records) {
            insertRow(*dbs.temp, "PayMaster" + month,
                      {{"EmpId", r.empId},
                       {"BCode", r.branch},
                       {"DPCode", "DP1"},
                       {"GCode", r.grade},
                       {"DCode", "D01"},
                       {"ForFNF", r.fnf}});
            insertRow(*dbs.temp, "PayDetails" + month,
                      {{"EmpId", r.empId}, {"PayCode", r.fnf ? "P1" : "P"}, {"DT30", r.tax}});
        }
        if (fileExists) touchMonthFile(month);
    }

    void touchMonthFile(const std::string& month) {
        os::writeText(payrollMonthFile(context().DataPath, month), "");
    }

    // The employer of most tests:
    //  201504 (file): E1, E10 (tax), O'Neil (G2), E2 (disabled grade G9)
    //  201505 (table, no file): E5
    //  201506 (file): E1 again, E3 (full-and-final record only), E4 (no Employee row)
    //  201603 (file): E10 (tax)
    // The full-and-final settlement is pay code P1.
    void addEmployer() {
        addMasters();
        addEmployee("E1", "Asha", "K", "Rao");
        addEmployee("E10", "Binu", "", "Nair");
        addEmployee("O'Neil", "Conor", "", "O'Neil");
        addEmployee("E2", "Deepa", "", "Iyer");
        addEmployee("E3", "Esha", "", "Paul");
        addEmployee("E5", "Farid", "", "Khan");
        insertRow(*dbs.company, "SupplimentaryPayments",
                  {{"PayMasterCode", "P1"},
                   {"PaymentDescripttion", "Full & Final Settlement"},
                   {"FNF", true},
                   {"System", true}});
        addMonth("201504", {{"E1"},
                            {"E10", "B02", "G1", false, 500},
                            {"O'Neil", "B01", "G2"},
                            {"E2", "B03", "G9"}});
        addMonth("201505", {{"E5"}}, false);
        addMonth("201506", {{"E1"}, {"E3", "B01", "G1", true}, {"E4"}});
        addMonth("201603", {{"E10", "B02", "G1", false, 700}});
    }

    void addReportFile(const std::string& name) {
        os::writeText(os::joinPath(context().ReportPath, name), "{}");
    }

    testing::TestDatabases dbs;
    std::shared_ptr<ui::HeadlessDriver> driver;
};

}  // namespace tds::selection_test
