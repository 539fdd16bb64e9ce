/*
 * Gives the declaration tests a ready employer. SetUp puts a headless driver in place of the user
 * interface and points the context at the test databases; TearDown undoes both, so a test starts
 * from default windows and a fresh context. Between the two, a test adds masters and employees,
 * drives the windows through the driver, and reads the year's declaration table back as text to
 * compare.
 */
#pragma once
// A small employer for the declaration windows: the three databases of
// 2016-17 in the component's context, a headless user, masters and a few
// employees, and short helpers to read the year's declaration table back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/context.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"
#include "platform/vb/date.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds::declarations_test {

using tds::testing::insertRow;
using tds::testing::rowsText;

// Derived fixtures that override SetUp or TearDown must call the versions here, since the
// databases, the driver and the context are prepared and released in them.
class DeclarationTest : public ::testing::Test {
  protected:
    // Default window instances are dropped first, so that no form left by an earlier test carries
    // its fields into this one.
    void SetUp() override {
        initComponent();
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        Context& c = tds::testing::useTestDatabases(dbs);
        c.ApplicationTitle = kApplicationTitle;
        c.CompanyName = "Vellore Tools Ltd";
        c.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        c.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        os::setComponentFolder(dbs.folder.path());
    }
    // The windows go before the driver and the context are taken away, the reverse of the order in
    // which SetUp made them available.
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        os::setComponentFolder("");
        resetContext();
    }

    // An employee with every master he needs, in the company database and the Temp DB.
    void addEmployee(const std::string& id, const std::string& first = "Asha",
                     const std::string& middle = "", const std::string& last = "Rao") {
        // Department DP1 and grade G1 are the codes that addMasters inserts; change them in both
        // places together.
        testing::addEmployee(dbs, {.empId = id,
                                   .firstName = first,
                                   .middleName = middle,
                                   .lastName = last,
                                   .gender = "F",
                                   .department = "DP1",
                                   .grade = "G1",
                                   .dateOfJoining = vb::DateSerial(2005, 6, 1),
                                   .town = "Pune"});
    }
    // The employee query joins these four tables with inner joins, so an employee whose code has
    // no master row drops out of the list.
    void addMasters() {
        for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
            insertRow(*db, "Branch", {{"BCode", "B01"}, {"BDescription", "Pune"}});
            insertRow(*db, "Department", {{"DPCode", "DP1"}, {"DPDescription", "Accounts"}});
            insertRow(*db, "Grade", {{"GCode", "G1"}, {"GDescription", "Officer"}});
            insertRow(*db, "Designation", {{"DCode", "D01"}, {"DDescription", "Clerk"}});
        }
    }

    // An empty result means that no message box was shown.
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& m : driver->msgBoxes()) texts.push_back(m.prompt);
        return texts;
    }

    std::string table() const { return dbs.yearTable("tblDeclaration"); }

    // A stored declaration row.
    void declare(double id, const std::string& emp, const std::string& head, double declared,
                 double made, vb::Date dot = vb::DateSerial(2015, 4, 1),
                 const std::string& remarks = "") {
        // The head's description and the monthly columns are left out of the insert; a test that
        // needs them must write them itself.
        insertRow(*dbs.tds, table(),
                  {{"TRA_PID", id},
                   {"Empid", emp},
                   {"TDSHead", head},
                   {"Decalartion", declared},
                   {"Actual", made},
                   {"DOT", dot},
                   {"Remarks", remarks}});
    }

    // "TRA_PID|Empid|TDSHead|Decalartion|Actual" rows by key.
    std::string stored(const std::string& where = "1=1") {
        // The default condition 1=1 keeps the WHERE clause valid when all rows are wanted.
        return rowsText(*dbs.tds, "SELECT TRA_PID, Empid, TDSHead, Decalartion, Actual FROM " +
                                      table() + " WHERE " + where + " ORDER BY TRA_PID");
    }

    tds::testing::TestDatabases dbs;
    std::shared_ptr<ui::HeadlessDriver> driver;
};

}  // namespace tds::declarations_test
