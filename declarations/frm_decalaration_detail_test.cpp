// The declaration entry window and its monthly amounts, driven as a clerk
// would on real databases.
#include "declarations/frm_decalaration_detail.h"

#include <gtest/gtest.h>

#include <functional>

#include "declarations/declaration_fixture_test.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_nsc_calculator.h"

namespace tds::declarations_test {
namespace {

// Each window is driven by a script that runs while ShowModal is still waiting. Checks on controls
// therefore belong inside the script, and checks on stored rows come after entry() has returned. A
// script for a further window must be registered before the click that opens it.
class EntryTest : public DeclarationTest {
  protected:
    // Opens the entry window for `emp`, runs `script` on it while it is shown.
    void entry(const std::string& mode, const std::string& emp, const std::string& key,
               std::function<void(frmDecalarationDetail&)> script) {
        // Registration has to come first, because ShowModal does not return until the window is
        // closed. The last argument, 1, spends the script on one window, so two registrations
        // under the same name are used in turn, as the gratuity test relies on.
        driver->whenModal<frmDecalarationDetail>("frmDecalarationDetail", script, 1);
        frmDecalarationDetail f;
        // These are set before ShowModal so that loading can use them. The tests pass "A" with an
        // empty key for a new row, and "M" with the row's TRA_PID as text to change an existing
        // one.
        f.prpADM = mode;
        f.prpEmpid = emp;
        f.prpFortheCode = key;
        f.ShowModal();
    }
    static void choose(frmDecalarationDetail& f, const std::string& caption) {
        f.cmbDecalarationType.userSelect(caption);
    }
};

TEST_F(EntryTest, AddingNumbersRowsAcrossEmployeesAndReadsGroupedAmounts) {
    entry("A", "E1", "", [](frmDecalarationDetail& f) {
        EXPECT_EQ(f.Caption(), "Declaration Add/Edit");
        EXPECT_EQ(f.lblEmpid.Caption(), "E1");
        EXPECT_EQ(f.dtpDeclartion.date(), vb::DateSerial(2015, 4, 1));
        EXPECT_EQ(f.cmbDecalarationType.ListCount(), 102);
        choose(f, "Life Insurance Premium");
        f.txtDeclaration.enterText("1,50,000");
        f.cmdSave.click();
    });
    entry("A", "E2", "", [](frmDecalarationDetail& f) {
        choose(f, "Life Insurance Premium");
        // Reading stops at the stray letter, so "12.5x" is stored as 12.5, whereas the grouping
        // commas of "1,50,000" are skipped and give 150000.
        f.txtDeclaration.enterText("12.5x");
        f.cmdSave.click();
    });
    // A row reads id, employee, head code, declared, made, with semicolons between rows. The row
    // of E2 gets id 2, so numbering runs on across employees instead of starting again at 1. The
    // made amount was not typed and is stored as 0.
    EXPECT_EQ(stored(), "1|E1|T14-1-21|150000|0;2|E2|T14-1-21|12.5|0");
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Remarks, TDSHeadDescription, DOT FROM " + table() +
                                     " WHERE TRA_PID = 1"),
              "Life Insurance Premium|Life Insurance Premium|2015-04-01");
}

TEST_F(EntryTest, SaveWithoutAHeadAsksForOneAndStoresNothing) {
    entry("A", "E1", "", [this](frmDecalarationDetail& f) {
        f.txtDeclaration.enterText("100");
        f.cmdSave.click();
        // ASSERT leaves the script at once when the count is wrong, so the lines below do not
        // index an empty list of message boxes. It ends only the script; the check of the stored
        // rows after entry() still runs.
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(driver->msgBoxes()[0].prompt, "Please select a declaration type.");
        EXPECT_EQ(driver->msgBoxes()[0].title, kApplicationTitle);
        EXPECT_TRUE(f.Loaded());
        f.cmdCancel.click();
    });
    EXPECT_EQ(stored(), "");
}

