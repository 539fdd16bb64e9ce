// The selection dialogs' reads on the small employer of the selection tests:
// the constraint lists as each fills them, and the employees, names and tax
// marks the employee dialog lists.
#include "selection/selection_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/db/database.h"
#include "platform/ui/list_view.h"
#include "selection/selection_fixture_test.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using selection_test::SelectionTest;

// A bare window to own the list under test. The Form base is built before List, which takes it as
// its parent, and List before the constructor body, which can therefore switch its checkboxes on.
class ListsForm : public ui::Form {
  public:
    ListsForm() : Form("ListsForm") { List.Checkboxes(true); }
    ui::ListView List{this, "List"};
};

// The rows of a list, "key=text" joined by "|".
std::string rowsOf(ui::ListView& list) {
    std::string text;
    // Items are counted from 1, so the separator is put before the second row and those after it.
    // Key, text and order are thus all compared in one string.
    for (int i = 1; i <= list.count(); ++i) {
        if (i > 1) text += "|";
        text += list.item(i).Key() + "=" + list.item(i).Text();
    }
    return text;
}

std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& v : values) text += (text.empty() ? "" : ",") + v;
    return text;
}

// The same in sorted order, for a statement that names no order.
std::string sortedJoined(std::vector<std::string> values) {
    // Sorts as text, so "E10" comes before "E2" and the expected strings have to be written that
    // way. The vector is a copy, and the caller's order stays as it was.
    std::sort(values.begin(), values.end());
    return joined(values);
}

using SelectionRecordsTest = SelectionTest;

