// The challan's distribution grid driven in the entry window on a year of
// payroll: the fill, Distribute, the split, the user's edits, the totals,
// the filters, a modified challan whose rows a filter hides, and the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "challans/challan_window_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/temp_files.h"
#include "platform/ui/clipboard.h"
#include "platform/vb/numeric.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "testing/eventually.h"
#include "testing/read_back.h"
#include "testing/small_disk.h"

namespace tds::challantest {
namespace {

using Window = frmChallanAddEdit;

// Each test here starts from the base challan database plus a year of payroll with 1000 deducted
// per employee and month. Three employees over twelve months give the 36 rows, and the 36000
// total, that the tests count on. Tests that need particular balances cut the grid down with
// keepRows and compare a row's four amounts as one string from split.
class DistributionGridTest : public ChallanWindowTest {
  protected:
    void SetUp() override {
        ChallanTest::SetUp();
        addPayrollYear(1000);
    }
    // Columns 10 to 13 of a row: "depositing/income tax/surcharge/cess".
    static std::string split(Window& f, int row) {
        // The separator is put before each column but the first, so a row reads "1030/1000/0/30".
        // A comparison therefore fails on a wrong amount in any of the four columns at once.
        std::string s;
        for (int col = ColDepositing; col <= ColCess; ++col)
            s += (col > ColDepositing ? "/" : "") + f.fpSpread1.GetText(col, row);
        return s;
    }
    // Keeps only the first `n` rows, with the given balances.
    static void keepRows(Window& f, std::vector<double> balances) {
        // Grid rows count from 1 while the vector counts from 0, hence the row - 1 below. Deducted
        // is set equal to the balance and deposited to 0, so the three columns still agree with
        // each other. The depositing columns are left alone: amounts from an earlier step stay
        // until the next Distribute or edit replaces them.
        f.fpSpread1.MaxRows(static_cast<int>(balances.size()));
        for (int row = 1; row <= f.fpSpread1.MaxRows(); ++row) {
            f.fpSpread1.SetText(ColDeducted, row, vb::NumberText(balances[row - 1]));
            f.fpSpread1.SetText(ColDeposited, row, "0");
            f.fpSpread1.SetText(ColBalance, row, vb::NumberText(balances[row - 1]));
        }
    }
};

TEST_F(DistributionGridTest, TheFillListsTheYearAndTheTotalsFollow) {
    withWindow([](Window& f) {
        // Three employees times twelve months.
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        // Row 0 is the heading row; data starts at row 1.
        EXPECT_EQ(f.fpSpread1.GetText(ColEmpId, 0), "Emp Id");
        EXPECT_EQ(f.fpSpread1.GetText(ColBalance, 0), "Balance TDS to be deposited");
        EXPECT_EQ(f.fpSpread1.GetText(ColCess, 0), "Edu. Cess");
        EXPECT_EQ(f.fpSpread1.GetText(ColPayType, 1), "Monthly Salary");
        EXPECT_EQ(f.fpSpread1.GetText(ColMonthName, 1), "April");
        // The month's number, the payment type's key and the surcharge flag are the program's own
        // values. They sit in the grid so that a row can be split and stored from its cells, but
        // the user does not see them.
        EXPECT_TRUE(f.fpSpread1.ColHidden(ColMonthNo));
        EXPECT_TRUE(f.fpSpread1.ColHidden(ColPayTypeKey));
        EXPECT_TRUE(f.fpSpread1.ColHidden(ColSurchargeApplicable));
        // What was deducted and what is left come from the payroll, so the balance refuses typing
        // while the depositing amount beside it takes it.
        EXPECT_TRUE(f.fpSpread1.lockedForInput(ColBalance, 1));
        EXPECT_FALSE(f.fpSpread1.lockedForInput(ColDepositing, 1));
        EXPECT_EQ(f.fpSpread2.GetText(1, 1), "Total");
        // 36 rows of 1000 each.
        EXPECT_EQ(f.fpSpread2.GetText(ColDeducted, 1), "36000");
        EXPECT_EQ(f.fpSpread2.GetText(ColDepositing, 1), "0");
        // The totals are to read: a key typed there changes nothing, and Tab
        // passes the totals row by.
        EXPECT_FALSE(f.fpSpread2.TabStop());
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (int col : {1, int(ColDeducted), int(ColCess)}) {
            SCOPED_TRACE(col);
            EXPECT_TRUE(f.fpSpread2.lockedForInput(col, 1));
            f.fpSpread2.clickCell(col, 1);
            EXPECT_FALSE(f.fpSpread2.typeText("7"));
        }
        EXPECT_EQ(f.fpSpread2.GetText(ColDeducted, 1), "36000");
        // The cess total is still blank before anything is distributed, so a 7 that had slipped in
        // would show here as text.
        EXPECT_EQ(f.fpSpread2.GetText(ColCess, 1), "");
        // Amounts to the right, in the rows and in their totals; texts to the left.
        for (auto* grid : {&f.fpSpread1, &f.fpSpread2}) {
            EXPECT_EQ(grid->cellFormat(ColDeducted, 1).hAlign, grid::TypeHAlignRight);
            EXPECT_EQ(grid->cellFormat(ColCess, 1).hAlign, grid::TypeHAlignRight);
        }
        EXPECT_EQ(f.fpSpread1.cellFormat(ColName, 1).hAlign, grid::TypeHAlignByKind);
        EXPECT_EQ(f.txtIncomeTax.Text(), "0");
        EXPECT_EQ(f.TxtAmount.Text(), "0");
    });
}

// The split takes the amount as tax inclusive of cess. 1030 is 1000 of tax and 3 percent of it,
// 30. With surcharge the same 1000 is divided again into 909 and 10 percent of that, 91. The parts
// are whole rupees and add back up to the amount.
TEST_F(DistributionGridTest, TheSplitReadsTaxPlusThreePercentCessAndTenPercentSurcharge) {
    struct Case {
        double x;
        bool surcharge;
        const char* expected;  // depositing/income tax/surcharge/cess
    };
    // The 100 rows test the rounding: cess is 100 * 3 / 103 = 2.91, shown as 3, which leaves 97;
    // with surcharge that 97 becomes 88 and 9. Zero has to give four zeros, not blanks.
    const Case cases[] = {{1030, false, "1030/1000/0/30"},
                          {1030, true, "1030/909/91/30"},
                          {100, false, "100/97/0/3"},
                          {100, true, "100/88/9/3"},
                          {0, true, "0/0/0/0"}};
    withWindow([&](Window& f) {
        for (const auto& c : cases) {
            // The hidden flag column decides for its own row whether surcharge is taken out, "1"
            // for yes and "0" for no.
            f.fpSpread1.SetText(ColSurchargeApplicable, 1, c.surcharge ? "1" : "0");
            f.fpSpread1.SetText(ColDepositing, 1, vb::NumberText(c.x));
            // The split is called directly on the row, so this test depends on the arithmetic
            // alone and not on the edit events that normally lead to it.
            f.DistributeIntoITSurEdu(1);
            EXPECT_EQ(split(f, 1), c.expected) << c.x << " " << c.surcharge;
        }
    });
}

TEST_F(DistributionGridTest, DistributeServesEarlierRowsAndSaysWhatIsLeft) {
    withWindow([](Window& f) {
        // One row whose balance is larger than the amount, so the whole amount lands in it and
        // nothing is left over.
        keepRows(f, {5000});
        // The amount is typed with a grouping comma and must be read as 1030, not as 1.
        f.TxtDistributionAmount.enterText("1,030");
        f.CmdRedistribute.click();
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        EXPECT_EQ(f.fpSpread2.GetText(ColDepositing, 1), "1030");
        // On a new challan the tax boxes take the totals of the grid's columns, and the gross
        // amount follows from the boxes.
        EXPECT_EQ(f.txtIncomeTax.Text(), "1000");
        EXPECT_EQ(f.txtSurcharge.Text(), "0");
        EXPECT_EQ(f.txtEducationCess.Text(), "30");
        EXPECT_EQ(f.TxtAmount.Text(), "1030");

        // The first row still holds 1030 from the step before. Distribute replaces it with 500, so
        // a run starts afresh and does not add to what the rows hold.
        keepRows(f, {500, 400});
        // Row 1 is filled up to its balance of 500, and the remaining 100 goes to row 2.
        f.TxtDistributionAmount.enterText("600");
        f.CmdRedistribute.click();
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 1), "500");
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 2), "100");
        // The balances take 500 + 400 = 900 of the 2000; the other 1100 has no row to go to and is
        // named in the message.
        f.TxtDistributionAmount.enterText("2000");
        f.CmdRedistribute.click();
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 1), "500");
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 2), "400");
        // An empty amount counts as zero: Distribute then clears the rows and says nothing.
        f.TxtDistributionAmount.enterText("");
        f.CmdRedistribute.click();
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 2), "0");
    });
    // The full list of messages is compared, so this also proves that the three other runs, which
    // left nothing over, were silent.
    EXPECT_EQ(prompts(), std::vector<std::string>{
                             "Rs. 1100 of the amount could not be distributed: the balances to be "
                             "deposited are smaller."});
}