// A declaration the TDS database sets aside without an error is named with
// its employee and head and its file, and the window keeps what was typed:
// closing it asks first, and No keeps it open.
TEST_F(EntryTest, ASaveSetAsideNamesEmployeeAndHeadAndClosingAsks) {
    // In SQLite, RAISE(IGNORE) in a BEFORE INSERT trigger drops the row without raising an error.
    // A save that only watched for errors would take this for success, so the window has to notice
    // that no row was written.
    dbs.tds->ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON " + table() +
                           " BEGIN SELECT RAISE(IGNORE); END;");
    const std::string ask =
        "The declaration was not saved. Close the window and lose what was typed?";
    entry("A", "E1", "", [&](frmDecalarationDetail& f) {
        choose(f, "Life Insurance Premium");
        f.txtDeclaration.enterText("1,50,000");
        f.cmdSave.click();
        ASSERT_EQ(prompts().size(), 1u);
        const std::string said = prompts()[0];
        // The message is checked in parts, so the wording between them may change as long as the
        // employee, head, table, database and reason are all named.
        for (const std::string& part :
             {std::string("The declaration of E1 for Life Insurance Premium (T14-1-21) was not "
                          "saved"),
              "table " + table() + " of the database '" + dbs.tds->Name() + "'",
              std::string("set aside without an error")})
            EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
        EXPECT_TRUE(f.Loaded());
        // The answer is queued before the click because the question is asked inside it. After No
        // the typed text must still be there in its original form, commas included.
        driver->answerMsgBox(ui::vbNo, ask);
        f.cmdCancel.click();
        EXPECT_TRUE(f.Loaded());
        EXPECT_EQ(f.txtDeclaration.Text(), "1,50,000");
        driver->answerMsgBox(ui::vbYes, ask);
        f.cmdCancel.click();
        EXPECT_FALSE(f.Loaded());
    });
    // The three prompts are the refused save, the question answered with No and the question
    // answered with Yes.
    EXPECT_EQ(prompts().size(), 3u);
    EXPECT_EQ(stored(), "");
}

TEST_F(EntryTest, ModifyLoadsTheRowAndAnUnknownHeadLeavesNoneChosen) {
    declare(7, "E1", "T6-4", 900, 800, vb::DateSerial(2015, 9, 1), "NSC interest");
    // This head code is not among the box's entries, so row 8 opens with ListIndex -1. Saving is
    // then refused as for a new row without a head, and the stored row keeps its code and its
    // amounts 5 and 5.
    declare(8, "E1", "NOT-A-HEAD", 5, 5);
    entry("M", "E1", "7", [](frmDecalarationDetail& f) {
        EXPECT_EQ(f.cmbDecalarationType.Text(), "Interest on NSC VIII");
        EXPECT_EQ(f.txtDeclaration.Text(), "900");
        EXPECT_EQ(f.txtDecalartionActual.Text(), "800");
        EXPECT_EQ(f.txtRemarks.Text(), "NSC interest");
        EXPECT_EQ(f.dtpDeclartion.date(), vb::DateSerial(2015, 9, 1));
        EXPECT_TRUE(f.cmdNSCCalculator.Visible());
        EXPECT_EQ(f.cmdNSCCalculator.Caption(), "NSC Calculator");
        f.txtDecalartionActual.enterText("1,000");
        f.cmdSave.click();
    });
    entry("M", "E1", "8", [this](frmDecalarationDetail& f) {
        EXPECT_EQ(f.cmbDecalarationType.ListIndex(), -1);
        f.cmdSave.click();
        EXPECT_EQ(prompts().back(), "Please select a declaration type.");
        f.cmdCancel.click();
    });
    EXPECT_EQ(stored(), "7|E1|T6-4|900|1000;8|E1|NOT-A-HEAD|5|5");
}

