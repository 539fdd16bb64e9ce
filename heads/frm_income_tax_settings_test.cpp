// The income-tax settings window on real databases, driven as a person would.
#include "heads/frm_income_tax_settings.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "platform/ui/clipboard.h"
#include "projection/heads_cache.h"
#include "projection/projection_fixture_test.h"

namespace tds {
namespace {

using testing::insertRow;
using testing::rowsText;
using Window = frmIncomeTaxSettings;

// The seeded data covers the cases that differ on screen: heads with a stored row, a head whose
// stored code is not in the list (205), and a virtual head with no stored row at all (V7). The
// helpers find grid rows and list places by code, so a test does not depend on where an entry
// happens to stand.
class IncomeTaxSettingsTest : public testing::ProjectionTest {
  protected:
    void SetUp() override {
        ProjectionTest::SetUp();
        // open() works on the shared default instance and paste reads the shared clipboard, so
        // both are emptied first; otherwise a window or a text left by an earlier test would carry
        // over.
        ui::resetDefaultInstances();
        ui::clearClipboard();
        // These three rows fix the places the tests count on: 0 is "None", 1 and 2 are the rows of
        // [2-1], 3 is the row of [2-2], and the 22 fixed heads take 4 to 25.
        headTable("2-1", 1, "Basic");
        headTable("2-1", 2, "LTA");  // captioned like a fixed entry further down the list
        headTable("2-2", 1, "Conveyance");
        payHead("101", "Basic Pay", true);
        payHead("102", "Leave Travel", true);
        payHead("205", "Canteen", false);
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(
                *db, "HeadVirtual",
                {{"EarningHead", "V7"}, {"EarningAlias", "Arrears"}, {"PrintingPrefrenceNo", 0}});
        // A cap given as vb::null is stored as Null, but a head that has a settings row shows it
        // as "0"; a head without a row shows an empty cell.
        setting("101", "T2-1-1", true, vb::null, 500);
        setting("102", "T2-1-2", false, 2000, vb::null, true);
        setting("205", "T9-9", false, vb::null, vb::null, false,
                true);  // a code the list no longer has
        insertRow(*dbs.tds, dbs.yearTable("TDSVersion"), {{"TDSVersion", 7}});
        // Must come after the settings rows are inserted: the tests compare the Temp DB with the
        // TDS database, so the two have to start out equal.
        refreshSettingsCopy();
    }
    // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::clearClipboard();
        ProjectionTest::TearDown();
    }

    void headTable(const char* table, int id, const std::string& head) {
        insertRow(*dbs.company, table, {{"ID", id}, {"Head", head}});
    }
    void payHead(const std::string& code, const std::string& alias, bool earning) {
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(*db, "HeadAlias",
                      {{"EarningHead", code},
                       {"EarningAlias", alias},
                       {"EarningDeduction", earning},
                       {"PrintingPrefrenceNo", 1}});
    }
    void setting(const std::string& head, const std::string& code, bool single, vb::Variant maxCap,
                 vb::Variant monthCap, bool repeat = false, bool onSpot = false) {
        insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
                  {{"EarningHead", head},
                   {"TDSCode", code},
                   {"IsSingleUpdate", single},
                   {"MaximumExemption", maxCap},
                   {"MonthlyExemption", monthCap},
                   {"RepeatLastMonth", repeat},
                   {"IsOnSpotDed", onSpot}});
    }
    // The table as one text, cells parted by "|" and rows by ";", so that a single comparison
    // covers every row and tells Null from 0. The order by head makes the text independent of the
    // order of insertion.
    std::string settingsRows(db::Database& db) {
        return rowsText(
            db,
            "SELECT EarningHead, TDSCode, IsSingleUpdate, MaximumExemption, MonthlyExemption, "
            "RepeatLastMonth, IsOnSpotDed FROM " +
                dbs.yearTable("TDSSettings") + " ORDER BY EarningHead");
    }

