// The multiple-entry declaration grid: loading one date or all dates, the
// heading list, and the save rules on real databases.
#include "declarations/frm_multiple_entry_declaration.h"

#include <gtest/gtest.h>

#include <functional>

#include "declarations/declaration_fixture_test.h"

namespace tds::declarations_test {
namespace {

// Declared columns of a few heads (3k - 1 for head k of the catalogue).
constexpr int kRent = 2;  // head 1, "T2-2-1U"
constexpr int kNsc = 8;   // head 3, "T6-4"

class GridTest : public DeclarationTest {
  protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        addEmployee("E1");
        addEmployee("E2", "Ravi", "", "Kumar");
    }
    void withGrid(std::function<void(frmMultipleEntryDeclaration&)> script) {
        frmMultipleEntryDeclaration f;
        driver->whenModal<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration", script, 1);
        f.ShowModal();
    }
    static int declaredColumnOf(frmMultipleEntryDeclaration& g, const std::string& caption) {
        for (int c = 2; c <= g.fpGrid.MaxCols(); c += 3)
            if (g.fpGrid.headerText(c, 0) == caption) return c;
        return -1;
    }
    static int rowOf(frmMultipleEntryDeclaration& g, const std::string& id) {
        for (int r = 1; r <= g.fpGrid.MaxRows(); ++r)
            if (g.fpGrid.GetText(0, r) == id) return r;
        return -1;
    }
};

TEST_F(GridTest, OpensOnTheFirstDayWithTheLayoutOfEveryHead) {
    declare(1, "E1", "T6-4", 100, 50, vb::DateSerial(2015, 4, 1), "first");
    declare(2, "E1", "T6-4", 200, 0, vb::DateSerial(2015, 4, 1), "second");
    declare(3, "E1", "T6-4", 999, 999, vb::DateSerial(2015, 5, 1));
    declare(4, "E1", "GONE-HEAD", 5, 5, vb::DateSerial(2015, 4, 1));
    withGrid([](frmMultipleEntryDeclaration& g) {
        EXPECT_EQ(g.Caption(), "Multiple Declaration (01/04/2015)");
        EXPECT_EQ(g.fpGrid.MaxCols(), 307);
        EXPECT_EQ(g.fpGrid.ColsFrozen(), 1);
        EXPECT_EQ(g.fpGrid.headerText(0, 0), "Empid");
        EXPECT_EQ(g.fpGrid.headerText(1, 0), "Emp Name");
        EXPECT_EQ(g.fpGrid.headerText(kRent + 2, 0), "Rent Paid by Employee (HRA)");
        EXPECT_EQ(g.fpGrid.headerText(kRent + 1, 1), "Made");
        EXPECT_EQ(g.fpGrid.columnAlignment(kNsc), 1);
        EXPECT_EQ(g.fpGrid.columnAlignment(kNsc + 2), 0);
        const int r = rowOf(g, "E1");
        EXPECT_EQ(g.fpGrid.GetText(1, r), "Asha  Rao");
        EXPECT_EQ(g.fpGrid.GetText(kNsc, r), "300");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 1, r), "50");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r), "second");
        EXPECT_TRUE(g.CmdSave.Enabled());
        g.cmdClose.click();
    });
}

