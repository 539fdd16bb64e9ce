// The list fillers and list utilities on real lists and databases.
#include "selection/list_utilities.h"

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "selection/selection_fixture_test.h"
#include "selection/selection_records.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using selection_test::SelectionTest;

// A form with one control for each branch under test. List has check boxes and passes every mark
// change to SyncAllItemCheck, so the tests exercise the rule through the control's own event.
class ListForm : public ui::Form {
  public:
    ListForm() : Form("ListForm") {
        // Less the 300 the filler subtracts, this leaves a round 3000 for the percentage widths.
        List.Width(3300);
        List.Checkboxes(true);
        // No All row is passed, so the rule falls back to row 1 of the list.
        List.onItemCheck = [this](ui::ListItem& item) { SyncAllItemCheck(item, List); };
    }
    ui::ListView List{this, "List"};
    ui::ComboBox Combo{this, "Combo"};
    ui::TextBox Box{this, "Box"};
    ui::PictureBox Pic{this, "Pic"};
    ui::FormsComboBox Banks{this, "Banks"};
    ui::FlexGrid Grid{this, "Grid"};
    ui::EmpList Employees{this, "Employees"};
    ui::EmployeeList Untouched{this, "Untouched"};
};

// The keys and texts of a list, "key=text" joined by "|", checked rows marked "*".
std::string rowsOf(ui::ListView& list) {
    std::string text;
    for (int i = 1; i <= list.count(); ++i) {
        ui::ListItem& row = list.item(i);
        if (i > 1) text += "|";
        text += (row.Checked() ? "*" : "") + row.Key() + "=" + row.Text();
    }
    return text;
}

// GoogleTest builds a new fixture for each test, so every test starts with a fresh form and no
// rows or marks from another.
class ListUtilitiesTest : public SelectionTest {
  protected:
    // The list width 500 and the "first" flag are passed but have no effect on a list view.
    void fill(const std::string& sql, bool allRow = true, bool clearFirst = true) {
        AddRecordsInListBoxesForm2(form.List, sql, *dbs.temp, "Bcode,Bdescription", "0,100", allRow,
                                   "All Branches", 500, true, clearFirst);
    }
    ListForm form;
};

// Checks the row keys, the Null description and the single column that two named fields produce.
TEST_F(ListUtilitiesTest, ListViewGetsItsAllRowAndOneKeyedRowPerRecord) {
    addMasters();
    // A Null description must come out as empty text, which is why the last expected row ends in
    // "=".
    insertRow(*dbs.temp, "Branch", {{"BCode", "B04"}, {"BDescription", vb::null}});
    fill("Select BCode,BDescription from Branch order by BCode");
    EXPECT_EQ(rowsOf(form.List),
              "All Branches=All Branches|QelvarKeyB01=Pune|QelvarKeyB02=Agra|"
              "QelvarKeyB03=Mumbai|QelvarKeyB04=");
    ASSERT_EQ(form.List.columnCount(), 1);
    // (3300 - 300) * 100 / 100.
    EXPECT_DOUBLE_EQ(form.List.column(1).width, 3000);
    EXPECT_TRUE(driver->msgBoxes().empty());

    // Without clearing, the rows are added below; an empty query adds the All row alone.
    fill("Select BCode,BDescription from Branch where BCode='none'", true, true);
    // This call clears the list first, so the five earlier rows are gone and only the new All row
    // stands.
    EXPECT_EQ(rowsOf(form.List), "All Branches=All Branches");
}