    // The window, loaded and shown as TDSMain shows it, for a script to act on.
    Window& open() {
        Window& w = ui::defaultInstance<Window>();
        w.Show();
        return w;
    }
    // Reads the hidden first column, starting at row 1 because row 0 holds the headings. It throws
    // when nothing matches, since returning 0 would make a test act on the heading row unnoticed.
    static int rowOf(Window& w, const std::string& earningHead) {
        for (int r = 1; r <= w.fpGrid.MaxRows(); ++r)
            if (w.fpGrid.GetText(Window::colEarningHead, r) == earningHead) return r;
        throw std::runtime_error("no grid row for " + earningHead);
    }
    // The result counts from 0, as chooseComboItem takes it. Searching by code is what tells two
    // entries with the same caption apart.
    static int placeOf(Window& w, const std::string& code) {
        const auto& places = w.matchingHeads();
        for (std::size_t i = 0; i < places.size(); ++i)
            if (places[i].code == code) return static_cast<int>(i);
        throw std::runtime_error("no place for " + code);
    }
};

TEST_F(IncomeTaxSettingsTest, LoadShowsEveryPayrollHeadWithItsStoredSettings) {
    Window& w = open();
    grid::Spread& g = w.fpGrid;
    EXPECT_EQ(w.Caption(), "Income Tax Settings");
    EXPECT_EQ(w.lblversion.Caption(), "Version : " TDS_VERSION);
    EXPECT_FALSE(w.cmdVerifyDatabase.Visible());
    // Three payroll heads and one virtual head.
    ASSERT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.MaxCols(), 9);
    EXPECT_TRUE(g.ColHidden(1));
    EXPECT_TRUE(g.ColHidden(3));
    EXPECT_EQ(g.GetText(4, 0), "Matching Head");
    EXPECT_EQ(g.GetText(0, 0), "Srlno");

    // Row 205 keeps its unlisted code in the hidden column 3 while its drop-down stays blank. V7
    // has no settings row: its "Consider Actual" tick reads "0", but its caps and the last two
    // ticks are empty rather than "0".
    struct Expected {
        const char* head;
        std::vector<std::string> cells;  // columns 2 to 9
    } rows[] = {
        {"101", {"Basic Pay", "T2-1-1", "Basic", "1", "0", "500", "0", "0"}},
        {"102", {"Leave Travel", "T2-1-2", "LTA", "0", "2000", "0", "1", "0"}},
        {"205", {"Canteen", "T9-9", "", "0", "0", "0", "0", "1"}},
        {"V7", {"Arrears", "", "", "0", "", "", "", ""}},
    };
    // The payroll's heads by head, then the virtual heads whatever their
    // printing order.
    EXPECT_EQ(rowOf(w, "V7"), 4);
    // Column 0 numbers the rows; cells[0] belongs to column 2, hence the offset of 2.
    for (const auto& e : rows) {
        int r = rowOf(w, e.head);
        EXPECT_EQ(g.GetText(0, r), std::to_string(r));
        for (int c = 2; c <= 9; ++c)
            EXPECT_EQ(g.GetText(c, r), e.cells[static_cast<std::size_t>(c - 2)])
                << e.head << " column " << c;
    }
    // "None", the head tables' rows, the fixed heads, then empty places up to 115.
    const auto& places = w.matchingHeads();
    // 1 + 2 + 1 + 22 = 26 entries are filled, places 0 to 25, so place 26 is the first of 89 empty
    // ones.
    ASSERT_EQ(places.size(), 115u);
    EXPECT_EQ(places[0].caption, "None");
    EXPECT_EQ(places[0].code, "0");
    EXPECT_EQ(places[3].code, "T2-2-1");
    EXPECT_EQ(places[4].caption, "Professional Tax Deduction");
    EXPECT_EQ(places[25].code, "T2-3-3");
    EXPECT_EQ(places[26].caption, "");
    EXPECT_EQ(g.cellFormat(4, 1).comboItems.size(), 115u);
    EXPECT_TRUE(g.lockedForInput(2, 1));
    EXPECT_FALSE(g.lockedForInput(4, 1));
}

