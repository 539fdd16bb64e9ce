// The certificates end to end on the demo employer's year: the real selection
// dialogs, the real projection over the demo's twelve payroll months, and Form
// 16 and Form 12BA exported for digital signing, read back with pdftotext.
#include <gtest/gtest.h>

#include <map>

#include "apps/tds/demo_folder_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/report/formula.h"
#include "testing/read_back.h"

namespace tds::app {
namespace {

class CertificatesDemoTest : public demotest::DemoFolderTest {
  protected:
    void SetUp() override {
        DemoFolderTest::SetUp();
        openDemo(12);
        std::string settings = os::readAllText(opened.files.settings);
        settings.replace(settings.find("DigitalSign=NO"), 14, "DigitalSign=YES");
        os::writeText(opened.files.settings, settings);
    }
};

TEST_F(CertificatesDemoTest, EachEmployeesCertificatesCarryHisProjectionAndChallans) {
    const auto& dbs = opened.databases;
    std::vector<std::string> employees;
    auto rs = dbs.company->OpenRecordset("SELECT EmpId FROM Employee ORDER BY EmpId");
    for (; !rs.Eof(); rs.MoveNext()) employees.push_back(rs["EmpId"].toString());
    ASSERT_GE(employees.size(), 2u);
    // Two challans of the first two employees' tax, in place of the demo's own.
    for (const char* table : {"DepositSalaryDetails", "DepositSalary"})
        dbs.tds->Execute("DELETE FROM " + std::string(table) + kDemoAssessmentYear);
    for (int c = 1; c <= 2; ++c)
        tds::testing::insertRow(*dbs.tds, "DepositSalary" + std::string(kDemoAssessmentYear),
                                {{"DepositId", c},
                                 {"DepositDate", vb::DateSerial(2015, 4 + c, 7)},
                                 {"InstrumentNo", "CHQ" + std::to_string(c)},
                                 {"CustomId", "0000" + std::to_string(c)},
                                 {"PaidInBankId", "0"}});
    std::map<std::string, double> deposited = {{employees[0], 1234.0}, {employees[1], 5678.0}};
    int challan = 1;
    for (const auto& [emp, amount] : deposited)
        tds::testing::insertRow(
            *dbs.tds, "DepositSalaryDetails" + std::string(kDemoAssessmentYear),
            {{"DepositId", challan++}, {"EmpId", emp}, {"MonthNo", 4}, {"Amount", amount}});

    const std::string out = folder.file("signing");
    chooseEveryone();
    chooseEveryone();
    driver->whenModal<frmCertificates>(
        "frmCertificates",
        [&](frmCertificates& f) {
            EXPECT_TRUE(f.chkDigitalSign.Visible());
            f.chkDigitalSign.Value(ui::vbChecked);
            f.chkIssueOnlyPartB.Value(ui::vbUnchecked);
            f.txtExportPath.Text(out);
            f.txtSignatory.Text("Meera Kulkarni");
            f.cmdProcess.click();
            EXPECT_EQ(f.lastExport.written.size(), employees.size());
            EXPECT_TRUE(f.lastExport.failed.empty());
            f.cmd12BA.click();
            EXPECT_EQ(f.lastExport.written.size(), employees.size());
            f.cmdClose.click();
        },
        1);
    main->ShowCertificateWindow();

    const std::vector<std::string> names = os::listFiles(out);
    for (const std::string& emp : employees) {
        std::string form16, form12ba;
        for (const std::string& name : names) {
            if (name.find("_" + emp + "-") == std::string::npos) continue;
            if (name.find("_Form16.PDF") != std::string::npos) form16 = name;
            if (name.find("_Form12BA.PDF") != std::string::npos) form12ba = name;
        }
        ASSERT_FALSE(form16.empty()) << emp;
        ASSERT_FALSE(form12ba.empty()) << emp;
        const std::string text = tds::testing::pdfText(os::joinPath(out, form16));
        // Tax payable with surcharge and cess, and the total income rounded as
        // the projection rounds it.
        const std::string tax = report::indianAmount(taxable(emp, "T17"), 2);
        EXPECT_NE(text.find("Tax payable (12 - 13 + 14)"), std::string::npos);
        EXPECT_NE(text.find(tax), std::string::npos) << emp << " T17 " << tax;
        const std::size_t item11 = text.find("11. Total Income (8 - 10)");
        ASSERT_NE(item11, std::string::npos) << emp;
        const std::string line11 = text.substr(item11, text.find('\n', item11) - item11);
        EXPECT_NE(line11.find(report::indianAmount(taxable(emp, "T12"), 2)), std::string::npos)
            << emp << ": " << line11;
        const double paid = deposited.count(emp) ? deposited[emp] : 0;
        EXPECT_NE(text.find("Total (Rs.)"), std::string::npos);
        EXPECT_NE(text.find(report::indianAmount(paid, 2)), std::string::npos) << emp;
        for (const auto& [other, amount] : deposited) {
            if (other != emp) {
                EXPECT_EQ(text.find(report::indianAmount(amount, 2)), std::string::npos) << emp;
            }
        }
        const std::string perks = tds::testing::pdfText(os::joinPath(out, form12ba));
        EXPECT_NE(perks.find("FORM NO. 12BA"), std::string::npos);
        EXPECT_NE(perks.find(report::indianAmount(taxable(emp, "T30"), 2)), std::string::npos)
            << emp << " T30";
    }
}

}  // namespace
}  // namespace tds::app