TEST_F(DistributionGridTest, EditsKeepTheRowAddingUp) {
    withWindow([](Window& f) {
        // The balance of 5000 is far above the amounts typed, so the balance plays no part in what
        // follows.
        keepRows(f, {5000});
        ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "1030"));
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        // Income tax above what the row can hold: cess would be negative, and
        // the row is split again.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColIncomeTax, 1, "1040"));
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        // A cess edit is balanced by the income tax: 1030 - 20 = 1010. The depositing amount does
        // not move.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColCess, 1, "20"));
        EXPECT_EQ(split(f, 1), "1030/1010/0/20");
        // Without surcharge an income-tax edit is balanced by the cess: 1030 - 1000 = 30.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColIncomeTax, 1, "1000"));
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        EXPECT_EQ(f.txtIncomeTax.Text(), "1000");
        // With surcharge an income-tax edit moves the surcharge.
        f.fpSpread1.SetText(ColSurchargeApplicable, 1, "1");
        // Cess stays at 30 and the surcharge takes the rest: 1030 - 900 - 30 = 100.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColIncomeTax, 1, "900"));
        EXPECT_EQ(split(f, 1), "1030/900/100/30");
    });
}

// The amounts a person gives (depositing, income tax, surcharge, cess) are
// number cells: a word or a date typed, filled or pasted there is refused, so
// the row and its totals keep what they had; grouping commas are taken.
TEST_F(DistributionGridTest, TheAmountsTakeNumbersOnlyHoweverTheyAreGiven) {
    withWindow([](Window& f) {
        keepRows(f, {5000});
        ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "1,030"));
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        // Four columns with two refused texts each give the eight typed refusals counted at the
        // end.
        for (int col = ColDepositing; col <= ColCess; ++col) {
            EXPECT_EQ(f.fpSpread1.cellFormat(col, 1).type, grid::CellTypeNumber) << col;
            EXPECT_FALSE(f.fpSpread1.enterCell(col, 1, "ten")) << col;
            EXPECT_FALSE(f.fpSpread1.enterCell(col, 1, "14/12/2015")) << col;
        }
        // The fill covers the row's four amount cells in one action, so it gives one message that
        // speaks of four cells.
        EXPECT_EQ(f.fpSpread1.fillCells({{ColDepositing, 1, ColCess, 1}}, "nil").taken, 0);
        // The second character is the letter O, not a zero: text that looks like an amount must be
        // refused as well.
        ui::setClipboardText("1O30\n");
        f.fpSpread1.SetActiveCell(ColDepositing, 1);
        EXPECT_EQ(f.fpSpread1.ClipboardPaste().taken, 0);
        // The clipboard outlives the window, so the test empties it before going on.
        ui::clearClipboard();
        EXPECT_EQ(split(f, 1), "1030/1000/0/30");
        EXPECT_EQ(f.fpSpread2.GetText(ColDepositing, 1), "1030");
        EXPECT_EQ(f.TxtAmount.Text(), "1030");
    });
    // Each refusal is told: the eight typed ones, the fill and the paste.
    ASSERT_EQ(prompts().size(), 10u);
    // A search backwards from position 0 can match at the start alone, so this tests the beginning
    // of the message and leaves its further wording open.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(prompts()[i].rfind("1 cell keeps its value: it does not take what was typed.", 0),
                  0u)
            << prompts()[i];
    EXPECT_EQ(
        prompts()[8].rfind("4 cells keep their values: they do not take what was filled in.", 0),
        0u)
        << prompts()[8];
    EXPECT_EQ(prompts()[9].rfind("1 cell keeps its value: it does not take what was pasted.", 0),
              0u)
        << prompts()[9];
}