TEST_F(EntryTest, RemarksDefaultToTheCaption) {
    entry("A", "E1", "", [](frmDecalarationDetail& f) {
        f.txtRemarks.enterText("my own remark");
        // The head box must hold the focus first, since it is the move away from it that writes
        // the caption. That move replaces the remark typed before, and the new text is left fully
        // selected, ready to be typed over.
        f.cmbDecalarationType.SetFocus();
        choose(f, "Interest on NSC VIII");
        f.txtRemarks.SetFocus();  // leaving the head box puts its caption in
        EXPECT_EQ(f.txtRemarks.Text(), "Interest on NSC VIII");
        EXPECT_EQ(f.txtRemarks.SelLength(), static_cast<int>(f.txtRemarks.Text().size()));
        // A remark of blanks counts as empty, so the save stores the head's caption in its place.
        f.txtRemarks.enterText("   ");
        f.cmdSave.click();
    });
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Remarks FROM " + table()), "Interest on NSC VIII");
}

TEST_F(EntryTest, HeadChoiceDecidesTheSpecialButtons) {
    const struct {
        const char* caption;
        bool monthly;
        bool calculator;
        const char* calculatorCaption;
    } cases[] = {
        {"Rent Paid by Employee (HRA)", true, false, ""},
        {"Interest on NSC VIII", false, true, "NSC Calculator"},
        {"Gratuity TaxFree", false, true, "Calculator"},
        {"Leave Encashment Exemption", false, true, "Calculator"},
        {"Life Insurance Premium", false, false, ""},
    };
    entry("A", "E1", "", [&](frmDecalarationDetail& f) {
        EXPECT_FALSE(f.cmdMonthlyDeclared.Visible());
        EXPECT_FALSE(f.cmdNSCCalculator.Visible());
        // One window goes through the cases in turn, so every step also proves that buttons shown
        // for the head before are hidden again. After the rent head, for example, the NSC head
        // must hide both monthly buttons while it shows the calculator.
        for (const auto& c : cases) {
            choose(f, c.caption);
            EXPECT_EQ(f.cmdMonthlyDeclared.Visible(), c.monthly) << c.caption;
            EXPECT_EQ(f.cmdMonthlyActual.Visible(), c.monthly) << c.caption;
            EXPECT_EQ(f.cmdNSCCalculator.Visible(), c.calculator) << c.caption;
            if (c.calculator) {
                EXPECT_EQ(f.cmdNSCCalculator.Caption(), c.calculatorCaption);
            }
        }
        f.cmdCancel.click();
    });
}

// Enter in a month's box copies its text into the later months of the
// financial year, up to March.
TEST_F(EntryTest, EnterCopiesIntoTheLaterMonthsOfTheYear) {
    // The lists follow the financial year and not the calendar: December is followed by months 1,
    // 2 and 3, and March, the last month, changes nothing.
    const struct {
        int month;
        std::vector<int> changed;
    } cases[] = {
        {4, {5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}}, {12, {1, 2, 3}}, {1, {2, 3}}, {2, {3}}, {3, {}},
    };
    for (const auto& c : cases) {
        frmDeclarationMonthlyInput f;
        frmDeclarationMonthlyInput::Amounts none{};
        // Starting from zeros makes a copied month (700) distinct from an untouched one (0).
        f.ArrAmt(none);
        driver->whenModal<frmDeclarationMonthlyInput>(
            "frmDeclarationMonthlyInput",
            [&](frmDeclarationMonthlyInput& w) {
                w.txtAmt[c.month].enterText("700");
                w.txtAmt[c.month].pressKey(ui::vbKeyReturn);
                // Enter copies but does not move on to the next box.
                EXPECT_TRUE(w.txtAmt[c.month].hasFocus());
                w.cmdOk.click();
            },
            1);
        f.ShowModal();
        for (int m = 1; m <= 12; ++m) {
            const bool expected =
                m == c.month || std::find(c.changed.begin(), c.changed.end(), m) != c.changed.end();
            EXPECT_EQ(f.ArrAmt()[static_cast<std::size_t>(m)], expected ? 700 : 0)
                << "Enter in month " << c.month << ", month " << m;
        }
    }
}

