/*
 * Drives the PAN list through its buttons and grid as a person would, with modal windows answered
 * by scripts. A script must be registered before the window it answers is shown, since ShowModal
 * returns only after the window closes. Most tests start from the same four employees and differ
 * in the ids they hand to the list. The last one reaches the list through the projection window
 * instead.
 */
#include "projection_windows/frm_pan_list.h"

#include <gtest/gtest.h>

#include "platform/os/process.h"
#include "platform/xls/xls_readers_test.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_projection_information.h"
#include "projection_windows/windows_fixture_test.h"

namespace tds::windows_test {
namespace {

class PanListTest : public WindowsTest {
  protected:
    // Shows the list for `ids`, an SQL value list, and runs `script` while it is open. The window
    // is closed here only if the script has not already done so.
    void inList(const std::string& ids, const std::function<void(FrmPANList&)>& script) {
        driver->whenModal<FrmPANList>(
            "FrmPANList",
            [&](FrmPANList& f) {
                script(f);
                if (f.Loaded()) f.CmdClose.click();
            },
            1);
        FrmPANList list;
        list.prpPanEmployeeList(ids);
        list.ShowModal();
    }
    // Joins columns 1 to 5 with |; column 6, the button, is left out.
    static std::string rowText(FrmPANList& f, int r) {
        std::string text;
        for (int c = 1; c <= 5; ++c) text += (c > 1 ? "|" : "") + f.fpGrid.GetText(c, r);
        return text;
    }
    // E1 alone has a valid PAN and E2 alone has the higher rate marked. E3's PAN is set to NULL
    // afterwards, so the tests cover a missing PAN as well as the malformed ones.
    void fourEmployees() {
        employee("E1", "ABCPR1234K");
        employee("E2", "BADPAN");
        employee("E3", "");
        employee("O'Neil", "ABCDE");
        dbs.company->Execute("UPDATE Employee SET PAN = NULL WHERE EmpId = 'E3'");
        higherRate("E2", true);
    }
};

TEST(SqlValueList, ValuesWithDoubledApostrophes) {
    EXPECT_EQ(parseSqlValueList("'E001','O''Neil', 'x'"),
              (std::vector<std::string>{"E001", "O'Neil", "x"}));
    EXPECT_EQ(parseSqlValueList(""), std::vector<std::string>{});
    // The text after the closing apostrophe has no further apostrophe, so it adds no value.
    EXPECT_EQ(parseSqlValueList("'a'); DROP TABLE Employee; --"), std::vector<std::string>{"a"});
}

// E1 is handed in but must not be listed, which leaves three rows for four ids. The NULL PAN of E3
// reads as empty text.
TEST_F(PanListTest, ListsTheInvalidPansWithTheirStatus) {
    fourEmployees();
    inList("'E1','E2','E3','O''Neil'", [](FrmPANList& f) {
        EXPECT_EQ(f.Caption(), "Qelvar PAN Verifier");
        EXPECT_EQ(f.fpGrid.GetText(4, 0), "Status");
        EXPECT_EQ(f.fpGrid.GetText(6, 0), "Show");
        ASSERT_EQ(f.fpGrid.MaxRows(), 3);
        std::vector<std::string> rows;
        for (int r = 1; r <= 3; ++r) rows.push_back(rowText(f, r));
        // Sorted so that the check does not depend on the order in which the employees are read.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{
                            "E2|Asha  Rao|BADPAN|Higher Rate is Marked|Tax would be calculated on  "
                            "Taxable Income as per under sec. 206AA",
                            "E3|Asha  Rao||Please Mark Higher Rate|Go to Projection setting and "
                            "click Higher Rate under sec. 206AA",
                            "O'Neil|Asha  Rao|ABCDE|Please Mark Higher Rate|Go to Projection "
                            "setting and click Higher Rate under sec. 206AA"}));
        EXPECT_EQ(f.fpGrid.cellFormat(6, 2).buttonText, "Show");
    });
}

// The two inputs reach an empty grid by different ways: no ids to read at all, and an id whose PAN
// is valid and is skipped.
TEST_F(PanListTest, EmptyListOrValidPansShowOnlyTheHeaders) {
    fourEmployees();
    for (const char* ids : {"", "'E1'"}) {
        inList(ids, [](FrmPANList& f) {
            EXPECT_EQ(f.fpGrid.MaxRows(), 0);
            EXPECT_EQ(f.fpGrid.GetText(1, 0), "Empid");
        });
    }
}