// Covers the two ways a fill can stop: the query fails before the list is touched, or a row is
// refused halfway through.
TEST_F(ListUtilitiesTest, FailuresAreShownAndKeepWhatWasThere) {
    addMasters();
    fill("Select BCode,BDescription from Branch order by BCode", false);
    // A query that cannot run leaves the list as it was.
    fill("Select BCode,BDescription from NoSuchTable");
    // The failed call asked for clearing and an All row, yet the three rows remain because the
    // query is opened before either step.
    EXPECT_EQ(rowsOf(form.List), "QelvarKeyB01=Pune|QelvarKeyB02=Agra|QelvarKeyB03=Mumbai");
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt.find("Error 3078 ("), 0u);
    // 10 is the step marker set before the query is opened, so it shows that the failure happened
    // there.
    EXPECT_NE(driver->msgBoxes()[0].prompt.find(
                  ") in procedure AddRecordsInListBoxesForm2 of Module SubFunc at Line 10"),
              std::string::npos);

    // A repeated code ends the filling at that row.
    insertRow(*dbs.temp, "Branch", {{"BCode", "B01"}, {"BDescription", "Zeta"}});
    // Sorted by description, the order is Agra, Mumbai, Pune, Zeta. Zeta repeats the key of Pune,
    // so it is the row refused, after the other three have been added.
    fill("Select BCode,BDescription from Branch order by BDescription");
    EXPECT_EQ(rowsOf(form.List),
              "All Branches=All Branches|QelvarKeyB02=Agra|QelvarKeyB03=Mumbai|QelvarKeyB01=Pune");
    EXPECT_EQ(driver->msgBoxes().size(), 2u);
}

// A drop-down combo ignores the clear and All row arguments: "kept" survives and no "All" appears,
// which gives 1 + 3 entries.
TEST_F(ListUtilitiesTest, ComboBoxGetsTheFirstFieldOfEveryRecord) {
    addMasters();
    form.Combo.AddItem("kept");
    AddRecordsInListBoxesForm2(form.Combo, "Select BDescription from Branch order by BCode",
                               *dbs.temp, "", "", true, "All", 0, true, true);
    ASSERT_EQ(form.Combo.ListCount(), 4);
    EXPECT_EQ(form.Combo.List(0), "kept");
    EXPECT_EQ(form.Combo.List(3), "Mumbai");
}

// The first call clears and puts the All row last; the second appends with the All row first and a
// single column.
TEST_F(ListUtilitiesTest, FormsBoxGetsEveryNamedColumnAndItsAllRow) {
    addMasters();
    auto& box = form.Banks;
    box.AddItem("old");
    // The query returns three columns but only two are named, so the third cell of a row reads
    // empty. The names differ in case from the query's to show that case does not matter.
    const std::string sql = "Select BCode,BDescription,RegCode from Branch order by BCode";
    AddRecordsInListBoxesForm2(box, sql, *dbs.temp, "bcode,BDESCRIPTION", "0,100", true, "All",
                               2500, false, true);
    ASSERT_EQ(box.ListCount(), 4);
    EXPECT_EQ(box.List(0, 0) + "/" + box.List(0, 1) + "/" + box.List(0, 2), "B01/Pune/");
    EXPECT_EQ(box.List(3, 0) + "/" + box.List(3, 1), "All/All");  // last: not asked first
    EXPECT_EQ(box.ColumnCount(), 2);
    EXPECT_EQ(box.ColumnWidths(), "0,100");
    EXPECT_DOUBLE_EQ(box.ListWidth(), 2500);
    // List indexes count from 0, so this picks the second record: the text comes from column 2 and
    // the value from column 1.
    box.ListIndex(1);
    EXPECT_EQ(box.Text(), "Agra");
    EXPECT_EQ(box.Value(), "B02");

    AddRecordsInListBoxesForm2(box, sql, *dbs.temp, "BCode", "100", true, "All", 0, true, false);
    // Four rows kept, then one All row and three records; the new All row is therefore at index 4.
    EXPECT_EQ(box.ListCount(), 8);
    EXPECT_EQ(box.List(4, 0), "All");
    EXPECT_EQ(box.TextColumn(), 1);
    EXPECT_DOUBLE_EQ(box.ListWidth(), 2500);  // 0 leaves it
}

// The field names "a,b" and "x,y" match no column of the query, which proves that the names only
// set the column count.
TEST_F(ListUtilitiesTest, FlexGridKeepsItsHeaderAndTakesFieldsByPosition) {
    addMasters();
    auto& grid = form.Grid;
    grid.Width(2300);
    grid.TextMatrix(0, 0, "Code");
    AddRecordsInListBoxesForm2(grid, "Select BCode,BDescription from Branch where BCode='none'",
                               *dbs.temp, "a,b", "25,75", false, "", 0, false, false);
    // The spare row is removed even when there is no record, so just the header is left.
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Code");
    AddRecordsInListBoxesForm2(grid, "Select BCode,BDescription from Branch order by BCode",
                               *dbs.temp, "x,y", "25,75", false, "", 0, false, false);
    // The header and three records. The second fill reuses the grid and starts its data again at
    // row 1.
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(3, 0) + "/" + grid.TextMatrix(3, 1), "B03/Mumbai");
    // (2300 - 300) * 75 / 100.
    EXPECT_DOUBLE_EQ(grid.ColWidth(1), 1500);
    EXPECT_EQ(grid.FixedCols(), 0);
}

