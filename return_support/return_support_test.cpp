// The quarter dialog and the dates window, driven as a person would on real
// databases: what the dialog hands to the workbook window, and what the dates
// window lists and stores.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/context.h"
#include "platform/os/component_folder.h"
#include "platform/ui/headless_driver.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_support/payment_dates.h"
#include "return_support/tax_still_to_deduct.h"
#include "return_workbook/frm_quarterly_return.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

using testing::insertRow;

class ReturnDialogs : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        testing::useTestDatabases(dbs);
    }
    void TearDown() override {
        setTaxStillToDeductOpener(nullptr);
        resetContext();
        UiFixture::TearDown();
    }

    // What the workbook window received when it was shown.
    struct Handed {
        std::string months, numbers;
        int quarter = 0;
        bool allInAnnexure1 = false, all = false, taxable = false, dontShowInvalid = false;
    };
    Handed runOk(const std::function<void(FrmReturnInfo&)>& choose) {
        Handed handed;
        driver->whenModal<FrmQuarterlyReturn>(
            "FrmQuarterlyReturn",
            [&](FrmQuarterlyReturn& w) {
                handed = {w.vMonthString,       w.vMonthStringForInQuery,
                          w.QuarterNo,          w.BAllEmployeesinAnnexure1,
                          w.BAllEmployees,      w.BTaxableEmployees,
                          w.BDontShowInvalidPAN};
                w.CmdCancel.click();
            },
            1);
        driver->whenModal<FrmReturnInfo>(
            "FrmReturnInfo",
            [&](FrmReturnInfo& d) {
                choose(d);
                d.CmdOk.click();
            },
            1);
        FrmReturnInfo dialog;
        dialog.ShowModal();
        return handed;
    }

    testing::TestDatabases dbs;
};

TEST_F(ReturnDialogs, OkHandsTheQuarterMonthsAndOptionsToTheWorkbook) {
    struct Case {
        int quarter;
        bool marchToFeb;
        int from;  // list position chosen after the quarter, -1 to keep it
        const char* months;
        const char* numbers;
    };
    const Case cases[] = {
        {1, false, -1, "201504,201505,201506", "4,5,6"},
        {4, false, -1, "201601,201602,201603", "1,2,3"},
        {1, true, -1, "201503,201504,201505", "3,4,5"},
        {4, true, -1, "201512,201601,201602", "12,1,2"},
        {2, false, 1, "201505,201506,201507,201508,201509", "5,6,7,8,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.months);
        context().TdsMarchToFebSetting = c.marchToFeb;
        context().ModifyMonthsWhileQrEnabled = true;
        Handed h = runOk([&](FrmReturnInfo& d) {
            d.CmbQuarter.userSelect(c.quarter - 1);
            if (c.from >= 0) d.CmbFrom.userSelect(c.from);
        });
        EXPECT_EQ(h.months, c.months);
        EXPECT_EQ(h.numbers, c.numbers);
        EXPECT_EQ(h.quarter, c.quarter);
        EXPECT_FALSE(h.allInAnnexure1);
        EXPECT_FALSE(h.all);
        EXPECT_TRUE(h.taxable);
        EXPECT_TRUE(h.dontShowInvalid);
    }
    EXPECT_EQ(driver->modalWindows().size(), 10u);
}

// From the dialog to the built workbook: the months chosen decide the rows.
TEST_F(ReturnDialogs, OkBuildsTheWorkbookOfTheChosenMonths) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    os::setComponentFolder(std::string(source ? source : ".") + "/templates");
    context().T30Column = "DT30";
    context().ModifyMonthsWhileQrEnabled = true;
    insertRow(*dbs.company, "Company", {{"Name", "Kestrel Mills"}, {"TAN", "PNEK01234E"}});
    insertRow(*dbs.company, "Employee",
              {{"EmpId", "E1"}, {"FName", "Asha"}, {"PAN", "ABCPR1234K"}});
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"DT30", 100}, {"GrossSalary", 1000}}}});
    insertRow(*dbs.tds, "DepositSalary20162017",
              {{"DepositId", 1}, {"IncomeTax", 100}, {"GrossAmount", 100}});
    insertRow(
        *dbs.tds, "DepositSalaryDetails20162017",
        {{"DepositId", 1}, {"EmpId", "E1"}, {"MonthNo", 5}, {"Paycode", "P"}, {"Amount", 100}});
    std::vector<std::string> seen;
    driver->whenModal<FrmQuarterlyReturn>("FrmQuarterlyReturn", [&](FrmQuarterlyReturn& w) {
        w.fpSpread1.Sheet(2);
        seen.push_back(w.fpSpread1.GetText(3, 9) + "|" + w.fpSpread1.GetText(3, 12));
        w.fpSpread1.Sheet(4);
        seen.push_back(w.fpSpread1.GetText(5, 2));
        w.CmdCancel.click();
    });
    for (int from : {0, 2}) {  // April to June; June alone leaves May out
        driver->whenModal<FrmReturnInfo>(
            "FrmReturnInfo",
            [&](FrmReturnInfo& d) {
                d.CmbQuarter.userSelect(0);
                d.CmbFrom.userSelect(from);
                d.CmdOk.click();
            },
            1);
        FrmReturnInfo dialog;
        dialog.ShowModal();
        EXPECT_FALSE(dialog.Loaded());
    }
    os::setComponentFolder("");
    EXPECT_EQ(seen, (std::vector<std::string>{"Quarter 1 (April-June)|PNEK01234E", "Asha",
                                              "Quarter 1 (April-June)|PNEK01234E", ""}));
}

