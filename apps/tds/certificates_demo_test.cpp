// The certificates end to end on the demo employer's year: the real selection
// dialogs, the real projection over the demo's twelve payroll months, and Form
// 16 and Form 12BA exported for digital signing, read back with pdftotext and
// held against the projection of the same folder, with the taxable income
// rounded to ten rupees and to the rupee.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "apps/tds/demo_folder_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/report/formula.h"
#include "testing/read_back.h"

namespace tds::app {
namespace {

// The amount at the end of the first line of `text` that holds `label`, or NaN
// when no line holds it.
double figureAfter(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(label) == std::string::npos) continue;
        const std::size_t end = line.find_last_not_of(' ');
        const std::size_t start = line.find_last_of(' ', end);
        std::string amount = line.substr(start + 1, end - start);
        std::erase(amount, ',');
        return amount.empty() ? NAN : std::stod(amount);
    }
    return NAN;
}

// With NEARESTNOT10-0910 set to YES the projection keeps the taxable income
// to the rupee; with NO it rounds it to ten rupees.
class CertificatesDemoTest : public demotest::DemoFolderTest,
                             public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        DemoFolderTest::SetUp();
        openDemo(12);
        std::string settings = os::readAllText(opened.files.settings);
        settings.replace(settings.find("DigitalSign=NO"), 14, "DigitalSign=YES");
        if (GetParam())
            settings.replace(settings.find("NEARESTNOT10-0910=NO"), 20, "NEARESTNOT10-0910=YES");
        os::writeText(opened.files.settings, settings);
    }
};

TEST_P(CertificatesDemoTest, EachEmployeesCertificatesCarryHisProjectionAndChallans) {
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
            // Form 12BA does not depend on how the taxable income is rounded.
            if (!GetParam()) {
                f.cmd12BA.click();
                EXPECT_EQ(f.lastExport.written.size(), employees.size());
            }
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
        ASSERT_EQ(form12ba.empty(), GetParam()) << emp;
        const std::string text = tds::testing::pdfText(os::joinPath(out, form16));
        // Every figure of Part B is the projection's.
        const double t17 = taxable(emp, "T17"), t18 = taxable(emp, "T18");
        const double t30 = taxable(emp, "T30"), t28 = taxable(emp, "T28");
        const struct {
            const char* label;
            double expected;
        } figures[] = {
            {"(b) Value of perquisites u/s 17(2)", taxable(emp, "T2-3")},
            {"(c) Profits in lieu of salary u/s 17(3)", taxable(emp, "T2-1-29")},
            {"(c) Tax on employment", taxable(emp, "T2-5-3")},
            {"Income chargeable under the head 'Salaries'", taxable(emp, "T2")},
            {"of which: income (or admissible loss) from house property", taxable(emp, "T3")},
            {"Gross total income (6 + 7)", taxable(emp, "T10")},
            {"Aggregate of deductible amount under Chapter VI-A", taxable(emp, "T11")},
            {"Total Income (8 - 10)", taxable(emp, "T12")},
            {"Tax payable (12 - 13 + 14)", t17},
            {"Less: Relief under section 89", t18},
            {"Tax payable (15 - 16)", t17 - t18},
            {"(a) by this employer", t30},
            {"(b) by previous employer(s)", t28},
            {"Total tax deducted", t30 + t28},
            {"Tax payable / (refundable)", t17 - t18 - t30 - t28},
        };
        for (const auto& f : figures)
            EXPECT_EQ(figureAfter(text, f.label), f.expected) << emp << ": " << f.label;
        // The tax on total income less the rebate under section 87A is the
        // projection's tax; the rebate is at most 2000, and only for a total
        // income not above five lakh.
        const double tax = figureAfter(text, "Tax on total income");
        const double rebate = figureAfter(text, "Rebate under section 87A");
        EXPECT_EQ(tax - rebate, taxable(emp, "T13") - taxable(emp, "T14")) << emp;
        EXPECT_GE(rebate, 0) << emp;
        EXPECT_LE(rebate, taxable(emp, "T12") <= 500000 ? 2000 : 0) << emp;
        // Part A: the tax deducted in the payroll, in all.
        EXPECT_NE(text.find("Total (Rs.)"), std::string::npos);
        EXPECT_NE(text.find(report::indianAmount(t30, 2)), std::string::npos) << emp;
        const double paid = deposited.count(emp) ? deposited[emp] : 0;
        EXPECT_NE(text.find(report::indianAmount(paid, 2)), std::string::npos) << emp;
        for (const auto& [other, amount] : deposited) {
            if (other != emp) {
                EXPECT_EQ(text.find(report::indianAmount(amount, 2)), std::string::npos) << emp;
            }
        }
        if (GetParam()) continue;
        const std::string perks = tds::testing::pdfText(os::joinPath(out, form12ba));
        EXPECT_NE(perks.find("FORM NO. 12BA"), std::string::npos);
        EXPECT_NE(perks.find(report::indianAmount(taxable(emp, "T30"), 2)), std::string::npos)
            << emp << " T30";
    }
}

INSTANTIATE_TEST_SUITE_P(TaxableIncome, CertificatesDemoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ToTheRupee" : "ToTenRupees";
                         });

}  // namespace
}  // namespace tds::app