TEST_F(IncomeTaxSettingsTest, SaveReplacesTheSettingsKeepsTheChosenCodeAndRebuildsTheHeadsCache) {
    // The cache has to be loaded before the save, or finding the flag false afterwards would prove
    // nothing.
    GetTDSHeads();  // a projection has built the cache from the old mapping
    ASSERT_TRUE(context().TdsHeadsLoaded);

    Window& w = open();
    grid::Spread& g = w.fpGrid;
    int v7 = rowOf(w, "V7"), canteen = rowOf(w, "205"), basic = rowOf(w, "101");
    // "Conveyance" occurs once in the list, so its caption is enough to choose it. "LTA" occurs
    // twice, as T2-1-2 and T2-3-30, so the next choice goes by place.
    ASSERT_TRUE(g.chooseComboItem(4, v7, "Conveyance"));
    // The fixed "LTA" entry, not the salary head of the same caption above it.
    ASSERT_TRUE(g.chooseComboItem(4, canteen, placeOf(w, "T2-3-30")));
    // The click turns the on-the-spot tick of 101 from 0 to 1. The two entries after it cover a
    // number typed with a thousands separator, saved as 1500, and an emptied cap, saved as Null.
    ASSERT_TRUE(g.clickCell(9, basic));
    ASSERT_TRUE(g.enterCell(6, basic, "1,500"));
    ASSERT_TRUE(g.enterCell(7, basic, ""));
    w.cmdSave.click();

    EXPECT_FALSE(w.Loaded());
    // Head 102 was not touched, yet its monthly cap goes from Null to 0: loading showed the Null
    // as "0", and Save writes what the cell holds. V7's caps were blank on screen and so become
    // Null, and it gains its first settings row.
    const std::string saved =
        "101|T2-1-1|True|1500|Null|False|True;"
        "102|T2-1-2|False|2000|0|True|False;"
        "205|T2-3-30|False|0|0|False|True;"
        "V7|T2-2-1|False|Null|Null|False|False";
    EXPECT_EQ(settingsRows(*dbs.tds), saved);
    EXPECT_EQ(settingsRows(*dbs.temp), saved);  // the Temp DB copy follows the commit
    EXPECT_FALSE(context().TdsHeadsLoaded);

    // The next projection's cache carries the new mapping.
    bool conveyance = false;
    // No head was mapped to T2-2-1 before the save, so V7 must be the only column of that entry.
    for (const auto& e : GetTDSHeads()) {
        if (e.headCode == "T2-2-1") {
            conveyance = true;
            EXPECT_EQ(e.columns, (std::vector<std::string>{"V7"}));
        }
    }
    EXPECT_TRUE(conveyance);
}

TEST_F(IncomeTaxSettingsTest, ACapThatIsNoNumberNamesItsRowAndSavesNothing) {
    const std::string before = settingsRows(*dbs.tds);
    Window& w = open();
    grid::Spread& g = w.fpGrid;
    int row = rowOf(w, "102");
    // A person's paste of a word over the caps is refused by the number cells.
    ASSERT_TRUE(g.selectBlock(5, row, 7, row));
    ui::setClipboardText("12abc");
    g.pressKey('V', ui::vbCtrlMask);
    EXPECT_EQ(g.GetText(6, row), "2000");
    EXPECT_EQ(g.GetText(7, row), "0");
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "3 cells keep their values: they do not take what was pasted.\n"
              "\"12abc\" is not a tick (1 or 0).\n\"12abc\" is not a number.");
    // A text that reached a cap otherwise (written in code) is refused by Save.
    g.SetText(6, row, "12abc");
    // The paste has already shown one message, so the refusal by Save is the second, at index 1.
    // The row number in it is the grid's own, the one the user sees in column 0.
    w.cmdSave.click();

    ASSERT_EQ(driver->msgBoxes().size(), 2u);
    const auto& m = driver->msgBoxes()[1];
    EXPECT_EQ(m.prompt, "The Maximum Exemption of row " + std::to_string(row) +
                            " (Leave Travel) is not a number: \"12abc\". Nothing has been saved.");
    EXPECT_EQ(m.title, kApplicationTitle);
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(settingsRows(*dbs.tds), before);
    // Closing must discard the bad cap without writing, so the table is compared once more.
    w.cmdClose.click();
    EXPECT_FALSE(w.Loaded());
    EXPECT_EQ(settingsRows(*dbs.tds), before);
}

