#pragma once
// Tests on the folder the README's route makes: writeDemoFolder, the code tds
// demo runs, builds a demo employer of 40 people once per test program for
// each number of processed months, and every test works on a copy of it,
// opened and connected to the component as tds gui does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "apps/tds/demo_folder.h"
#include "apps/tds/host_connection.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/os/component_folder.h"
#include "platform/os/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "testing/db_fixture.h"

namespace tds::app::demotest {

// Enough of the demo employer for every kind of case it holds up front: the
// director above one crore, seniors, four employees without a valid PAN, a
// leaver and joiners.
inline constexpr int kEmployees = 40;

// The demo folder of `months` processed months and `employees` people, made
// once per program and left as tds demo left it.
inline const std::string& madeDemoFolder(int months, int employees = kEmployees) {
    static std::map<std::pair<int, int>, std::unique_ptr<tds::testing::TempFolder>> made;
    auto& folder = made[{months, employees}];
    if (!folder) {
        folder = std::make_unique<tds::testing::TempFolder>();
        // The demo's databases close when the result is dropped, so the copies
        // are whole files.
        writeDemoFolder(hostFiles(folder->path(), kDemoAssessmentYear), employees, months);
    }
    return folder->path();
}

// A copy of that folder as `target`, which must not exist yet.
inline void copyDemoFolder(int months, const std::string& target, int employees = kEmployees) {
    std::filesystem::copy(madeDemoFolder(months, employees), target,
                          std::filesystem::copy_options::recursive);
}

class DemoFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetContext();
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        os::setSettingsStoreFile(folder.file("user-settings"));
    }
    void TearDown() override {
        main.reset();
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        os::setSettingsStoreFile("");
        os::setComponentFolder("");
        resetContext();
    }
    // Copies the demo of `months` processed months and `employees` people
    // and opens it as tds gui does: the component lives in the data folder,
    // a new TDSMain gets the databases and the host's values of the folder's
    // tds.ini.
    void openDemo(int months = kDefaultDemoMonths, int employees = kEmployees) {
        data = folder.file("data");
        copyDemoFolder(months, data, employees);
        os::setComponentFolder(data);
        opened = openDataFolder(data);
        main = std::make_unique<TDSMain>();
        connectComponent(*main, opened);
    }
    // The selection dialogs of the next run, answered as a person choosing
    // everyone: every employee paid in the year is listed below "All
    // Employees", and OK can be pressed.
    void chooseEveryone() {
        driver->whenModal<FrmSelectConstraints>(
            "FrmSelectConstraints", [](FrmSelectConstraints& d) { d.CmdSubmit.click(); }, 1);
        driver->whenModal<FrmSelectEmployees>(
            "FrmSelectEmployees",
            [](FrmSelectEmployees& d) {
                ASSERT_EQ(d.LstEmployees.count(), 1 + kEmployees);
                EXPECT_EQ(d.LstEmployees.item(1).Text(), "All Employees");
                EXPECT_EQ(d.LstEmployees.item(2).SubItems(1), "E0001");
                EXPECT_TRUE(d.CmdOk.Enabled());
                d.CmdOk.click();
            },
            1);
    }
    // The employee's projection result of a head code.
    double taxable(const std::string& emp, const std::string& code) {
        auto rs = opened.databases.temp->OpenRecordset(
            "SELECT Taxable FROM ProjectionReport WHERE EmpId = ? AND Tbl = ?", emp, code);
        return rs.Eof() || rs["Taxable"].isNull() ? 0 : rs["Taxable"].toDouble();
    }

    tds::testing::TempFolder folder;
    std::string data;
    OpenedFolder opened;
    std::unique_ptr<TDSMain> main;
    std::shared_ptr<ui::HeadlessDriver> driver;
};

}  // namespace tds::app::demotest