// The script ticks the higher rate for E3 and saves. The year's table then holds True while the
// open row still says it is unmarked, because the status is written at load alone.
TEST_F(PanListTest, ShowOpensTheSettingsAndTheRowKeepsItsStatus) {
    fourEmployees();
    driver->whenModal<frmProjectionInformation>("frmProjectionInformation",
                                                [](frmProjectionInformation& s) {
                                                    EXPECT_EQ(s.prpEmpid(), "E3");
                                                    EXPECT_EQ(s.prpEmpPAN(), "");
                                                    s.chkHigherTaxRate.click();
                                                    s.cmdSave.click();
                                                });
    inList("'E3'", [](FrmPANList& f) {
        f.fpGrid.clickCell(6, 1);
        EXPECT_EQ(f.fpGrid.GetText(4, 1), "Please Mark Higher Rate");
    });
    EXPECT_EQ(rows(*dbs.tds, "SELECT customisedtaxrate FROM " +
                                 dbs.yearTable("ProjectionInformation") + " WHERE Empid = 'E3'"),
              "True");
}

// The list is to read: a key pressed in a row's id, name, PAN, status or
// remarks (Space and Enter, a letter typed) changes nothing, and the row's
// "Show" still opens that employee's settings.
TEST_F(PanListTest, OnlyTheShowButtonsTakeAPersonsKeys) {
    fourEmployees();
    driver->whenModal<frmProjectionInformation>(
        "frmProjectionInformation",
        [](frmProjectionInformation& s) {
            EXPECT_EQ(s.prpEmpid(), "E2");
            s.cmdCancel.click();
        },
        1);
    inList("'E2'", [](FrmPANList& f) {
        // The row's text before the keys is the yardstick for all five columns, so a change made
        // in one column would show even if it landed in another.
        const std::string before = rowText(f, 1);
        for (int col = 1; col <= 5; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            f.fpGrid.clickCell(col, 1);
            f.fpGrid.pressKey(ui::vbKeySpace);
            f.fpGrid.pressKey(ui::vbKeyReturn);
            EXPECT_FALSE(f.fpGrid.typeText("x"));
            f.fpGrid.pressKey(ui::vbKeyDelete);
            EXPECT_FALSE(f.fpGrid.EditMode());
        }
        EXPECT_EQ(rowText(f, 1), before);
        // Opens the settings script registered above, whose expected id E2 shows that the keys did
        // not blank or alter the id cell.
        f.fpGrid.clickCell(6, 1);
    });
}

TEST_F(PanListTest, ExportOpensTheWorkbookAndAFailureIsReportedWithNothingOpened) {
    recordOpens();
    fourEmployees();
    inList("'E2','E3'", [](FrmPANList& f) { f.CmdExportResult.click(); });
    const auto opened = openedPaths(1);
    ASSERT_EQ(opened.size(), 1u);
    const auto sheets = xls::xlstest::readWithXlrd(opened[0], dbs.folder.path());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Sheet1");
    // Three rows are the header and the two employees, E2 and E3.
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[0][0], "Empid");
    EXPECT_EQ(sheets[0].rows[0][3], "Status");

    // An opener that cannot start: a workbook handed to it would be told
    // at once ("No program on this computer opens the file").
    os::setShellOpenProgram({dbs.folder.file("no-such-opener")});
    inList("'E2'", [](FrmPANList& f) {
        // An .xls sheet holds at most 65536 rows, so text in row 70000 makes the export fail.
        f.fpGrid.MaxRows(70000);
        f.fpGrid.SetText(1, 70000, "far down");
        f.CmdExportResult.click();
    });
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt.rfind("The list could not be exported.", 0), 0u);
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbCritical);
    // Still the one workbook from the first export: the failed export handed nothing to the
    // opener.
    EXPECT_EQ(openedSoFar().size(), 1u);
}

TEST_F(PanListTest, ShowListOfTheProjectionWindowListsThePaidEmployees) {
    fourEmployees();
    payrollMonth("201504", {{"E1"}, {"E2"}});
    // The filter names an employee outside the payroll month, so rows for E1 and E2 can come only
    // from the paid employees. It must also be unchanged at the end.
    context().PassedEmpsFilter = " where EmpId in ( 'E9')";
    driver->whenModal<FrmPANList>("FrmPANList", [](FrmPANList& f) {
        // Compares the length alone, so either order of the two ids passes.
        EXPECT_EQ(f.prpPanEmployeeList().size(), std::string("'E1','E2'").size());
        EXPECT_EQ(f.fpGrid.MaxRows(), 1);
        EXPECT_EQ(f.fpGrid.GetText(1, 1), "E2");
        f.CmdClose.click();
    });
    // Registered after the list's script but shown first: its Show List click opens the PAN list
    // on top, and Cancel is pressed once that list has closed.
    driver->whenModal<FrmProjection>("FrmProjection", [](FrmProjection& f) {
        f.cmdShowList.click();
        f.cmdCancel.click();
    });
    ui::defaultInstance<FrmProjection>().ShowModal();
    EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'E9')");
}

}  // namespace
}  // namespace tds::windows_test
