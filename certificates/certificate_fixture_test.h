/*
 * Each test starts from process-wide state (user interface, settings store, component folder,
 * context) that SetUp points at the fixture's own databases and driver, and TearDown clears it
 * again. SetUp writes just the company row; a test adds what else it needs through the helpers,
 * which insert straight into the databases held in dbs. Rows are tied together by plain values:
 * the employee id links employees, results and shares, and the challan id links a challan to its
 * shares.
 */
#pragma once
// A small employer for the certificate tests, on real databases made from the
// schema: the company row, employees, projection results, challans and the
// year's certificate information, with the report folder pointing at the
// templates of the source tree and a headless user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/component.h"
#include "core/context.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"
#include "platform/vb/date.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds::certificates_test {

using tds::testing::insertRow;
using tds::testing::rowsText;

class CertificateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initComponent();
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        os::setSettingsStoreFile(dbs.folder.file("settings"));
        os::setComponentFolder(dbs.folder.path());
        Context& ctx = tds::testing::useTestDatabases(dbs);
        // These dates do not choose the year tables; the helpers take those names from
        // dbs.yearTable.
        ctx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        ctx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        // The leading space lets the clause be appended directly to a query.
        ctx.SortKeysOnlyEmpIdName = " order by Employee.EmpId";
        // The apostrophe would end a single-quoted SQL literal and the ampersand is special in
        // markup, so unescaped use of the name shows up.
        ctx.CompanyName = "O'Neil & Sons Engineering";
        ctx.CompanyAddress = "12, MG Road, Pune";
        const char* source = std::getenv("TDS_SOURCE_DIR");
        // This must precede the string built below, since a std::string cannot be made from null.
        // A failure here leaves SetUp early and the test body is skipped.
        ASSERT_NE(source, nullptr);
        ctx.ReportPath = std::string(source) + "/templates";
        // Premise is empty and Area is one space, so code joining the address parts meets both
        // kinds of blank.
        insertRow(*dbs.company, "Company",
                  {{"Name", "O'Neil & Sons Engineering"},
                   {"Flat", "Plot 7"},
                   {"Premise", ""},
                   {"Road", "MG Road"},
                   {"Area", " "},
                   {"Town", "Pune"},
                   {"State", "Maharashtra"},
                   {"Pincode", "411001"},
                   {"Country", "India"},
                   {"PAN", "AAACO1234F"},
                   {"TAN", "PNEO01234F"},
                   {"TDSCircle", "TDS Ward 1(2), Pune"}});
    }
    // The settings cleared here outlive the test object, while the folder and databases in dbs go
    // with it.
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        os::setSettingsStoreFile("");
        os::setComponentFolder("");
        resetContext();
    }

    // The designation is fixed at D1, which has no description until addDesignation is called.
    void addEmployee(const std::string& id, const std::string& first, const std::string& middle,
                     const std::string& last, const std::string& pan,
                     const std::string& email = "") {
        testing::addEmployee(dbs,
                             {.empId = id,
                              .firstName = first,
                              .middleName = middle,
                              .lastName = last,
                              .pan = pan,
                              .gender = {},
                              .branch = {},
                              .designation = "D1",
                              .email = email},
                             false);
    }
    void addDesignation() {
        insertRow(*dbs.company, "Designation", {{"DCode", "D1"}, {"DDescription", "Engineer"}});
    }
    // Inserts a row and never updates one, so a second call for the same employee and code does
    // not replace the first.
    void result(const std::string& emp, const std::string& code, double total, double taxable,
                const std::string& text = "") {
        insertRow(*dbs.temp, "ProjectionReport",
                  {{"EmpId", emp},
                   {"Tbl", code},
                   {"Total", total},
                   {"Taxable", taxable},
                   {"ExtraText", text}});
    }
    // One challan and the employee's share of it for a salary month.
    void challan(int id, const vb::Variant& date, const std::string& bank,
                 const std::string& serial) {
        // The instrument number follows from the id: challan 3 gets CHQ3.
        insertRow(*dbs.tds, dbs.yearTable("DepositSalary"),
                  {{"DepositId", id},
                   {"DepositDate", date},
                   {"InstrumentNo", "CHQ" + std::to_string(id)},
                   {"CustomId", serial},
                   {"PaidInBankId", bank}});
    }
    // challanId must repeat the id given to challan(). One challan split between two employees
    // takes two calls with the same challanId. IT stays null unless passed, which is distinct from
    // zero.
    void share(int challanId, const std::string& emp, int month, double amount,
               const vb::Variant& it = vb::null) {
        insertRow(*dbs.tds, dbs.yearTable("DepositSalaryDetails"),
                  {{"DepositId", challanId},
                   {"EmpId", emp},
                   {"MonthNo", month},
                   {"Amount", amount},
                   {"IT", it}});
    }
    // The spaces around Name are stored as they are, and GetCertificateInfo does not trim them.
    void storeCertificateInfo() {
        insertRow(*dbs.tds, dbs.yearTable("CertificateInfo"),
                  {{"Name", " Meera Kulkarni "},
                   {"FathersName", "Vinod Kulkarni"},
                   {"Place", "Pune"},
                   {"Designation", "Finance Manager"},
                   {"Q1", "QQAAB1001"},
                   {"Q2", "QQAAB1002"},
                   {"Q3", "QQAAB1003"},
                   {"Q4", "QQAAB1004"},
                   {"CitAdd", "O'Hara Bhavan, Baner Road"},
                   {"CitCity", "Pune"},
                   {"CitPincode", "411045"}});
    }

    // Built anew for each test, because googletest creates a fresh fixture object every time.
    tds::testing::TestDatabases dbs;
    std::shared_ptr<ui::HeadlessDriver> driver;
};

}  // namespace tds::certificates_test