TEST_F(DistributionGridTest, ARejectedAmountTurnsWhiteAtItsNextEdit) {
    withWindow([](Window& f) {
        keepRows(f, {500});
        // An empty serial number passes the checks, as do the dates and choices below. The amount
        // above the balance is then the one thing that Ok can refuse.
        f.txtChallanNo.Text("");
        f.TxtDate.Text("15/01/2016");
        f.TxtDateDeposit.Text("20/01/2016");
        // 600 against a balance of 500. The cell accepts it, since the limit is checked at Ok and
        // not while typing.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "600"));
        f.cmbMinorHead.ListIndex(0);
        f.CmbBank.ListIndex(0);
        f.CmbDrawnOn.ListIndex(0);
        f.TxtInstrumentNo.Text("1");
        f.CmdOk.click();
        EXPECT_EQ(f.fpSpread1.cellFormat(ColDepositing, 1).backColor, ui::vbRed);
        // The keyboard is on the faulty cell, not on Ok: what is typed next
        // corrects it.
        EXPECT_EQ(f.ActiveControl(), &f.fpSpread1);
        EXPECT_EQ(f.fpSpread1.ActiveCol(), ColDepositing);
        EXPECT_EQ(f.fpSpread1.ActiveRow(), 1);
        // 500 equals the balance, which is allowed. The edit itself takes the red away, without
        // another press of Ok.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "500"));
        EXPECT_EQ(f.fpSpread1.cellFormat(ColDepositing, 1).backColor, ui::vbWhite);
    });
}