TEST_F(IncomeTaxSettingsTest, AFailingInsertLeavesTheOldSettingsWhole) {
    // Set by hand, so that the last check shows a failed save leaves the cache marked as loaded;
    // the mapping it was built from still stands.
    context().TdsHeadsLoaded = true;
    const std::string before = settingsRows(*dbs.tds);
    // The trigger refuses V7 alone, the bottom row of the grid. The old rows and the inserts of
    // other heads can therefore already have been dealt with when the abort comes, and the
    // unchanged table shows that the rollback covers them too.
    dbs.tds->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE INSERT ON " + dbs.yearTable("TDSSettings") +
        " WHEN NEW.EarningHead = 'V7' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Window& w = open();
    w.cmdSave.click();
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is the database's own text
    // and is left open.
    EXPECT_EQ(driver->msgBoxes()[0].prompt.rfind("The settings could not be saved: ", 0), 0u);
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(settingsRows(*dbs.tds), before);
    EXPECT_EQ(settingsRows(*dbs.temp), before);
    EXPECT_TRUE(context().TdsHeadsLoaded);
}

TEST_F(IncomeTaxSettingsTest, DeleteEnterAndF2ActOnTheUnlockedCells) {
    Window& w = open();
    grid::Spread& g = w.fpGrid;
    int row = rowOf(w, "102");
    // Delete over columns 2 to 9 empties the drop-down and the caps only.
    ASSERT_TRUE(g.selectBlock(2, row, 9, row));
    // Columns 2 and 3 keep their text because they are locked, and columns 5, 8 and 9 because tick
    // cells are not among the kinds DeleteCell empties.
    g.pressKey(ui::vbKeyDelete);
    std::vector<std::string> after;
    for (int c = 2; c <= 9; ++c) after.push_back(g.GetText(c, row));
    EXPECT_EQ(after,
              (std::vector<std::string>{"Leave Travel", "T2-1-2", "", "0", "", "", "1", "0"}));

    // Enter moves down and marks the rows; on the last row it moves right.
    g.clickCell(6, 1);
    // Going from row 1 to row 2 leaves a fine line under row 1 and marks row 2; the lower edge of
    // that marking is read as the top of row 3.
    g.pressKey(ui::vbKeyReturn);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.cellBorder(3, 1, grid::SideBottom), (grid::Border{grid::BorderStyleFineSolid, 0}));
    EXPECT_EQ(g.cellBorder(0, 2, grid::SideLeft), (grid::Border{grid::BorderStyleSolid, 0x0000FF}));
    EXPECT_EQ(g.cellBorder(9, 3, grid::SideTop), (grid::Border{grid::BorderStyleSolid, 0x0000FF}));
    g.clickCell(8, 4);
    g.pressKey(ui::vbKeyReturn);
    EXPECT_EQ(g.ActiveCol(), 9);
    EXPECT_EQ(g.ActiveRow(), 4);
    // Column 9 of the last row has nowhere further to go, so Enter leaves the active cell where it
    // is.
    g.pressKey(ui::vbKeyReturn);
    EXPECT_EQ(g.ActiveCol(), 9);

    // F2 edits an unlocked cell; Enter then commits the edit.
    g.clickCell(7, 4);
    g.pressKey(ui::vbKeyF2);
    EXPECT_TRUE(g.EditMode());
    // V7's monthly cap starts empty, so the typed digit is the whole value once Enter commits it.
    // This Enter ends the edit instead of being refused or lost.
    g.pressKey('9');
    g.pressKey(ui::vbKeyReturn);
    EXPECT_FALSE(g.EditMode());
    EXPECT_EQ(g.GetText(7, 4), "9");
    g.clickCell(2, 4);
    // Column 2 is locked, so F2 must not open it for editing.
    g.pressKey(ui::vbKeyF2);
    EXPECT_FALSE(g.EditMode());

    // Two values separated by a tab go to the active cell and its neighbour.
    g.clickCell(6, 3);
    ui::setClipboardText("100\t200");
    g.pressKey('V', ui::vbCtrlMask);
    EXPECT_EQ(g.GetText(6, 3), "100");
    EXPECT_EQ(g.GetText(7, 3), "200");
}