TEST_F(GridTest, AllDatesShowsSumsWithDatedNotesAndCannotBeSaved) {
    declare(1, "E1", "T6-4", 100, 0, vb::DateSerial(2015, 4, 1), "first");
    declare(2, "E1", "T6-4", 200, 0, vb::DateSerial(2015, 9, 1));
    declare(3, "E1", "T6-4", 0, 40, vb::DateSerial(2015, 10, 1));
    withGrid([](frmMultipleEntryDeclaration& g) {
        g.cmdShowAll.click();
        EXPECT_EQ(g.Caption(), "Multiple Declaration (All Dates)");
        EXPECT_FALSE(g.CmdSave.Enabled());
        EXPECT_FALSE(g.cmdImportFromExcel.Enabled());
        const int r = rowOf(g, "E1");
        EXPECT_EQ(g.fpGrid.GetText(kNsc, r), "300");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 1, r), "40");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r), "");
        g.fpGrid.Col(kNsc);
        g.fpGrid.Row(r);
        EXPECT_EQ(g.fpGrid.CellNote(), "01/04/2015 - Rs. 100\r\n01/09/2015 - Rs. 200\r\n");
        g.fpGrid.Col(kNsc + 1);
        EXPECT_EQ(g.fpGrid.CellNote(), "01/10/2015 - Rs. 40\r\n");
        EXPECT_EQ(g.fpGrid.tipFontName, "Arial");
        g.cmdShow.click();
        EXPECT_TRUE(g.CmdSave.Enabled());
        g.cmdClose.click();
    });
}

// What "Save" does with each head of a row, against what is stored on that date.
TEST_F(GridTest, SaveRules) {
    const auto april = vb::DateSerial(2015, 4, 1);
    declare(10, "E1", "T6-4", 100, 0, april);  // two rows of one head on one date
    declare(11, "E1", "T6-4", 200, 0, april);
    declare(12, "E1", "T14-1-21", 700, 0, april);  // emptied in the grid: deleted
    declare(13, "E1", "T2-2-1U", 500, 0, april);   // becomes 500 and -500: kept
    declare(14, "E1", "T14-1-21", 800, 0, vb::DateSerial(2015, 5, 1));  // another date: kept
    withGrid([](frmMultipleEntryDeclaration& g) {
        const int r = rowOf(g, "E1");
        EXPECT_EQ(g.fpGrid.GetText(kNsc, r), "300");
        g.fpGrid.SetText(kNsc, r, "1,500");  // grouped: the whole number
        const int lic = declaredColumnOf(g, "Life Insurance Premium");
        EXPECT_EQ(g.fpGrid.GetText(lic, r), "700");
        g.fpGrid.SetText(lic, r, "");
        g.fpGrid.SetText(kRent + 1, r, "-500");
        // A remark alone is not stored; E2 gets a new row.
        g.fpGrid.SetText(kNsc + 5, r, "a remark only");
        g.fpGrid.SetText(kNsc, rowOf(g, "E2"), "250");
        g.fpGrid.SetText(kNsc + 2, rowOf(g, "E2"), "bonds");
        g.CmdSave.click();
        EXPECT_FALSE(g.Loaded());
    });
    EXPECT_EQ(stored(),
              "10|E1|T6-4|1500|0;13|E1|T2-2-1U|500|-500;14|E1|T14-1-21|800|0;"
              "15|E2|T6-4|250|0");
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Remarks, TDSHeadDescription, DOT FROM " + table() +
                                     " WHERE TRA_PID = 15"),
              "bonds|Interest on NSC VIII|2015-04-01");
}

// Several rows of one head on one date become one row on "Save": it carries
// their summed monthly amounts too (the rent-paid step of the projection
// reads the months), so a save without any change changes no figure.
TEST_F(GridTest, SavingWithoutAChangeChangesNoFigure) {
    const auto april = vb::DateSerial(2015, 4, 1);
    auto declareMonthly = [&](double id, const std::string& head, double perMonth,
                              double madePerMonth) {
        declare(id, "E1", head, 12 * perMonth, 12 * madePerMonth, april, "rent");
        std::string set;
        for (int m = 1; m <= 12; ++m)
            set += std::string(set.empty() ? "" : ", ") + "[" + std::to_string(m) +
                   "D] = " + std::to_string(perMonth) + ", [" + std::to_string(m) +
                   "A] = " + std::to_string(madePerMonth);
        dbs.tds->Execute("UPDATE " + table() + " SET " + set + " WHERE TRA_PID = ?", id);
    };
    declareMonthly(1, "T2-2-1U", 15000, 14000);  // rent paid, declared in two rows
    declareMonthly(2, "T2-2-1U", 2000, 0);
    declareMonthly(3, "T6-4", 100, 50);
    dbs.tds->Execute("UPDATE " + table() + " SET [6D] = 0 WHERE TRA_PID = 2");  // months differ
    // Every figure per head: the totals and each month, declared and made.
    std::string sums = "SELECT TDSHead, Sum(Decalartion), Sum(Actual)";
    for (int m = 1; m <= 12; ++m)
        sums += ", Sum([" + std::to_string(m) + "D]), Sum([" + std::to_string(m) + "A])";
    sums += " FROM " + table() + " GROUP BY TDSHead ORDER BY TDSHead";
    const std::string before = rowsText(*dbs.tds, sums);

    withGrid([](frmMultipleEntryDeclaration& g) { g.CmdSave.click(); });

    EXPECT_EQ(rowsText(*dbs.tds, sums), before);
    EXPECT_EQ(stored(), "1|E1|T2-2-1U|204000|168000;3|E1|T6-4|1200|600");
}