TEST_F(DistributionGridTest, ModifyShowsTheStoredSplitAndLeavesTheBoxesAlone) {
    // The header says 5000 while the two rows add up to 2030. The gap is deliberate: if the window
    // worked the boxes out from the grid, 5000 would turn into another figure.
    ChallanHeader h;
    h.incomeTax = 5000;
    h.grossAmount = 5000;
    h.depositDateText = "20/01/2016";
    const std::int32_t id =
        SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h,
                    {{"E1", 4, "P", 1000, 0, 0, 0}, {"E2", 4, "P", 1030, 1000, 0, 30}});
    withWindow(
        [](Window& f) {
            // E1 was stored with an amount but no parts, and the grid shows the whole 1000 as
            // income tax.
            EXPECT_EQ(split(f, 1), "1000/1000/0/0");
            EXPECT_EQ(split(f, 2), "1030/1000/0/30");
            // The 1000 belongs to the challan being modified, so it is not counted as already
            // deposited. Counting it would lower the balance against which the same amount is
            // checked.
            EXPECT_EQ(f.fpSpread1.GetText(ColDeposited, 1), "0");
            EXPECT_EQ(f.txtIncomeTax.Text(), "5000");
            // Row 3 is not part of the stored challan. On a new challan this edit would move the
            // tax boxes; on a modified one they keep the stored figure.
            ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 3, "1030"));
            EXPECT_EQ(f.txtIncomeTax.Text(), "5000");
        },
        "M", id);
}