// The fourth quarter of three employees with deposited tax each month, one
// of them with tax of February not all deposited, and two paid without tax
// (one with a valid PAN). Its return's rows are counted before the build; a
// sheet that needs more rows than the handed-over workbook holds (lowered
// here, 65536 in an Excel 97-2003 sheet) is refused in words with nothing
// built, and a quarter that fits is built with the rows counted.
TEST_F(ReturnDialogs, OkRefusesAQuarterTooLargeForTheWorkbookBeforeTheBuild) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    os::setComponentFolder(std::string(source ? source : ".") + "/templates");
    context().T30Column = "DT30";
    context().ModifyMonthsWhileQrEnabled = true;
    insertRow(*dbs.company, "Company", {{"Name", "Kestrel Mills"}, {"TAN", "PNEK01234E"}});
    for (const auto& [id, pan] :
         std::vector<std::pair<const char*, const char*>>{{"E1", "ABCPR1234K"},
                                                          {"E2", "ABCPS1234K"},
                                                          {"E3", "ABCPT1234K"},
                                                          {"E4", "ABCPU1234K"},
                                                          {"E5", "PANNOTAVBL"}})
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(*db, "Employee", {{"EmpId", id}, {"FName", id}, {"PAN", pan}});
    for (int month : {1, 2, 3}) {
        std::vector<testing::PayLine> lines;
        for (const char* id : {"E1", "E2", "E3"})
            lines.push_back({id,
                             {{"DT30", id == std::string("E1") && month == 2 ? 150 : 100},
                              {"GrossSalary", 1000}}});
        for (const char* id : {"E4", "E5"})
            lines.push_back({id, {{"DT30", 0}, {"GrossSalary", 900}}});
        testing::addPayrollMonth(dbs, "20160" + std::to_string(month), lines);
        insertRow(*dbs.tds, "DepositSalary20162017",
                  {{"DepositId", month}, {"IncomeTax", 300}, {"GrossAmount", 300}});
        for (const char* id : {"E1", "E2", "E3"})
            insertRow(*dbs.tds, "DepositSalaryDetails20162017",
                      {{"DepositId", month},
                       {"EmpId", id},
                       {"MonthNo", month},
                       {"Paycode", "P"},
                       {"Amount", 100}});
    }
    insertRow(*dbs.temp, "ProjectionMaster", {{"EmpId", "E1"}, {"TblName", "T2-1-1"}});

    struct Case {
        long limit;
        int from;  // list position of the From month: 9 January, 11 March
        bool allInAnnexure1;
        const char* refusal;  // "" when the quarter fits
    };
    // Deductee rows: 9 deposited, 1 not deposited (E1's February), 3 paid
    // without tax (E4, not E5 without a PAN), under the heading row. Salary
    // rows: 4 heading rows and one for each of those employees.
    const Case cases[] = {
        {13, 9, true, "needs at least 14 rows on its deductee sheet"},
        {6, 11, false, "needs at least 7 rows on its salary sheet"},
        {14, 9, true, ""},
        {7, 11, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::size_t promptsBefore = prompts().size();
        bool built = false;
        if (!*c.refusal) {
            driver->whenModal<FrmQuarterlyReturn>(
                "FrmQuarterlyReturn",
                [&](FrmQuarterlyReturn& w) {
                    built = true;
                    EXPECT_TRUE(w.BuildCompleted());
                    const ReturnBuilder::SheetRows counted = w.builder().rowsAtLeast();
                    w.fpSpread1.Sheet(4);
                    EXPECT_EQ(w.fpSpread1.MaxRows(), counted.deductees);
                    EXPECT_LE(counted.deductees, c.limit);
                    EXPECT_EQ(w.builder().SalaryLastRow, counted.salaries);
                    w.CmdCancel.click();
                },
                1);
        }
        driver->whenModal<FrmReturnInfo>(
            "FrmReturnInfo",
            [&](FrmReturnInfo& d) {
                d.sheetRowLimit = c.limit;
                d.CmbQuarter.userSelect(3);
                d.CmbFrom.userSelect(c.from);
                if (c.allInAnnexure1) d.chkALLEmployeesAnnexure1.click();
                d.CmdOk.click();
                if (*c.refusal) {
                    EXPECT_TRUE(d.Loaded());  // the clerk is back at the dialog
                    d.CmdCancel.click();
                }
            },
            1);
        FrmReturnInfo dialog;
        dialog.ShowModal();
        EXPECT_EQ(built, !*c.refusal);
        if (*c.refusal) {
            ASSERT_EQ(prompts().size(), promptsBefore + 1);
            const std::string said = prompts().back();
            EXPECT_EQ(
                said.rfind("The return of Quarter 4 (January-March) " + std::string(c.refusal), 0),
                0u)
                << said;
            EXPECT_NE(said.find("Excel 97-2003 workbook"), std::string::npos) << said;
            EXPECT_NE(said.find("holds at most " + std::to_string(c.limit) + " rows"),
                      std::string::npos)
                << said;
            EXPECT_EQ(driver->msgBoxes().back().style, ui::vbCritical);
            // Nothing was built: the build empties the projection tables first.
            EXPECT_FALSE(dbs.temp->OpenRecordset("SELECT * FROM ProjectionMaster").Eof());
        } else {
            EXPECT_EQ(prompts().size(), promptsBefore);
        }
    }
    os::setComponentFolder("");
}