TEST_F(EntryTest, MonthlyRentFillsTheTotalAndIsStoredUnderAnyHead) {
    // Two scripts wait for the same window. The first serves the declared months and the second
    // the made months, in the order the entry script clicks their buttons.
    driver->whenModal<frmDeclarationMonthlyInput>(
        "frmDeclarationMonthlyInput",
        [](frmDeclarationMonthlyInput& w) {
            EXPECT_EQ(w.Caption(), "Monthly Details");
            EXPECT_EQ(w.lblCaption[4].Caption(), "April");
            w.txtAmt[4].enterText("10,000");
            w.txtAmt[4].pressKey(ui::vbKeyReturn);
            w.cmdOk.click();
        },
        1);
    driver->whenModal<frmDeclarationMonthlyInput>(
        "frmDeclarationMonthlyInput",
        [](frmDeclarationMonthlyInput& w) {
            // The made months were copied from the declared ones.
            EXPECT_EQ(w.txtAmt[7].Text(), "10000");
            // This amount is dropped by Cancel, so the July value read back as [7A] below must
            // still be 10000.
            w.txtAmt[7].enterText("999");
            w.cmdCancel.click();
        },
        1);
    entry("A", "E1", "", [](frmDecalarationDetail& f) {
        f.cmbDecalarationType.userSelect("Rent Paid by Employee (HRA)");
        f.cmdMonthlyDeclared.click();
        // Enter in April filled the other eleven months, so the total is 12 times 10000.
        EXPECT_EQ(f.txtDeclaration.Text(), "120000");
        // The transfer takes over the months as well as the total, which is why the second monthly
        // window opens with 10000 in July.
        f.cmdTransfer.click();
        EXPECT_EQ(f.txtDecalartionActual.Text(), "120000");
        f.cmdMonthlyActual.click();  // cancelled: nothing changes
        EXPECT_EQ(f.txtDecalartionActual.Text(), "120000");
        // The new head has no monthly buttons, yet the months entered under the rent head stay in
        // the window and are saved with the row.
        f.cmbDecalarationType.userSelect("Life Insurance Premium");
        f.cmdSave.click();
    });
    EXPECT_EQ(
        rowsText(*dbs.tds, "SELECT [4D], [12D], [1D], [3D], [7A], Decalartion FROM " + table()),
        "10000|10000|10000|10000|10000|120000");
}

TEST_F(EntryTest, GratuityAndLeaveCalculatorsFillBothAmountsUnlessClosed) {
    addMasters();
    addEmployee("E1");
    // The first gratuity window is closed without a result and the second is saved, so the same
    // button is tried both ways within one entry.
    driver->whenModal<frmGrativityCalculation>(
        "frmGrativityCalculation", [](frmGrativityCalculation& g) { g.cmdClose.click(); }, 1);
    driver->whenModal<frmGrativityCalculation>(
        "frmGrativityCalculation",
        [](frmGrativityCalculation& g) {
            g.DTP.userTick(true);
            g.DTP.userPick(vb::DateSerial(2015, 12, 31));
            g.txtGrativityReceived.enterText("50000");
            g.txtAverageSalary.enterText("20000");
            g.cmdSave.click();
        },
        1);
    driver->whenModal<frmLeaveEncashmentCalculation>(
        "frmLeaveEncashmentCalculation", [](frmLeaveEncashmentCalculation& l) { l.userClose(); },
        1);
    entry("A", "E1", "", [](frmDecalarationDetail& f) {
        f.txtDeclaration.enterText("5");
        f.txtDecalartionActual.enterText("6");
        f.cmbDecalarationType.userSelect("Gratuity TaxFree");
        // Closing the calculator must leave the typed 5 and 6 alone. The next click saves one, and
        // its result of 50000 goes into both boxes.
        f.cmdNSCCalculator.click();  // closed: unchanged
        EXPECT_EQ(f.txtDeclaration.Text(), "5");
        f.cmdNSCCalculator.click();
        EXPECT_EQ(f.txtDeclaration.Text(), "50000");
        EXPECT_EQ(f.txtDecalartionActual.Text(), "50000");
        f.cmbDecalarationType.userSelect("Leave Encashment Exemption");
        // The leave window is closed without saving, so the 50000 from the gratuity calculation
        // remains.
        f.cmdNSCCalculator.click();
        EXPECT_EQ(f.txtDeclaration.Text(), "50000");
        f.cmdCancel.click();
    });
}

}  // namespace
}  // namespace tds::declarations_test