TEST_F(DistributionGridTest, SavingWhileAFilterHidesStoredRowsKeepsThem) {
    // Two stored rows for one employee, April and May, so that a filter on May shows one of them
    // and hides the other.
    ChallanHeader h;
    h.incomeTax = 2000;
    h.grossAmount = 2000;
    const std::int32_t id =
        SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h,
                    {{"E1", 4, "P", 1000, 1000, 0, 0}, {"E1", 5, "P", 1000, 1000, 0, 0}});
    // The answer has to be in place before Ok is clicked, because the question comes up during the
    // click.
    driver->answerMsgBox(ui::vbYes, "continue with deposit procedure");
    withWindow(
        [](Window& f) {
            f.CmdMonthFilter.click();
            // The totals frame is disabled while the month choice is open and comes back when it
            // is closed.
            EXPECT_FALSE(f.FrameTotal.Enabled());
            f.lblDeselectAll.click();
            // The boxes count from 0 for April. All were cleared just before, so this click ticks
            // May.
            f.ChkMonths[1].click();  // May only
            f.CmdMonthOk.click();
            EXPECT_TRUE(f.FrameTotal.Enabled());
            // One May row for each of the three employees.
            ASSERT_EQ(f.fpSpread1.MaxRows(), 3);
            // The stored parts are shown as they were saved. A fresh split of 1000 would read 971
            // and 29.
            EXPECT_EQ(split(f, 1), "1000/1000/0/0");
            ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "500"));
            // Modifying leaves the boxes to the user, so the test enters the new sum itself: the
            // hidden 1000 for April and 500 for May.
            f.txtIncomeTax.Text("1500");
            f.TxtDateDeposit.Text("20/01/2016");
            f.cmbMinorHead.ListIndex(0);
            // Cash needs neither a cheque date nor a cheque number.
            f.OptCash.Value(true);
            f.CmbBank.ListIndex(0);
            f.CmdOk.click();
            EXPECT_FALSE(f.Loaded());
        },
        "M", id);
    // April is kept unchanged although no row showed it at Ok, and May has its new amount split as
    // 485 and 15. Saving the visible rows alone would have lost April.
    EXPECT_EQ(details(), "1|E1|4|P|1000|1000|0|0;1|E1|5|P|500|485|0|15");
}

// With nothing left to deposit the distribution is empty, and the columns
// that are the program's (the month's number, the payment type's code) stay
// hidden as they are over rows.
TEST_F(ChallanWindowTest, WithNothingToDepositTheProgramsColumnsStayHidden) {
    // This test uses the base fixture, which adds no payroll year, so the fill finds no rows.
    withWindow([](Window& f) {
        EXPECT_EQ(f.fpSpread1.MaxRows(), 0);
        for (int col : {int(ColMonthNo), int(ColPayTypeKey), int(ColSurchargeApplicable)})
            EXPECT_TRUE(f.fpSpread1.ColHidden(col)) << "column " << col;
        EXPECT_FALSE(f.fpSpread1.ColHidden(ColMonthName));
    });
}

TEST_F(DistributionGridTest, MonthBoxesFollowTheTdsYear) {
    // The setting is made before the window opens, because the fill at opening already depends on
    // it.
    context().TdsMarchToFebSetting = true;
    withWindow([](Window& f) {
        EXPECT_EQ(f.ChkMonths[0].Caption(), "&April");
        // March to February: the box captioned April is March 2015 (no payroll),
        // the box captioned March is February 2016.
        EXPECT_EQ(f.fpSpread1.MaxRows(), 33);
        f.CmdMonthFilter.click();
        f.lblDeselectAll.click();
        // The boxes keep their captions and places; the year behind them shifts. Index 11,
        // captioned March, picks February here.
        f.ChkMonths[11].click();
        f.CmdMonthOk.click();
        ASSERT_EQ(f.fpSpread1.MaxRows(), 3);
        EXPECT_EQ(f.fpSpread1.GetText(ColMonthName, 1), "February");
        // Choosing no month is accepted and empties the grid, with totals and tax boxes going to
        // 0. The payment filter, by contrast, refuses an empty choice.
        f.CmdMonthFilter.click();
        f.lblDeselectAll.click();
        f.CmdMonthOk.click();
        EXPECT_EQ(f.fpSpread1.MaxRows(), 0);
        EXPECT_EQ(f.fpSpread2.GetText(ColDeducted, 1), "0");
        EXPECT_EQ(f.txtIncomeTax.Text(), "0");
    });
}

TEST_F(DistributionGridTest, PaymentFilterNeedsOnePaymentType) {
    // A second payment type that no payroll row uses: the list gains an entry, and filtering on it
    // alone must leave no rows.
    insertRow(*dbs.company, "SupplimentaryPayments",
              {{"PayMasterCode", "P3"}, {"PaymentDescripttion", "Bonus"}});
    withWindow([](Window& f) {
        ASSERT_EQ(f.LstPaymentFilter.count(), 2);
        // The codes are kept as a quoted, comma-separated list, in the form an SQL "in" condition
        // takes.
        EXPECT_EQ(f.SelectedPayCodes, "'P','P3'");
        f.CmdPaymentsFilter.click();
        EXPECT_TRUE(f.FramePaymentFilter.Visible());
        f.LstPaymentFilter.userCheck(f.LstPaymentFilter.item(1), false);
        f.LstPaymentFilter.userCheck(f.LstPaymentFilter.item(2), false);
        // Ok with nothing ticked gives the message, leaves the frame open and does not refill the
        // grid, so the rows are still 36.
        f.CmdPaymentOk.click();
        EXPECT_TRUE(f.FramePaymentFilter.Visible());
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        f.LstPaymentFilter.userCheck(f.LstPaymentFilter.item(2), true);
        f.CmdPaymentOk.click();
        EXPECT_FALSE(f.FramePaymentFilter.Visible());
        EXPECT_EQ(f.SelectedPayCodes, "'P3'");
        EXPECT_EQ(f.fpSpread1.MaxRows(), 0);
    });
    EXPECT_EQ(prompts(), std::vector<std::string>{"Atleast one payment type must be selected."});
}