TEST_F(ReturnDialogs, OkRefusesNoQuarterAndAFromMonthAfterTheTo) {
    context().ModifyMonthsWhileQrEnabled = true;
    driver->whenModal<FrmReturnInfo>("FrmReturnInfo", [](FrmReturnInfo& d) {
        d.CmdOk.click();
        EXPECT_EQ(d.CmbQuarter.ListIndex(), -1);
        d.CmbQuarter.userSelect(0);
        d.CmbFrom.userSelect(11);  // March, after June
        d.CmdOk.click();
        EXPECT_TRUE(d.Loaded());
        d.CmdCancel.click();
    });
    FrmReturnInfo dialog;
    dialog.ShowModal();
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[0], "Please select a quarter.");
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbCritical);
    EXPECT_EQ(driver->msgBoxes()[0].title, kApplicationTitle);
    EXPECT_NE(prompts()[1].find("From month"), std::string::npos);
    EXPECT_EQ(driver->modalWindows(), std::vector<std::string>{"FrmReturnInfo"});
    EXPECT_TRUE(context().ProjectionCancelled);  // Cancel stops a running projection
}

TEST_F(ReturnDialogs, FourthQuarterOpensTheListOfTaxStillToDeductFirst) {
    std::vector<std::string> opened;
    setTaxStillToDeductOpener([&](const std::string& report) { opened.push_back(report); });
    runOk([](FrmReturnInfo& d) { d.CmbQuarter.userSelect(3); });
    EXPECT_TRUE(opened.empty());  // nobody with a balance

    // The build's projection empties the result tables; the balance row is
    // put back by a workbook window that stands in for that projection.
    driver->whenModal<FrmQuarterlyReturn>(
        "FrmQuarterlyReturn",
        [&](FrmQuarterlyReturn& w) {
            EXPECT_EQ(opened, std::vector<std::string>{"rptPROJECTION1"});
            w.CmdCancel.click();
        },
        1);
    insertRow(*dbs.temp, "NewProjection1",
              {{"Empid", "E1"}, {"Heading", "Balance Tax Deductible"}, {"Total", 1200}});
    driver->whenModal<FrmReturnInfo>(
        "FrmReturnInfo",
        [](FrmReturnInfo& d) {
            d.CmbQuarter.userSelect(3);
            d.CmdOk.click();
        },
        1);
    FrmReturnInfo dialog;
    dialog.ShowModal();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ReturnDialogs, QuarterChoiceShowsTheOptionsOfTheQuarter) {
    driver->whenModal<FrmReturnInfo>("FrmReturnInfo", [](FrmReturnInfo& d) {
        EXPECT_FALSE(d.FrameFourthQtr.Visible());
        EXPECT_FALSE(d.CmbFrom.Visible());
        d.CmbQuarter.userSelect(2);
        EXPECT_TRUE(d.FrameFourthQtr.Visible());
        EXPECT_FALSE(d.ChkAllEmployees.Visible());
        d.CmbQuarter.userSelect(3);
        EXPECT_TRUE(d.ChkAllEmployees.Visible());
        EXPECT_TRUE(d.chkTDSDeducted.Visible());
        d.ChkAllEmployees.click();
        d.CmbQuarter.userSelect(0);
        EXPECT_FALSE(d.ChkAllEmployees.Visible());
        EXPECT_EQ(d.ChkAllEmployees.Value(), ui::vbChecked);  // the tick is kept
        d.chkHigherRateFlag.click();
        d.chkHigherRateFlag.click();
        d.CmdCancel.click();
    });
    FrmReturnInfo dialog;
    dialog.ShowModal();
    ASSERT_EQ(prompts().size(), 1u);  // ticking warns, unticking does not
    EXPECT_EQ(prompts()[0].rfind("If Return filed with Higher Rate Flag", 0), 0u);
}

