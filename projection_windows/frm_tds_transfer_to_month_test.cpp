/*
 * Drives the transfer window through its controls on fixture databases and compares the pay tables
 * before and after. Each window test scripts its clicks through open, queues the answer to the
 * confirmation where one is asked, and then checks the message boxes and a text dump of the
 * tables. The formula parser is tested on its own, without a window.
 */
#include "projection_windows/frm_tds_transfer_to_month.h"

#include <gtest/gtest.h>

#include "projection_windows/windows_fixture_test.h"

namespace tds::windows_test {
namespace {

// Case and inner blanks do not matter, and of two markers the last one counts, so 12 followed by 5
// gives 5. Numbers from 0 to 999 are accepted after a marker, and 1000 is refused with -1. An
// unclosed marker, or one with anything but a number in it, is refused too.
TEST(SettingNumberOfFormula, MarkersBareNumbersAndWhatIsRefused) {
    const std::pair<const char*, int> cases[] = {
        {"FINAL=[GETANYOTHERSETTING12]", 12},
        {"final = [ getanyothersetting 12 ]", 12},
        {"7", 7},
        {"FINAL=[GETANYOTHERSETTING12]+[GETANYOTHERSETTING5]", 5},
        {"ROUND([GETANYOTHERSETTING3]*1,0)", 3},
        {"FINAL=[GETANYOTHERSETTING999]", 999},
        {"FINAL=[GETANYOTHERSETTING0]", 0},
        {"FINAL=[GETANYOTHERSETTING1000]", -1},
        {"FINAL=500", -1},
        {"", -1},
        {"-1", -1},
        {"1.5", -1},
        {"X+[GETANYOTHERSETTING12", -1},
        {"X+[GETANYOTHERSETTING1;DROP TABLE Employee]", -1},
        {"X+[GETANYOTHERSETTINGabc]", -1},
    };
    // Streaming the formula into the failure text shows which case broke.
    for (const auto& [formula, n] : cases) EXPECT_EQ(settingNumberOfFormula(formula), n) << formula;
}

class TransferTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // E2 has two rows in each month, to show which of them takes the amount, and E3 carries
        // pay code A instead of the P seen on the others. Month 201604 falls outside the year
        // under test and must stay out of the list.
        for (const char* month : {"201504", "201505", "201603", "201604"})
            payrollMonth(month,
                         {{"E1", {{"DT30", 500}, {"TotalDeductions", 2500}, {"NetPay", 17500}}},
                          {"E2", {{"DT30", 0}}},
                          {"E2", {{"DT30", 0}}},
                          {"E3", {{"DT30", 100}}, "A"}});
        dbs.company->Execute("UPDATE PayrollData SET Locked = True WHERE Monthval = 201505");
        // Month 201503 lies before the year, so the list must leave it out although PayrollData
        // knows it.
        insertRow(*dbs.company, "PayrollData", {{"Monthval", 201503}, {"Locked", false}});
        // This formula points the setting transfer at column S12, the one that settings() reads
        // back.
        insertRow(*dbs.company, "CalculationTabledetails",
                  {{"CalculationTableId", 1},
                   {"EarningHead", "T30"},
                   {"EarningFormula", "FINAL=[GETANYOTHERSETTING12]"}});
    }
    // Opens the window over `summary` and runs `script` in it.
    void open(std::vector<SummaryTransferRow> summary,
              const std::function<void(FrmTDSTransferToMonth&)>& script) {
        // The script has to be registered before ShowModal, which does not return until the window
        // closes.
        driver->whenModal<FrmTDSTransferToMonth>(
            "FrmTDSTransferToMonth",
            [&](FrmTDSTransferToMonth& f) {
                script(f);
                // A script that leaves the window open would keep ShowModal from returning, so
                // Cancel closes it. After a successful transfer the window is already unloaded and
                // must not be clicked again.
                if (f.Loaded()) f.CmdCancel.click();
            },
            1);
        FrmTDSTransferToMonth window;
        window.summaryRows = [summary] { return summary; };
        window.ShowModal();
    }
    // Gives the month as one string, with fields split by bars and rows by semicolons. Sorting by
    // rowid last keeps E2's two rows in the order they were inserted.
    std::string payDetails(const std::string& month = "201504") {
        return rows(*dbs.temp,
                    "SELECT EmpId, PayCode, DT30, TotalDeductions, NetPay FROM PayDetails" + month +
                        " ORDER BY EmpId, PayCode, rowid");
    }
    std::string settings(const std::string& month = "201504") {
        return rows(*dbs.temp, "SELECT EmpId, S12 FROM PayMaster" + month + " ORDER BY EmpId");
    }
    // E9 has no pay row in the fixture, so a transfer must pass over it without adding one.
    const std::vector<SummaryTransferRow> summary = {
        {"E1", "800"}, {"E2", "1200"}, {"E3", "50"}, {"E9", "70"}};
};

TEST_F(TransferTest, MonthsOfTheYearLatestFirstAndNothingChosen) {
    open(summary, [](FrmTDSTransferToMonth& f) {
        EXPECT_EQ(f.Caption(), "Transfer TDS to Month");
        ASSERT_EQ(f.CmbMonth.ListCount(), 3);
        EXPECT_EQ(f.CmbMonth.List(0), "201603");
        EXPECT_EQ(f.CmbMonth.List(2), "201504");
        EXPECT_EQ(f.CmbMonth.ListIndex(), -1);
        // With nothing chosen the click must stop before the question, so the single prompt
        // checked below is the request for a month.
        f.CmdTransferToTDSColumn.click();
        EXPECT_TRUE(f.CmbMonth.hasFocus());
    });
    EXPECT_EQ(prompts(), std::vector<std::string>{"Please choose a month."});
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbInformation);
    EXPECT_EQ(driver->msgBoxes()[0].title, kApplicationTitle);
}

