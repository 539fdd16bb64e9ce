/*
 * Drives the rent-free window through scripted clicks and typing, then checks the columns it
 * leaves in a test database. A script is registered, the window is shown modally, and the script
 * ends with Ok or Cancel; the stored row is read once the window object is gone. Together the
 * tests cover the reading of typed amounts, the defaults of an empty window, the mapping of rows
 * to months, the rules within a row and the loading of older data.
 */
#include "projection_windows/frm_rent_free_accomdation.h"

#include <gtest/gtest.h>

#include "core/typed_amount.h"
#include "projection_windows/windows_fixture_test.h"

namespace tds::windows_test {
namespace {

class RentFreeTest : public WindowsTest {
  protected:
    // The script has to be registered before ShowModal(), which is what brings it into play. The
    // window is local, so checks made after open() see stored data and not controls.
    void open(const std::string& id, const std::function<void(frmRentFreeAccomdation&)>& script) {
        driver->whenModal<frmRentFreeAccomdation>("frmRentFreeAccomdation", script, 1);
        frmRentFreeAccomdation window;
        window.prpEmpid(id);
        window.ShowModal();
    }
    // The stored columns of calendar month m.
    std::string month(int m, const std::string& id = "E1") {
        // The month goes into the column names without padding, as in LeasePaid_4. The result
        // joins the values with bars in the order selected: provided, furnished, leased, city
        // class, rent, furniture cost.
        const std::string n = std::to_string(m);
        return rows(*dbs.tds, "SELECT Accom_UnAccom_" + n + ", Furnished_UnFurnished_" + n +
                                  ", Owned_Leased_" + n + ", New_Metro_UnMetro_" + n +
                                  ", LeasePaid_" + n + ", FurnitureCost_" + n + " FROM " +
                                  dbs.yearTable("RentFreeAccomdation") + " WHERE Empid = '" + id +
                                  "'");
    }
    std::string table() const { return dbs.yearTable("RentFreeAccomdation"); }
};

// Commas between digits are skipped whatever the grouping, and reading ends at the first character
// that does not fit, so "15a00" gives 15. A leading comma ends it at once and gives 0.
TEST(TypedAmount, GroupedDigitsReadAsTheWholeNumber) {
    const std::pair<const char*, double> cases[] = {
        {"1,500", 1500},
        {"1,50,000", 150000},
        {"  1500", 1500},
        {"1,500.50", 1500.5},
        {"12,34,567.8", 1234567.8},
        {"-2,000", -2000},
        {"abc", 0},
        {"", 0},
        {"1,", 1},
        {",500", 0},
        {"1500 rupees", 1500},
        {"15a00", 15},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(readTypedAmount(text), expected) << text;
}

TEST_F(RentFreeTest, NoRowOpensClearAndOkStoresEveryMonthsDefaults) {
    open("E1", [](frmRentFreeAccomdation& f) {
        EXPECT_EQ(f.Caption(), "Employee : Rent Free Accomdation Information");
        EXPECT_EQ(f.lblEmpid.Caption(), "Empid = E1");
        EXPECT_EQ(f.lblMonth[0].Caption(), "April");
        EXPECT_EQ(f.lblMonth[11].Caption(), "March");
        for (int r = 0; r < frmRentFreeAccomdation::kMonths; ++r) {
            EXPECT_EQ(f.chkAccomdationYes[r].Value(), ui::vbUnchecked);
            EXPECT_EQ(f.cmbMetro[r].ListIndex(), -1);
            EXPECT_EQ(f.txtLeased[r].Text(), "");
            EXPECT_TRUE(f.txtLeased[r].Enabled());
        }
        f.cmdOk.click();
    });
    // Furnished is False while leased is True because save() compares an empty list with Furnished
    // for equality and with Owned for inequality. The -1 is the position of a list without a
    // choice.
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(month(m), "False|False|True|-1|0|0") << m;
}

TEST_F(RentFreeTest, RowsFollowTheCalendarAndGroupedAmountsAreWhole) {
    open("E1", [](frmRentFreeAccomdation& f) {
        // April, first row: leased and furnished, rent typed with a separator.
        f.chkAccomdationYes[0].click();
        f.cmbFurnishedYN[0].userSelect("Furnished");
        f.cmbLeased[0].userSelect("Lease");
        f.cmbMetro[0].userSelect(">25 Lac");
        // Amounts are typed after the tick and the list choices, since ticking, Un Furnished and
        // Owned put zeros in these boxes.
        f.txtLeased[0].enterText("1,500");
        f.txtFurnitureCost[0].enterText("1,50,000");
        // March, last row: owned, other city, leading blanks.
        f.chkAccomdationYes[11].click();
        f.cmbFurnishedYN[11].userSelect("Un Furnished");
        f.cmbLeased[11].userSelect("Owned");
        f.cmbMetro[11].userSelect("Others");
        f.txtLeased[11].enterText("  1500");
        f.cmdOk.click();
    });
    // Window row 0 lands in month 4 and row 11 in month 3. January was not touched and keeps the
    // defaults, which shows that the rows do not spill into one another.
    EXPECT_EQ(month(4), "True|True|True|0|1500|150000");
    EXPECT_EQ(month(3), "True|False|False|2|1500|0");
    EXPECT_EQ(month(1), "False|False|True|-1|0|0");
}

// Follows one row through its click rules. Furnished and Lease leave the amounts alone, Un
// Furnished zeroes the furniture cost and Owned zeroes the rent.
TEST_F(RentFreeTest, RulesWithinARow) {
    open("E1", [](frmRentFreeAccomdation& f) {
        f.txtLeased[2].enterText("900");
        f.txtFurnitureCost[2].enterText("300");
        f.chkAccomdationYes[2].click();  // ticking zeroes both amounts
        EXPECT_EQ(f.txtLeased[2].Text(), "0");
        EXPECT_EQ(f.txtFurnitureCost[2].Text(), "0");
        f.txtLeased[2].enterText("900");
        f.txtFurnitureCost[2].enterText("300");
        f.cmbFurnishedYN[2].userSelect("Furnished");
        f.cmbLeased[2].userSelect("Lease");
        EXPECT_EQ(f.txtLeased[2].Text(), "900");
        EXPECT_EQ(f.txtFurnitureCost[2].Text(), "300");
        f.cmbFurnishedYN[2].userSelect("Un Furnished");
        EXPECT_EQ(f.txtFurnitureCost[2].Text(), "0");
        f.cmbLeased[2].userSelect("Owned");
        EXPECT_EQ(f.txtLeased[2].Text(), "0");
        f.chkAccomdationYes[2].click();  // clearing disables and keeps the amounts
        EXPECT_FALSE(f.cmbMetro[2].Enabled());
        EXPECT_FALSE(f.txtLeased[2].Enabled());
        EXPECT_EQ(f.txtFurnitureCost[2].Text(), "0");
        f.cmdCancel.click();
    });
    // Cancel after all these edits must leave the table without a row.
    EXPECT_EQ(rows(*dbs.tds, "SELECT COUNT(*) FROM " + table()), "0");
}

TEST_F(RentFreeTest, LoadsAStoredRowAndTheLegacyCityClass) {
    // June has a full set of values, while July and August leave most columns out, so the
    // fallbacks of the loading are exercised. Only July has the older city mark set to true.
    insertRow(*dbs.tds, table(),
              {{"Empid", "E1"},
               {"Accom_UnAccom_6", true},
               {"Furnished_UnFurnished_6", false},
               {"Owned_Leased_6", true},
               {"New_Metro_UnMetro_6", 2},
               {"LeasePaid_6", 12000.0},
               {"FurnitureCost_6", 4500.0},
               {"Metro_UnMetro_7", true},
               {"Furnished_UnFurnished_8", true}});
    open("E1", [](frmRentFreeAccomdation& f) {
        // June is window row 2: ticked, unfurnished, leased, other city, the
        // stored amounts standing after the rules of the loading.
        EXPECT_EQ(f.chkAccomdationYes[2].Value(), ui::vbChecked);
        EXPECT_EQ(f.cmbFurnishedYN[2].Text(), "Un Furnished");
        EXPECT_EQ(f.cmbLeased[2].Text(), "Lease");
        EXPECT_EQ(f.cmbMetro[2].Text(), "Others");
        EXPECT_EQ(f.txtLeased[2].Text(), "12000");
        EXPECT_EQ(f.txtFurnitureCost[2].Text(), "4500");
        // July: no class of its own, the legacy mark gives "10 lac <25 Lac";
        // cleared marks read unfurnished and owned, empty amounts 0.
        EXPECT_EQ(f.cmbMetro[3].Text(), "10 lac <25 Lac");
        EXPECT_EQ(f.cmbFurnishedYN[3].Text(), "Un Furnished");
        // Row 4 is August, whose furnished mark was stored as true.
        EXPECT_EQ(f.cmbFurnishedYN[4].Text(), "Furnished");
        EXPECT_EQ(f.cmbLeased[3].Text(), "Owned");
        EXPECT_EQ(f.txtLeased[3].Text(), "0");
        EXPECT_EQ(f.cmbMetro[4].Text(), ">25 Lac");
        // Ok without an edit stores what the loading showed, so the values below also test the
        // round trip.
        f.cmdOk.click();
    });
    EXPECT_EQ(month(6), "True|False|True|2|12000|4500");
    // The 1 for July came from the older mark and now stands in the newer column.
    EXPECT_EQ(month(7), "False|False|False|1|0|0");
    EXPECT_EQ(month(8), "False|True|False|0|0|0");
    // The older mark is left as it was, and the count of 1 shows that saving updated the row and
    // did not add a second.
    EXPECT_EQ(rows(*dbs.tds, "SELECT Metro_UnMetro_7, COUNT(*) FROM " + table()), "True|1");
}

}  // namespace
}  // namespace tds::windows_test