// Runs each fill on a list that already holds a row and compares the whole content afterwards. The
// extra branch B09 exists in the Temp DB alone, so "Surat" may appear only in the case that reads
// from there.
TEST_F(SelectionRecordsTest, EachConstraintListIsFilledAfreshByDescription) {
    addMasters();
    // The Temp DB's copy of the masters differs from the company's, so each
    // case shows which database its list came from.
    insertRow(*dbs.temp, "Branch",
              {{"BCode", "B09"}, {"BDescription", "Surat"}, {"RegCode", "R1"}});
    using Fill = std::function<void(ui::ListView&)>;
    struct Case {
        const char* what;
        Fill fill;
        std::string rows;
    };
    // The expected rows follow the descriptions and not the codes: Agra, Mumbai, Pune stand as
    // B02, B03, B01. The lambdas capture by reference, which holds because they run inside this
    // test.
    const Case cases[] = {
        {"every branch", [&](ui::ListView& l) { fillBranchList(l, *dbs.company, ""); },
         "All Branches=All Branches|QelvarKeyB02=Agra|QelvarKeyB03=Mumbai|QelvarKeyB01=Pune"},
        {"the branches of one region",
         [&](ui::ListView& l) { fillBranchList(l, *dbs.temp, "'R1'"); },
         "All Branches=All Branches|QelvarKeyB03=Mumbai|QelvarKeyB01=Pune|QelvarKeyB09=Surat"},
        {"the branches of two regions",
         [&](ui::ListView& l) { fillBranchList(l, *dbs.company, "'R2','R1'"); },
         "All Branches=All Branches|QelvarKeyB02=Agra|QelvarKeyB03=Mumbai|QelvarKeyB01=Pune"},
        {"a region without branches",
         [&](ui::ListView& l) { fillBranchList(l, *dbs.company, "'R3'"); },
         "All Branches=All Branches"},
        {"departments", [&](ui::ListView& l) { fillDepartmentList(l, *dbs.company); },
         "All Departements=All Departements|QelvarKeyDP1=Accounts|QelvarKeyDP2=Works"},
        {"grades less the disabled",
         [&](ui::ListView& l) { fillGradeList(l, *dbs.company, " and GCode <> 'G9'"); },
         "All Grades=All Grades|QelvarKeyG2=Manager|QelvarKeyG1=Officer"},
        {"grades less two disabled",
         [&](ui::ListView& l) {
             // The leading "AND" is in capitals here and must still be dropped, while the inner
             // "and" stays. The clause becomes " where GCode <> 'G9' and GCode <> 'G2'", which
             // leaves G1 of the three grades.
             fillGradeList(l, *dbs.company, " AND GCode <> 'G9' and GCode <> 'G2'");
         },
         "All Grades=All Grades|QelvarKeyG1=Officer"},
        {"every grade", [&](ui::ListView& l) { fillGradeList(l, *dbs.company, ""); },
         "All Grades=All Grades|QelvarKeyG9=Apprentice|QelvarKeyG2=Manager|QelvarKeyG1=Officer"},
        {"designations", [&](ui::ListView& l) { fillDesignationList(l, *dbs.company); },
         "All Designations=All Designations|QelvarKeyD01=Clerk"},
        {"regions", [&](ui::ListView& l) { fillRegionList(l, *dbs.company, true); },
         "All Regions=All Regions|QelvarKeyR3=East|QelvarKeyR2=North|QelvarKeyR1=West"},
        {"regions without the All row",
         [&](ui::ListView& l) { fillRegionList(l, *dbs.company, false); },
         "QelvarKeyR3=East|QelvarKeyR2=North|QelvarKeyR1=West"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListsForm form;
        // If a fill only appended, this row would stand first in the result and the comparison
        // would fail.
        form.List.addItem("QelvarKeyOLD", "left from before");
        c.fill(form.List);
        EXPECT_EQ(rowsOf(form.List), c.rows);
    }
    // A failing query shows a message box instead of throwing, so an empty record of boxes is what
    // proves that every statement ran.
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(SelectionRecordsTest, AListWhoseQueryFailsIsShownAndKept) {
    addMasters();
    ListsForm form;
    // The first fill leaves a content that is neither empty nor the full branch list, so the later
    // check can tell a kept list from a cleared or refilled one.
    fillBranchList(form.List, *dbs.temp, "'R2'");
    dbs.temp->Execute("DROP TABLE Branch");
    fillBranchList(form.List, *dbs.temp, "");
    EXPECT_EQ(rowsOf(form.List), "All Branches=All Branches|QelvarKeyB02=Agra");
    // Has to stop the test when it fails, because the next check reads the first box.
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("in procedure AddRecordsInListBoxesForm2"),
              std::string::npos);
}

TEST_F(SelectionRecordsTest, EmployeesOfAMonthUnderTheConditions) {
    addEmployer();
    struct Case {
        std::vector<std::string> conditions;
        std::string ids;
    };
    // Without conditions no WHERE clause is made and all four employees come back. Excluding G9
    // removes E2. The last case finds nobody because the conditions are joined by "and", so an
    // employee must meet both the branch and the department.
    const Case cases[] = {
        {payMasterConditions("", "", "", "", ""), "E1,E10,E2,O'Neil"},
        {payMasterConditions("", "", "", "", " and GCode <> 'G9'"), "E1,E10,O'Neil"},
        {payMasterConditions("'B01'", "'DP1'", "'G1','G2'", "'D01'", ""), "E1,O'Neil"},
        // The host's condition may name the employee's columns qualified.
        {payMasterConditions("", "", "", "", " and Employee.GCode in ('G2')"), "O'Neil"},
        {payMasterConditions("'B02'", "'DP2'", "", "", ""), ""},
    };
    for (const auto& c : cases) {
        // The statement itself is the trace text, so a failing case shows the SQL that was run.
        SCOPED_TRACE(payMasterEmployeesSql("201504", c.conditions));
        EXPECT_EQ(sortedJoined(payMasterEmployees(*dbs.temp, "201504", c.conditions)), c.ids);
    }
    // The list fills show a failed query to the user, whereas this read lets the error out for its
    // caller to handle.
    EXPECT_THROW(payMasterEmployees(*dbs.temp, "201507", {}), vb::VbError);
}

TEST_F(SelectionRecordsTest, NamesOfTheEmployeesFoundInTheHostsOrder) {
    addEmployer();
    // The doubled apostrophe in 'O''Neil' stands for one, so it matches the stored id O'Neil. That
    // id is first in the list but second in the result, which shows that the order comes from the
    // sort clause.
    const auto names =
        employeeNames(*dbs.company, "'O''Neil','E1','E4'", " order by Employee.EmpId");
    ASSERT_EQ(names.size(), 2u);  // E4 has no Employee row
    EXPECT_EQ(names[0].empId, "E1");
    EXPECT_EQ(names[0].firstName + "|" + names[0].middleName + "|" + names[0].lastName,
              "Asha|K|Rao");
    EXPECT_EQ(names[1].empId, "O'Neil");
    EXPECT_EQ(names[1].firstName + "|" + names[1].middleName + "|" + names[1].lastName,
              "Conor||O'Neil");  // a Null middle name reads as ""

    // With "desc" the same two employees change places, which rules out that the first order came
    // from the table alone.
    const auto reversed =
        employeeNames(*dbs.company, "'O''Neil','E1'", " order by Employee.EmpId desc");
    ASSERT_EQ(reversed.size(), 2u);
    EXPECT_EQ(reversed[0].empId, "O'Neil");
}

TEST_F(SelectionRecordsTest, EmployeesWithTaxDeductedInAMonth) {
    addEmployer();
    // A negative amount counts as tax deducted too, since the statement asks for a value other
    // than zero.
    insertRow(*dbs.temp, "PayDetails201504", {{"EmpId", "E1"}, {"DT30", -50.0}});
    // Compared unsorted, because this statement has its own ORDER BY; ids sort as text, so E10
    // follows E1 directly.
    EXPECT_EQ(joined(taxDeductedEmployees(*dbs.temp, "201504", bracketedColumn("DT30"))), "E1,E10");
    EXPECT_EQ(joined(taxDeductedEmployees(*dbs.temp, "201506", bracketedColumn("DT30"))), "");

    // A column name that could close its bracket is refused before any SQL is made.
    struct Case {
        // An error of 0 marks a name that is accepted; 5 is the number expected for each refusal.
        const char* name;
        int error;
    };
    for (const Case& c :
         {Case{"DT30", 0}, Case{"", 5}, Case{"DT30] from Employee --", 5}, Case{"[DT30", 5}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::vbErrorNumber([&] { bracketedColumn(c.name); }), c.error);
    }
}

}  // namespace
}  // namespace tds