TEST_F(DistributionGridTest, EmployeeFilterNarrowsTheGridAndCancelKeepsIt) {
    // The employee dialog lists the months whose data files are present.
    context().DataPath = dbs.folder.file("data");
    os::createFolder(context().DataPath);
    // The files are empty; their names, one for each month of the year, are what counts.
    for (int k = 0; k < 12; ++k)
        os::writeText(os::joinPath(context().DataPath,
                                   "db" + tdsMonthValue(dbs.assessmentYear, k, false) + ".mdb"),
                      "");
    // An employee numbered 0000000 with a deduction of 50 in April. The grid still has 36 rows
    // below, so that deduction does not become a row to deposit.
    tds::testing::addEmployee(dbs, {.empId = "0000000", .firstName = "Vacant"});
    insertRow(*dbs.temp, "PayDetails201504",
              {{"EmpId", "0000000"}, {"PayCode", "P"}, {"DT30", 50}});
    // Two handlers wait for the same dialog: the first opening is cancelled, the second submitted.
    // Their order has to match the two clicks on the filter button below.
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& d) { d.CmdCancel.click(); }, 1);
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& d) { d.CmdSubmit.click(); }, 1);
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees",
        [](FrmSelectEmployees& d) {
            EXPECT_EQ(d.FromMonth, "201504");
            EXPECT_EQ(d.ToMonth, "201603");
            // The list's key carries a prefix before the employee's id. The condition checked
            // below holds the bare id, so the prefix must be gone by then.
            d.LstEmployees.userCheck(d.LstEmployees.item("QelvarKeyE2"), true);
            d.CmdOk.click();
        },
        1);
    withWindow([](Window& f) {
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        f.CmdEmployeeFilter.click();  // cancelled
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        f.CmdEmployeeFilter.click();
        // The text begins with "and", so it can only be added behind a condition that a query
        // already has.
        EXPECT_EQ(f.EmployeeCondition, "  and  Employee.EmpId in ( 'E2')");
        // One employee over twelve months.
        EXPECT_EQ(f.fpSpread1.MaxRows(), 12);
    });
}

// The export on a full disk says so, naming the disk's mount, and the grid
// is as it was.
TEST_F(DistributionGridTest, AnExportOnAFullDiskSaysTheDiskIsFull) {
    // The small disk is mounted on the private temp folder. The message naming this mount shows
    // that the export writes there.
    const std::string mount = os::privateTempFolder();
    tds::testing::SmallDisk disk(mount, "256k");
    // Mounting needs rights that not every test machine gives, so the test is skipped there and
    // does not fail.
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    // No free space at all, so the export has no room for the workbook.
    disk.fillLeaving(0);
    withWindow([](Window& f) {
        f.CmdExportToExcel.click();
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        EXPECT_EQ(f.fpSpread1.GetText(ColEmpId, 1), "E1");
    });
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].starts_with(
        "The workbook could not be exported: Disk full: the disk mounted at '" + mount +
        "' is full"))
        << prompts()[0];
}