TEST_F(GridTest, ASaveThatFailsStoresNothing) {
    declare(1, "E1", "T6-4", 100, 0);
    withGrid([this](frmMultipleEntryDeclaration& g) {
        g.fpGrid.SetText(kNsc, rowOf(g, "E1"), "0");
        g.fpGrid.SetText(kNsc, rowOf(g, "E2"), "900");
        // A trigger refuses the second employee's new row after the first row went.
        dbs.tds->ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON " + table() +
                               " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        g.CmdSave.click();
        EXPECT_TRUE(g.Loaded());  // the error is shown and the window stays
        EXPECT_EQ(prompts().size(), 1u);
        g.cmdClose.click();
    });
    EXPECT_EQ(stored(), "1|E1|T6-4|100|0");
}

TEST_F(GridTest, ChangingTheDateThenSavingWritesUnderTheNewDate) {
    declare(1, "E1", "T6-4", 100, 0, vb::DateSerial(2015, 4, 1));
    declare(2, "E1", "T6-4", 300, 0, vb::DateSerial(2015, 6, 1));
    withGrid([](frmMultipleEntryDeclaration& g) {
        g.dtp1.userPick(vb::DateSerial(2015, 6, 1));
        g.CmdSave.click();  // the grid still holds April's 100
    });
    EXPECT_EQ(stored(), "1|E1|T6-4|100|0;2|E1|T6-4|100|0");
}

TEST_F(GridTest, HeadingListHidesAndShowsHeadColumns) {
    withGrid([](frmMultipleEntryDeclaration& g) {
        EXPECT_FALSE(g.FrameHeadings.Visible());
        g.cmdSelectHeadings.click();
        EXPECT_EQ(g.lst.ListCount(), 102);
        g.CmdTools.click();
        g.mnuSelectAll.click();
        g.CmdTools.click();
        g.mnuRevert.click();  // none ticked
        g.lst.userCheck(2, true);
        g.cmdHide.click();
        EXPECT_FALSE(g.FrameHeadings.Visible());
        EXPECT_EQ(g.fpGrid.ColWidth(kRent), 0);
        EXPECT_GT(g.fpGrid.ColWidth(kNsc), 0);
        EXPECT_GT(g.fpGrid.ColWidth(kNsc + 2), 0);
        g.cmdShowAll.click();  // widths survive a reload
        EXPECT_EQ(g.fpGrid.ColWidth(kRent), 0);
        g.cmdClose.click();
    });
}

TEST_F(GridTest, AFilterOfNobodyGivesNoRowsAndSaveWritesNothing) {
    context().PassedEmpsFilter = " where EmpId in ( 'NOBODY')";
    withGrid([](frmMultipleEntryDeclaration& g) {
        EXPECT_EQ(g.fpGrid.MaxRows(), 0);
        g.CmdSave.click();
    });
    EXPECT_EQ(stored(), "");
}

}  // namespace
}  // namespace tds::declarations_test
