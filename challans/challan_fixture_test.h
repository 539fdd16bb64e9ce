#pragma once
// The databases of a small employer for the challan tests: the company row,
// three employees, two banks and a year of payroll (April 2015 to March
// 2016) with the tax deducted each month, on the context the windows read,
// with a scripted person in front of the screen.
#include <string>
#include <vector>

#include "challans/challan_records.h"
#include "challans/frm_employer_banks.h"
#include "core/component.h"
#include "core/context.h"
#include "platform/db/database.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/ui_fixture.h"

namespace tds::challantest {

using tds::testing::insertRow;
using tds::testing::rowsText;

class ChallanTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        initComponent();
        Context& c = tds::testing::useTestDatabases(dbs);
        c.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        c.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        c.ApplicationTitle = kApplicationTitle;
        c.DeductorType = "K";
        insertRow(*dbs.company, "Company",
                  {{"Name", "Demo Engineering Works"},
                   {"Flat", "Plot 4"},
                   {"Premise", "Udyog Bhavan"},
                   {"Road", "Karve Road"},
                   {"Area", "Kothrud"},
                   {"Town", "Pune"},
                   {"State", "MAHARASHTRA"},
                   {"PinCode", "411038"},
                   {"PAN", "AAACD1234F"},
                   {"TAN", "PNED01234F"}});
        for (const char* id : {"E1", "E2", "E3"})
            tds::testing::addEmployee(dbs, {.empId = id, .firstName = std::string("asha ") + id});
        addBank("01", "Main Branch", "0510001");
        addBank("02", "Camp Branch", "0510002");
    }
    void TearDown() override {
        UiFixture::TearDown();
        resetContext();
    }

    void addBank(const std::string& id, const std::string& name, const std::string& bsr) {
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(*db, "CompanyBank",
                      {{"CBankId", id}, {"CBankDescription", name}, {"BSRCode", bsr}});
    }

    // Twelve payroll months, each employee with `tds` deducted on the salary.
    void addPayrollYear(double tds = 1000) {
        for (int i = 0; i < 12; ++i) {
            const int month = (i + 3) % 12 + 1;
            const int year = month >= 4 ? 2015 : 2016;
            const std::string yyyymm = std::to_string(year * 100 + month);
            std::vector<tds::testing::PayLine> lines;
            for (const char* id : {"E1", "E2", "E3"}) lines.push_back({id, {{"DT30", tds}}});
            tds::testing::addPayrollMonth(dbs, yyyymm, lines);
        }
    }

    std::string challans() {
        return rowsText(*dbs.tds, "Select DepositId, IncomeTax, GrossAmount from " +
                                      depositTable(dbs.assessmentYear) + " order by DepositId");
    }
    std::string details() {
        return rowsText(*dbs.tds,
                        "Select DepositId, EmpId, MonthNo, Paycode, Amount, IT, "
                        "Surcharge, Ecess from " +
                            depositDetailsTable(dbs.assessmentYear) +
                            " order by DepositId, EmpId, MonthNo, Paycode");
    }

    // The banks window, opened next, adds the branch `code` of the employer's
    // bank and closes.
    void addBankInTheBanksWindow(const std::string& code, const std::string& description) {
        driver->whenModal<FrmChequePrintingBrowse>(
            "FrmChequePrintingBrowse",
            [](FrmChequePrintingBrowse& b) {
                b.CmdNew.click();
                b.CmdClose.click();
            },
            1);
        driver->whenModal<FrmChequePrintingBank>(
            "FrmChequePrintingBank",
            [code, description](FrmChequePrintingBank& e) {
                e.TBGCode.enterText(code);
                e.TBGDescription.enterText(description);
                e.CmdOk.click();
            },
            1);
    }

    tds::testing::TestDatabases dbs;
};

}  // namespace tds::challantest