// E1 goes from 500 to 800, a difference of 300, so deductions rise from 2500 to 2800 and net pay
// falls from 17500 to 17200. E2's first row starts with no totals, which count as 0, and ends at
// 1200 and -1200. Its second row and E3's row with pay code A stay as they were. In the second
// pass the difference is 0, so the same figures must come out.
TEST_F(TransferTest, ColumnTransferCorrectsDeductionsAndNetPayAndRepeatsToTheSame) {
    const std::string expected =
        "E1|P|800|2800|17200;E2|P|1200|1200|-1200;E2|P|0|Null|Null;E3|A|100|Null|Null";
    for (int pass = 0; pass < 2; ++pass) {
        driver->answerMsgBox(ui::vbYes, "TDS Column");
        open(summary, [](FrmTDSTransferToMonth& f) {
            f.CmbMonth.userSelect("201504");
            f.CmdTransferToTDSColumn.click();
            EXPECT_FALSE(f.Loaded());
        });
        EXPECT_EQ(payDetails(), expected) << "pass " << pass;
    }
    EXPECT_EQ(driver->msgBoxes().back().prompt, "TDS Transfer to TDS Column Successful.");
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "Do you wish to transfer Calculated Monthly TDS to TDS Column for the selected "
              "month?");
}

// E3 gets its 50 here, although the column transfer leaves its pay details alone. Month 201504 is
// read as well, to show that only the chosen month is written.
TEST_F(TransferTest, SettingTransferWritesTheNamedSettingColumn) {
    driver->answerMsgBox(ui::vbYes, "TDS Setting");
    open(summary, [](FrmTDSTransferToMonth& f) {
        f.CmbMonth.userSelect("201603");
        f.CmdTransferToTDSSetting.click();
    });
    EXPECT_EQ(settings("201603"), "E1|800;E2|1200;E3|50");
    EXPECT_EQ(settings("201504"), "E1|Null;E2|Null;E3|Null");
    EXPECT_EQ(driver->msgBoxes().back().prompt, "TDS Transfer to TDS Setting Successful.");
}

TEST_F(TransferTest, RefusalsWriteNothingAndKeepTheWindowOpen) {
    struct Case {
        const char* name;
        const char* month;
        bool toSetting;
        std::string formula;  // "" keeps the fixture's
        int answer;
        std::string message;
    };
    // The cases share one set of databases, so a formula written by one case remains for the next.
    // Those relying on the fixture's formula therefore come first, and the one that deletes the
    // row comes last, since a later UPDATE would find nothing to change.
    const Case cases[] = {
        {"answered No", "201504", false, "", ui::vbNo, ""},
        {"locked month, column", "201505", false, "", ui::vbYes, "This month is locked."},
        {"locked month, setting", "201505", true, "", ui::vbYes, "This month is locked."},
        {"no marker", "201504", true, "FINAL=500", ui::vbYes, "TDS Setting not applicable."},
        {"four digits", "201504", true, "FINAL=[GETANYOTHERSETTING1000]", ui::vbYes,
         "TDS Setting not applicable."},
        {"no such column", "201504", true, "FINAL=[GETANYOTHERSETTING99]", ui::vbYes,
         "The TDS setting column S99 does not exist in PayMaster201504."},
        {"no T30 row", "201504", true, "-", ui::vbYes, "TDS Setting does not exists."},
    };
    const std::string before =
        payDetails() + settings() + payDetails("201505") + settings("201505");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dash stands for removing the formula row altogether, unlike an empty string, which
        // leaves it alone.
        if (c.formula == "-")
            dbs.company->Execute("DELETE * FROM CalculationTabledetails");
        else if (!c.formula.empty())
            dbs.company->Execute("UPDATE CalculationTabledetails SET EarningFormula = ?",
                                 vb::Variant(c.formula));
        driver->answerMsgBox(static_cast<ui::MsgBoxResult>(c.answer));
        open(summary, [&](FrmTDSTransferToMonth& f) {
            f.CmbMonth.userSelect(c.month);
            (c.toSetting ? f.CmdTransferToTDSSetting : f.CmdTransferToTDSColumn).click();
            EXPECT_TRUE(f.Loaded());
        });
        // After the answer No the last box is the question itself, so there is no refusal text to
        // compare.
        if (!c.message.empty()) {
            EXPECT_EQ(driver->msgBoxes().back().prompt, c.message);
            EXPECT_EQ(driver->msgBoxes().back().style, ui::vbCritical);
        }
        // The dump covers both pay tables of both months, so a write to the wrong table or month
        // would show as well.
        EXPECT_EQ(payDetails() + settings() + payDetails("201505") + settings("201505"), before);
    }
}

TEST_F(TransferTest, AFailureHalfwayLeavesTheMonthAsItWas) {
    const std::string before = payDetails();
    // In SQLite, RAISE(ABORT) undoes only the statement that failed. If E1 was already written
    // when E2 is refused, its change disappears only when the whole transfer is rolled back.
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE UPDATE ON PayDetails201504 WHEN NEW.EmpId = 'E2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    driver->answerMsgBox(ui::vbYes, "TDS Column");
    open(summary, [](FrmTDSTransferToMonth& f) {
        f.CmbMonth.userSelect("201504");
        f.CmdTransferToTDSColumn.click();
        EXPECT_TRUE(f.Loaded());
    });
    EXPECT_EQ(payDetails(), before);
    // The failure is shown, and no success is claimed.
    EXPECT_NE(driver->msgBoxes().back().prompt.find("refused"), std::string::npos);
}

}  // namespace
}  // namespace tds::windows_test