TEST_F(ReturnDialogs, DatesButtonPassesTheQuarterMonths) {
    context().TdsReturnDatesEnabled = true;
    std::vector<std::pair<long, long>> passed;
    driver->whenModal<FrmTaxPaymentDates>("FrmTaxPaymentDates", [&](FrmTaxPaymentDates& f) {
        passed.emplace_back(f.vFromMonth, f.vToMonth);
        f.CmdCancel.click();
    });
    for (bool marchToFeb : {false, true}) {
        context().TdsMarchToFebSetting = marchToFeb;
        driver->whenModal<FrmReturnInfo>(
            "FrmReturnInfo",
            [](FrmReturnInfo& d) {
                d.CmdDateOfTaxDeductions.click();
                d.CmbQuarter.userSelect(3);
                d.CmdDateOfTaxDeductions.click();
                d.CmdCancel.click();
            },
            1);
        FrmReturnInfo dialog;
        dialog.ShowModal();
    }
    EXPECT_EQ(passed, (std::vector<std::pair<long, long>>{{1, 3}, {12, 2}}));
    EXPECT_EQ(prompts(),
              (std::vector<std::string>{"Please Choose the quarter", "Please Choose the quarter"}));
}

// The months the dates window offers for a From and To month.
TEST_F(ReturnDialogs, DatesWindowListsTheQuarterMonths) {
    struct Case {
        long from, to;
        bool marchToFeb;
        const char* items;
    };
    const Case cases[] = {
        {4, 6, false, "April 201504,May 201505,June 201506"},
        {7, 9, false, "July 201507,August 201508,September 201509"},
        {10, 12, false, "October 201510,November 201511,December 201512"},
        {1, 3, false, "January 201601,February 201602,March 201603"},
        {3, 5, true, "March 201503,April 201504,May 201505"},
        {9, 11, true, "September 201509,October 201510,November 201511"},
        {12, 2, true, "December 201512,January 201601,February 201602"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        context().TdsMarchToFebSetting = c.marchToFeb;
        FrmTaxPaymentDates f;
        f.vFromMonth = c.from;
        f.vToMonth = c.to;
        f.Load();
        std::string items;
        for (int i = 0; i < f.CmbMonth.ListCount(); ++i)
            items +=
                (i ? "," : "") + f.CmbMonth.List(i) + " " + std::to_string(f.CmbMonth.ItemData(i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(f.CmbMonth.ListIndex(), -1);
        f.Unload();
    }
}

TEST_F(ReturnDialogs, DatesWindowSavesOneRowPerEmployeeAndMonth) {
    testing::EmployeeRow e1;
    e1.empId = "E1";
    e1.firstName = "Asha";
    e1.lastName = "Rao";
    testing::addEmployee(dbs, e1);
    testing::EmployeeRow e2 = e1;
    e2.empId = "E2";
    testing::addEmployee(dbs, e2);
    testing::addPayrollMonth(dbs, "201504", {{"E1", {}}, {"E2", {}}});
    insertRow(*dbs.tds, "tbl_dates",
              {{"EmpId", "E2"}, {"Monthval", 201504}, {"DateOfPayment", "01/05/2015"}});

    driver->whenModal<FrmTaxPaymentDates>("FrmTaxPaymentDates", [&](FrmTaxPaymentDates& f) {
        f.CmbMonth.userSelect(1);  // May: no payroll
        EXPECT_EQ(prompts().back(), "Month not found.");
        EXPECT_FALSE(f.CmdSave.Enabled());
        f.CmbMonth.userSelect(0);
        ASSERT_EQ(f.fpSpread1.MaxRows(), 2);
        EXPECT_EQ(f.fpSpread1.GetText(2, 1), "Asha  Rao");  // no middle name: two blanks
        EXPECT_EQ(f.fpSpread1.GetText(3, 2), "01/05/2015");
        EXPECT_TRUE(f.fpSpread1.lockedForInput(1, 1));

        // A date typed in the first row reaches every row below with Enter.
        ASSERT_TRUE(f.fpSpread1.enterCell(3, 1, "07/05/2015"));
        f.fpSpread1.SetActiveCell(3, 1);
        f.fpSpread1.pressKey(ui::vbKeyReturn);
        EXPECT_EQ(f.fpSpread1.GetText(3, 2), "07/05/2015");
        EXPECT_TRUE(f.changed());
        f.CmdSave.click();
        EXPECT_EQ(prompts().back(), "Successfully Saved for the month of April 2015.");
        f.CmdSave.click();
        EXPECT_EQ(testing::rowsText(*dbs.tds,
                                    "Select EmpId, Monthval, DateOfPayment, "
                                    "DateOfTaxDeduction from tbl_dates order by EmpId"),
                  "E1|201504|07/05/2015|;E2|201504|07/05/2015|");

        // Cancel with changes asks; No closes without saving.
        f.fpSpread1.enterCell(4, 1, "08/05/2015");
        driver->answerMsgBox(ui::vbNo, "Do you wish to save first?");
        f.CmdCancel.click();
    });
    FrmTaxPaymentDates dates;
    dates.vFromMonth = 4;
    dates.vToMonth = 6;
    dates.ShowModal();
    EXPECT_FALSE(dates.Loaded());
    EXPECT_EQ(loadPaymentDates("E1", 201504).dateOfTaxDeduction, "");
}

// A date of tax deduction outside the financial year, or a date of payment
// before it, is refused by its cell, told as a paste's refusal is, and the
// cell keeps what it held. One that reached the window otherwise (stored so
// before) is refused by Save: nothing is stored and the date stays on
// screen. A date of payment after the year's end (a March salary paid in
// April) is stored.
TEST_F(ReturnDialogs, DatesWindowRefusesDatesOutsideTheFinancialYear) {
    testing::EmployeeRow e1;
    e1.empId = "E1";
    testing::addEmployee(dbs, e1);
    testing::addPayrollMonth(dbs, "201504", {{"E1", {}}});
    testing::addPayrollMonth(dbs, "201505", {{"E1", {}}});
    insertRow(*dbs.tds, "tbl_dates",
              {{"EmpId", "E1"}, {"Monthval", 201505}, {"DateOfPayment", "31/03/2015"}});
    const std::string before = " is before the financial year, which begins on 01/04/2015.";
    const std::string stored = "Select DateOfPayment, DateOfTaxDeduction from tbl_dates";
    const std::string storedBefore = "31/03/2015|Null";
    driver->whenModal<FrmTaxPaymentDates>("FrmTaxPaymentDates", [&](FrmTaxPaymentDates& f) {
        f.CmbMonth.userSelect(0);
        const std::string kept = "1 cell keeps its value: it does not take what was typed.\n";
        const struct {
            int col;
            const char* typed;
            std::string message;
        } refused[] = {
            {3, "31/03/2015", kept + "\"31/03/2015\" is not a date on or after 01/04/2015."},
            {4, "01/04/2014", kept + "\"01/04/2014\" is not a date from 01/04/2015 to 31/03/2016."},
            {4, "01/04/2016", kept + "\"01/04/2016\" is not a date from 01/04/2015 to 31/03/2016."},
        };
        ASSERT_TRUE(f.fpSpread1.enterCell(3, 1, "15/05/2015"));
        ASSERT_TRUE(f.fpSpread1.enterCell(4, 1, "15/05/2015"));
        for (const auto& r : refused) {
            EXPECT_FALSE(f.fpSpread1.enterCell(r.col, 1, r.typed));
            EXPECT_EQ(prompts().back(), r.message);
            EXPECT_EQ(f.fpSpread1.GetText(r.col, 1), "15/05/2015");
        }
        // The month whose stored date of payment is before the year: Save
        // refuses it, also on the way to another month, and the date stays
        // on screen under its month.
        driver->answerMsgBox(ui::vbNo, "Do you wish to save first?");
        f.CmbMonth.userSelect(1);
        EXPECT_EQ(f.fpSpread1.GetText(3, 1), "31/03/2015");
        f.CmdSave.click();
        EXPECT_EQ(prompts().back(),
                  "The dates were not saved: The date of payment 31/03/2015 of "
                  "employee E1" +
                      before);
        EXPECT_EQ(testing::rowsText(*dbs.tds, stored), storedBefore);
        ASSERT_TRUE(f.fpSpread1.enterCell(4, 1, "15/05/2015"));
        driver->answerMsgBox(ui::vbYes, "Do you wish to save first?");
        f.CmbMonth.userSelect(0);
        EXPECT_EQ(f.loadedMonth(), "201505");
        EXPECT_EQ(f.CmbMonth.ListIndex(), 1);
        EXPECT_EQ(f.fpSpread1.GetText(3, 1), "31/03/2015");
        EXPECT_EQ(testing::rowsText(*dbs.tds, stored), storedBefore);
        ASSERT_TRUE(f.fpSpread1.enterCell(3, 1, ""));
        ASSERT_TRUE(f.fpSpread1.enterCell(4, 1, ""));
        f.CmdSave.click();
        EXPECT_EQ(prompts().back(), "Successfully Saved for the month of May 2015.");
        // The year's first day is in it for both dates, its last day for the
        // deduction; a payment may come after the year's end.
        f.CmbMonth.userSelect(0);
        ASSERT_TRUE(f.fpSpread1.enterCell(3, 1, "01/04/2015"));
        ASSERT_TRUE(f.fpSpread1.enterCell(4, 1, "31/03/2016"));
        f.CmdSave.click();
        EXPECT_EQ(prompts().back(), "Successfully Saved for the month of April 2015.");
        ASSERT_TRUE(f.fpSpread1.enterCell(3, 1, "05/04/2016"));
        f.CmdSave.click();
        EXPECT_EQ(prompts().back(), "Successfully Saved for the month of April 2015.");
        f.CmdCancel.click();
    });
    FrmTaxPaymentDates dates;
    dates.vFromMonth = 4;
    dates.vToMonth = 6;
    dates.ShowModal();
    EXPECT_EQ(testing::rowsText(*dbs.tds, stored + " where Monthval = 201504"),
              "05/04/2016|31/03/2016");
    // A pasted text that is no date is refused too.
    try {
        savePaymentDates(201504, {{"E1", "31/3/2016x", ""}});
        ADD_FAILURE() << "saved";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.description(),
                  "The date of payment \"31/3/2016x\" of employee E1 is not a date.");
    }
    EXPECT_EQ(testing::rowsText(*dbs.tds, stored + " where Monthval = 201504"),
              "05/04/2016|31/03/2016");
}

}  // namespace
}  // namespace tds