// Formatting is reached through ShowDialogForm, which also shows that the non-modal path loads the
// form without making it visible.
TEST_F(ListUtilitiesTest, EmployeeGridsGetTheirLookUnlessTaggedOut) {
    form.Untouched.Tag("DONTPROCESS");
    // A negative position, so that the move back to 0 can be seen.
    form.Left(-300);
    ShowDialogForm(form, false);
    EXPECT_TRUE(form.Loaded());
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_EQ(form.BorderStyle(), ui::vbFixedDialog);
    EXPECT_FALSE(form.ShowIcon());
    EXPECT_DOUBLE_EQ(form.Left(), 0);
    EXPECT_EQ(form.Employees.MarqueeStyle(), 2);
    EXPECT_EQ(form.Employees.BorderStyle(), 1);
    EXPECT_DOUBLE_EQ(form.Employees.RowHeight(), 315);
    EXPECT_EQ(form.Employees.HeadLines(), 2);
    EXPECT_EQ(form.Employees.Appearance(), 1);
    // The tagged grid keeps values that differ from the applied look (2 and 315), so a skipped tag
    // test would show here.
    EXPECT_EQ(form.Untouched.MarqueeStyle(), 0);
    EXPECT_DOUBLE_EQ(form.Untouched.RowHeight(), 225);
}

