// The employer banks: browsing, adding with a unique id, editing without
// changing the id, deleting unless a challan names the bank.
#include "challans/frm_employer_banks.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"

namespace tds::challantest {
namespace {

// Runs the modal windows from inside a test. ShowModal does not return until the window closes, so
// each helper first queues a script with the driver; entry is called inside a browse script
// because the bank window opens on top of the browse window.
class EmployerBanksTest : public ChallanTest {
  protected:
    // Joins the table into one string, columns with | and rows with ;. A database null reads as
    // Null and an empty string as nothing between the bars, so the expected texts tell the two
    // apart.
    std::string banks() {
        return rowsText(*dbs.company,
                        "Select CBankId, CBankDescription, AccountNo, BSRCode, CBankAddress, "
                        "ConcernedPerson from CompanyBank order by CBankId");
    }
    // Opens the browse window, runs `script` on it and closes it.
    void browse(const std::function<void(FrmChequePrintingBrowse&)>& script) {
        driver->whenModal<FrmChequePrintingBrowse>(
            "FrmChequePrintingBrowse",
            [&](FrmChequePrintingBrowse& b) {
                script(b);
                // A script may have closed the window itself; otherwise Close ends ShowModal
                // below, which would block the test.
                if (b.Loaded()) b.CmdClose.click();
            },
            1);
        FrmChequePrintingBrowse window;
        window.ShowModal();
        EXPECT_TRUE(window.Cancelled);
    }
    void entry(const std::function<void(FrmChequePrintingBank&)>& script) {
        // The script is captured by value: entry returns before the bank window opens, and a
        // reference to the caller's temporary function would dangle by then. browse can capture by
        // reference because it stays in ShowModal while its script runs.
        driver->whenModal<FrmChequePrintingBank>(
            "FrmChequePrintingBank",
            [script](FrmChequePrintingBank& e) {
                script(e);
                if (e.Loaded()) e.CmdCancel.click();
            },
            1);
    }
};

TEST_F(EmployerBanksTest, TheListShowsEveryBankByIdAndName) {
    browse([&](FrmChequePrintingBrowse& b) {
        EXPECT_EQ(b.Caption(), "Browsing Employer Banks :");
        ASSERT_EQ(b.EmpList1.rowCount(), 2);
        EXPECT_EQ(b.EmpList1.columns()[0].caption, "Id");
        EXPECT_EQ(b.EmpList1.columns()[1].caption, "Name");
        EXPECT_EQ(b.EmpList1.cellText(1, 1), "Camp Branch");
        EXPECT_EQ(b.EmpList1.currentRow(), 0);
    });
}

TEST_F(EmployerBanksTest, NewAddsTheBankAndItBecomesCurrent) {
    browse([&](FrmChequePrintingBrowse& b) {
        // Queued ahead of the click on New, which opens the bank window and runs this script
        // before it returns.
        entry([](FrmChequePrintingBank& e) {
            EXPECT_EQ(e.Caption(), "Employer Bank : Add/Edit");
            e.TBGCode.enterText("03");
            e.TBGDescription.enterText("Fort Branch");
            e.TxtBSRCode.enterText("0510003");
            e.CmdOk.click();
            EXPECT_FALSE(e.Loaded());
        });
        b.CmdNew.click();
        EXPECT_EQ(b.EmpList1.rowCount(), 3);
        EXPECT_EQ(b.EmpList1.cellText(b.EmpList1.currentRow(), 0), "03");
    });
    // Boxes left untouched are stored as empty strings in the new row, while the two older rows
    // keep their nulls.
    EXPECT_EQ(banks(),
              "01|Main Branch|Null|0510001|Null|Null;02|Camp Branch|Null|0510002|Null|"
              "Null;03|Fort Branch||0510003||");
}

TEST_F(EmployerBanksTest, AnIdAlreadyStoredOrBlankIsRefusedAndNothingIsWritten) {
    browse([&](FrmChequePrintingBrowse& b) {
        entry([](FrmChequePrintingBank& e) {
            e.TBGCode.enterText("   ");
            e.CmdOk.click();
            EXPECT_TRUE(e.Loaded());
            EXPECT_EQ(e.ActiveControl(), &e.TBGCode);
            e.TBGDescription.focus();  // the blank id keeps the focus
            EXPECT_EQ(e.ActiveControl(), &e.TBGCode);
            e.TBGCode.enterText("01");
            e.TBGDescription.enterText("Another");
            e.CmdOk.click();
            EXPECT_TRUE(e.Loaded());
        });
        b.CmdNew.click();
    });
    const auto p = prompts();
    // One prompt for each refused Ok; moving the focus and cancelling add none.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "Bank Code field can not be left blank");
    EXPECT_NE(p[1].find("already stored"), std::string::npos);
    EXPECT_EQ(banks(),
              "01|Main Branch|Null|0510001|Null|Null;02|Camp Branch|Null|0510002|Null|"
              "Null");
}

TEST_F(EmployerBanksTest, ModifyKeepsTheIdAndSavesTheOtherColumns) {
    browse([&](FrmChequePrintingBrowse& b) {
        entry([](FrmChequePrintingBank& e) {
            EXPECT_EQ(e.TBGCode.Text(), "02");
            EXPECT_EQ(e.TxtBankAddress.Text(), "");
            // The typed 99 has no effect: the row expected below still has the id 02, while the
            // other columns are saved.
            e.TBGCode.enterText("99");
            e.TxtConcernedPerson.enterText("Mr. Kulkarni");
            e.CmdOk.click();
        });
        b.EmpList1.userSelectRow(1);
        b.CmdModify.click();
        EXPECT_EQ(b.EmpList1.currentRow(), 1);
    });
    // Row 02's null account number and address come back as empty strings, since saving writes
    // those columns too; row 01 is untouched.
    EXPECT_EQ(banks(),
              "01|Main Branch|Null|0510001|Null|Null;02|Camp Branch||0510002||Mr. "
              "Kulkarni");
}

TEST_F(EmployerBanksTest, DeleteAsksAndRefusesABankChallansName) {
    ChallanHeader h;
    h.paidInBankId = "02";
    h.drawnOnBankId = 0;
    SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h, {});
    // Answers are listed in the order the boxes appear: Yes and then the refusal for Camp Branch,
    // No and then Yes for Main Branch. That makes the refusal prompt 1, counted from 0.
    driver->answerMsgBox(ui::vbYes, "delete this record");
    driver->answerMsgBox(ui::vbOK, "is named on challans");
    driver->answerMsgBox(ui::vbNo, "delete this record");
    driver->answerMsgBox(ui::vbYes, "delete this record");
    browse([&](FrmChequePrintingBrowse& b) {
        b.EmpList1.userSelectRow(1);
        b.CmdDelete.click();  // Camp Branch: named on the challan
        b.EmpList1.userSelectRow(0);
        b.CmdDelete.click();  // answered No
        b.CmdDelete.click();
        EXPECT_EQ(b.EmpList1.rowCount(), 1);
    });
    EXPECT_NE(prompts()[1].find("is named on challans"), std::string::npos);
    EXPECT_EQ(banks(), "02|Camp Branch|Null|0510002|Null|Null");
}

TEST_F(EmployerBanksTest, ModifyOrDeleteWithoutABankSayNoRecordSelected) {
    // With no rows there is no selection, so both buttons stop at their message.
    dbs.company->Execute("Delete * from CompanyBank");
    browse([&](FrmChequePrintingBrowse& b) {
        b.CmdModify.click();
        b.CmdDelete.click();
    });
    EXPECT_EQ(prompts(), (std::vector<std::string>{"No Record selected", "No Record selected"}));
}

}  // namespace
}  // namespace tds::challantest