TEST_F(IncomeTaxSettingsTest, F8ShowsTheVersionCommandAndEachClickLowersTheVersion) {
    Window& w = open();
    w.pressKey(ui::vbKeyF8);
    ASSERT_TRUE(w.cmdVerifyDatabase.Visible());
    w.cmdVerifyDatabase.click();
    w.cmdVerifyDatabase.click();
    // The version was seeded as 7 and each click takes off one: 7, 6, 5.
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT TDSVersion FROM " + dbs.yearTable("TDSVersion")), "5");
    ASSERT_EQ(driver->msgBoxes().size(), 2u);
    EXPECT_EQ(driver->msgBoxes()[1].prompt, "Successfully done");
    EXPECT_EQ(driver->msgBoxes()[1].style, ui::vbInformation);
    EXPECT_EQ(driver->msgBoxes()[1].title, kApplicationTitle);
    w.cmdClose.click();
    Window& again = open();  // loaded afresh: hidden again
    EXPECT_FALSE(again.cmdVerifyDatabase.Visible());
}

TEST_F(IncomeTaxSettingsTest, AHeadCodeWithAQuoteFindsItsOwnSettingsRow) {
    // An apostrophe ends a text literal in SQL, so this head finds its row only if the lookup
    // keeps the quote as part of the value.
    payHead("X'1", "Quoted", true);
    setting("X'1", "T2-2-1", true, 10, 20);
    Window& w = open();
    int row = rowOf(w, "X'1");
    EXPECT_EQ(w.fpGrid.GetText(4, row), "Conveyance");
    EXPECT_EQ(w.fpGrid.GetText(6, row), "10");
}

TEST_F(IncomeTaxSettingsTest, HeadTablesBeyondNinetyTwoRowsStillLoad) {
    // With rows 1 and 2 from SetUp this makes 100 rows in [2-1], more than the 92 that fit into
    // 115 places beside "None" and the 22 fixed heads.
    for (int id = 3; id <= 100; ++id) headTable("2-1", id, "Salary head " + std::to_string(id));
    dbs.tds->Execute("UPDATE " + dbs.yearTable("TDSSettings") +
                     " SET TDSCode = 'T2-1-100' WHERE EarningHead = '101'");
    Window& w = open();
    // 124 entries in all, so there is no padding and the list ends with the last fixed head
    // instead of an empty place. Head 101 points to T2-1-100, at place 100, to show that entries
    // past the 92nd row can still be matched.
    EXPECT_EQ(w.matchingHeads().size(), 1u + 100u + 1u + 22u);
    EXPECT_EQ(w.fpGrid.GetText(4, rowOf(w, "101")), "Salary head 100");
    EXPECT_EQ(w.fpGrid.cellFormat(4, 1).comboItems.back(), "MotarCarPerks");
}

}  // namespace
}  // namespace tds