TEST_F(ListUtilitiesTest, CheckedItemsBecomeAnSqlValueList) {
    auto& list = form.List;
    list.addItem("All", "All");
    list.addItem("QelvarKeyB01", "Pune");
    list.addItem("QelvarKeyO'K", "O'Kelly's");
    // Holds the prefix twice in different letter case; both must go, leaving X.
    list.addItem("QelvarKeyqelvarkeyX", "Mixed");
    struct Case {
        std::vector<bool> checks;
        bool useKeys;
        std::string quote;
        bool firstMeansAll;
        std::string expected;
    };
    // The first two cases differ only in the last flag: with it, a checked row 1 stands for the
    // other three and is left out; without it, row 1 is an ordinary row whose key "All" has no
    // prefix to remove.
    const Case cases[] = {
        {{true, false, false, false}, true, "'", true, "'B01','O''K','X'"},
        {{true, false, false, false}, true, "'", false, "'All'"},
        {{false, true, false, true}, true, "'", true, "'B01','X'"},
        {{false, false, true, false}, false, "", true, "O''Kelly''s"},
        {{false, false, false, false}, true, "'", true, ""},
        {{true, true, false, false}, false, "", false, "All,Pune"},
    };
    for (const auto& c : cases) {
        // Every case sets all four marks, so nothing carries over from the case before. Rows count
        // from 1, the vector from 0.
        for (int i = 1; i <= 4; ++i) list.item(i).Checked(c.checks[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(GetCheckedListItems(list, c.useKeys, c.quote, c.firstMeansAll), c.expected);
    }
    // A control that is not a list view gives empty text, not an error.
    EXPECT_EQ(GetCheckedListItems(form.Combo, true, "'", true), "");
}

// Follows one list through a chain of clicks; each step starts from the marks the previous one
// left.
TEST_F(ListUtilitiesTest, AllRowStaysConsistentWithTheOtherRows) {
    auto& list = form.List;
    list.addItem("All", "All").Checked(true);
    for (const char* code : {"QelvarKeyA", "QelvarKeyB", "QelvarKeyC"}) list.addItem(code, code);
    form.Show();
    // One character per row in list order, "x" for checked, so the All row is the first character.
    auto marks = [&] {
        std::string m;
        for (int i = 1; i <= list.count(); ++i) m += list.item(i).Checked() ? "x" : ".";
        return m;
    };
    list.userCheck(list.item(1), false);  // the All row cannot be cleared by clicking it
    EXPECT_EQ(marks(), "x...");
    list.userCheck(list.item(4), true);
    EXPECT_EQ(marks(), "...x");
    list.userCheck(list.item(2), true);
    // Unchecking row 4 while row 2 is still checked must leave row 2 alone.
    list.userCheck(list.item(4), false);
    EXPECT_EQ(marks(), ".x..");
    list.userCheck(list.item(2), false);  // nothing checked at all
    // Clearing the last ordinary row does not bring the All row back.
    EXPECT_EQ(marks(), "....");
    list.userCheck(list.item(3), true);
    list.userCheck(list.item(1), true);
    EXPECT_EQ(marks(), "x...");
}

TEST_F(ListUtilitiesTest, EmployeeWhereClauseJoinsTheListsGiven) {
    EXPECT_EQ(GetEmployeeFilterWhere("", "", "", "", ""), "");
    // Three blanks stand before the column name: two end " where  " and one begins the condition.
    EXPECT_EQ(GetEmployeeFilterWhere("", "", "'G1'", "", ""), " where   GCode in ('G1')");
    EXPECT_EQ(GetEmployeeFilterWhere("'B1'", "'DP1'", "'G1'", "'D1'", "'E1','E2'"),
              " where   BCode in ('B1') and  DPCode in ('DP1') and  GCode in ('G1') and  DCode in "
              "('D1') and  EmpId in ('E1','E2')");
}

TEST_F(ListUtilitiesTest, MaxFieldValueIsASmallWholeNumber) {
    auto& company = *dbs.company;
    // Takes the number after the first letter, so "P7" counts as 7.
    const std::string expr = "val(Mid(PayMasterCode,2))";
    // With no rows the maximum is Null, which reads as 0.
    EXPECT_EQ(GetMaxFieldValue(expr, "SupplimentaryPayments", company), 0);
    for (const char* code : {"P7", "P2"})
        insertRow(company, "SupplimentaryPayments", {{"PayMasterCode", code}});
    EXPECT_EQ(GetMaxFieldValue(expr, "SupplimentaryPayments", company), 7);
    insertRow(company, "PayrollData", {{"Monthval", 40000}});
    // 40000 is above 32767, the largest 16-bit value, and the error is expected to reach the
    // caller untrapped.
    EXPECT_EQ(testing::vbErrorNumber([&] { GetMaxFieldValue("Monthval", "PayrollData", company); }),
              vb::kOverflow);
}

TEST_F(ListUtilitiesTest, LeadingAndOfAHostConditionIsDropped) {
    // The cases cover blank text, an "and" followed by a blank or a parenthesis, a second "and"
    // that must stay, and a word that merely begins with those letters.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {" and GCode <> 'G9'", "GCode <> 'G9'"},
        {" AND (GCode <> 'G8' and GCode <> 'G9')", "(GCode <> 'G8' and GCode <> 'G9')"},
        {" and GCode <> 'G8' and GCode <> 'G9'", "GCode <> 'G8' and GCode <> 'G9'"},
        {"Android = 1", "Android = 1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(withoutLeadingAnd(text), expected) << text;
    // The leading "and" gives way to " where ", while an empty condition yields no clause at all.
    EXPECT_EQ(gradeWhereClause(" and GCode <> 'G8' and GCode <> 'G9'"),
              " where GCode <> 'G8' and GCode <> 'G9'");
    EXPECT_EQ(gradeWhereClause(""), "");
}

TEST_F(ListUtilitiesTest, StripesNeedARowAndTheHeaderTurnsFlat) {
    form.Pic.BackColor(ui::RGB(225, 236, 236));
    SetListViewGridLines(form.List, form.Pic);
    // With no rows the stripe colour is left at -1, but the header has already changed.
    EXPECT_EQ(form.List.StripeColor(), -1);
    EXPECT_FALSE(form.List.HeaderButtons());
    form.List.addItem("k", "row");
    // Now that a row exists the colour is taken over and the picture box hidden. This second call
    // also inverts the header again, so the header is checked only after the first.
    SetListViewGridLines(form.List, form.Pic);
    EXPECT_EQ(form.List.StripeColor(), ui::RGB(225, 236, 236));
    EXPECT_FALSE(form.Pic.Visible());
}

TEST_F(ListUtilitiesTest, SelectAllTextSelectsTheWholeBox) {
    form.Box.Text("E100");
    SelectAllText(form.Box);
    EXPECT_EQ(form.Box.SelText(), "E100");
}

}  // namespace
}  // namespace tds