TEST_F(DistributionGridTest, TheExportOpensAWorkbookThatXlrdAndLibreOfficeRead) {
    const std::string opened = dbs.folder.file("opened");
    // With -c, Python's argv[1] is the file named here and argv[2] is the path that the shell-open
    // call adds behind it. The script thus records the workbook's path and starts no spreadsheet
    // program.
    os::setShellOpenProgram({"/usr/bin/python3", "-c",
                             "import sys; open(sys.argv[1], 'w').write(sys.argv[2])", opened});
    withWindow([](Window& f) {
        // 1030 is above the balance of 1000. The export writes what the grid holds; the balance is
        // checked at Ok.
        ASSERT_TRUE(f.fpSpread1.enterCell(ColDepositing, 1, "1030"));
        f.CmdExportToExcel.click();
        EXPECT_EQ(f.fpSpread1.MaxRows(), 36);
        EXPECT_EQ(f.fpSpread1.GetText(ColEmpId, 1), "E1");
        // The grid's text cells hold their texts again.
        EXPECT_TRUE(f.fpSpread1.GetValue(ColDeducted, 1).isString());
        EXPECT_EQ(f.fpSpread1.GetText(ColDepositing, 1), "1030");
        EXPECT_EQ(f.fpSpread1.GetText(ColCess, 1), "30");
        // Grid events must be on again after the export, or later edits would no longer reach the
        // code that keeps the row adding up.
        EXPECT_TRUE(f.fpSpread1.EventEnabled());
    });
    // The opener is set outside the window and would stay in force for later tests, so it is put
    // back to none.
    os::setShellOpenProgram({});
    EXPECT_TRUE(prompts().empty());
    // The opener writes the path it was asked to open into the file named first.
    std::string workbook;
    // The opener runs as a process of its own and may finish after the click returns, so the file
    // is opened again until it holds a path.
    ASSERT_TRUE(testing::eventually([&] {
        std::ifstream(opened) >> workbook;
        return !workbook.empty();
    }));
    ASSERT_EQ(workbook.substr(workbook.size() - 4), ".xls");
    // The script prints the row count, the headings, the first data row and then the cells of the
    // amount columns that have the number type. An amount written as text would drop out of that
    // last list.
    const auto xlrd =
        tds::testing::runCapture({"/usr/bin/python3", "-c",
                                  "import sys, xlrd\n"
                                  "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                  "print(s.nrows)\n"
                                  "print('|'.join(str(c.value) for c in s.row(0)[:10]))\n"
                                  "print('|'.join(str(c.value) for c in s.row(1)[:13]))\n"
                                  "print('amounts', [c.value for c in s.row(1)[6:13] if "
                                  "c.ctype == xlrd.XL_CELL_NUMBER])\n",
                                  workbook});
    ASSERT_EQ(xlrd.exitStatus, 0) << xlrd.out;
    // Month appears twice because the hidden columns are exported too: the month's number and the
    // payment type's code stand beside their readable forms.
    EXPECT_NE(xlrd.out.find("Emp Id|Name|Month|Month|Payment Type|Payment Type Code|TDS "
                            "Deducted|Already Deposited|Balance TDS to be deposited|TDS "
                            "Depositing"),
              std::string::npos)
        << xlrd.out;
    EXPECT_NE(xlrd.out.find("E1|Asha E1 Rao|"), std::string::npos) << xlrd.out;
    EXPECT_NE(xlrd.out.find("1030"), std::string::npos) << xlrd.out;
    // Amounts are numbers a sheet can total: 1000 deducted, nothing deposited,
    // 1000 to deposit, and the 1030 typed split into 1000 tax, no surcharge and 30 cess.
    EXPECT_NE(xlrd.out.find("amounts [1000.0, 0.0, 1000.0, 1030.0, 1000.0, 0.0, 30.0]"),
              std::string::npos)
        << xlrd.out;

    const std::string out = dbs.folder.file("csv");
    std::filesystem::create_directories(out);
    // LibreOffice gets a profile folder of its own within the test's folder, so the conversion
    // neither uses nor waits on the profile of an office already running.
    const auto office = tds::testing::runCapture(
        {"soffice", "--headless", "-env:UserInstallation=file://" + dbs.folder.file("lo"),
         "--convert-to", "csv", "--outdir", out, workbook});
    ASSERT_EQ(office.exitStatus, 0);
    // The converter names its result after the workbook, with the ending csv, in the folder given
    // as outdir.
    const std::string csv = out + "/" + std::filesystem::path(workbook).stem().string() + ".csv";
    std::ifstream in(csv);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(first.find("Emp Id"), std::string::npos) << first;
    EXPECT_NE(second.find("E1"), std::string::npos) << second;
}

}  // namespace
}  // namespace tds::challantest
