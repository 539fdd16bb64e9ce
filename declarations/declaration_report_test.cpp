// The declaration form (preview and mail, one page per employee, read back
// with pdftotext) and the employee-wise declaration report.
#include "declarations/declaration_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/frm_crystal_report_preview.h"
#include "core/report_output.h"
#include "declarations/declaration_fixture_test.h"
#include "declarations/frm_employee_declaration_report.h"
#include "platform/report/report.h"
#include "schema/schema.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "testing/read_back.h"

namespace tds::declarations_test {
namespace {

namespace fs = std::filesystem;

// Takes the place of the real mailer: it keeps the prefix it is called with and sends nothing, so
// the tests can compare the prefixes and then open the files left in the Mails folder.
class RecordingMailer : public ReportMailer {
  public:
    void SendReportMails(const std::string& prefix) override { prefixes.push_back(prefix); }
    std::vector<std::string> prefixes;
};

// Sets up three employees with their masters, a fixed sort order and a recording mailer on top of
// the declaration fixture. The tests below that use it rely on E1, E2 and E3 being there and on E2
// and E3 being free to exclude.
class ReportTest : public DeclarationTest {
  protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        const char* source = std::getenv("TDS_SOURCE_DIR");
        // The report templates are found through this variable. A failed assertion here ends SetUp
        // and skips the test body, while TearDown still runs.
        ASSERT_NE(source, nullptr);
        context().ReportPath = std::string(source) + "/templates";
        // With this order the pages follow the employee id and not the order of ids in a filter.
        context().SortKeysOnlyEmpIdName = " ORDER BY Employee.EmpId";
        registerReportMailer(&mailer);
        addMasters();
        addEmployee("E1", "Asha", "", "Rao");
        addEmployee("E2", "Ravi", "K", "Kumar");
        addEmployee("E3", "Meena", "", "Iyer");
    }
    void TearDown() override {
        // The registered mailer is a member of this fixture, so the registration has to go before
        // the fixture does; otherwise a pointer to a destroyed object would stay behind.
        registerReportMailer(nullptr);
        DeclarationTest::TearDown();
    }
    std::string mails(const std::string& name) const {
        return (fs::path(dbs.folder.path()) / "Mails" / name).string();
    }
    RecordingMailer mailer;
};

// The filter names E3 before E1, yet file 1 must hold E1 and file 2 E3, because the sort key of
// SetUp decides the order. Two employees make two files of a page each, so there must be no third.
TEST_F(ReportTest, TheFormMailsOnePagePerEmployeeOfTheFilter) {
    context().PassedEmpsFilter = " where EmpId in ( 'E3','E1')";
    MailDeclarationReport(context().PassedEmpsFilter);
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(mailer.prefixes, std::vector<std::string>{"Declaration "});
    const std::string first = testing::pdfText(mails("Declaration 1.rtf.pdf"));
    const std::string second = testing::pdfText(mails("Declaration 2.rtf.pdf"));
    EXPECT_EQ(testing::pdfPageCount(mails("Declaration 1.rtf.pdf")), 1);
    EXPECT_NE(first.find("Emp Code"), std::string::npos) << first;
    EXPECT_NE(first.find("E1"), std::string::npos) << first;
    EXPECT_NE(first.find("Financial Year 2015 - 2016"), std::string::npos) << first;
    EXPECT_NE(first.find("Vellore Tools Ltd"), std::string::npos) << first;
    EXPECT_NE(second.find("E3"), std::string::npos) << second;
    EXPECT_FALSE(fs::exists(mails("Declaration 3.rtf.pdf")));
    // The call works from its argument and must leave the shared filter as it found it.
    EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'E3','E1')");
}

TEST_F(ReportTest, AnEmptyFilterPreviewsEveryEmployeeWithAllMasters) {
    // Three employees were added; without its EmpPP row E2 falls out of the report, which leaves
    // the two pages expected below.
    dbs.temp->Execute("DELETE FROM EmpPP WHERE EmpId = 'E2'");
    long pages = 0;
    // The handler is registered before the report is shown, since a modal window holds the caller
    // until something closes it.
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            pages = f.CRView.PageCount();
            f.CRView.renderCurrentPage(dbs.folder.file("form.png"), 60);
            f.CmdClose.click();
        },
        1);
    ShowDeclarationReport("");
    EXPECT_EQ(pages, 2);
    EXPECT_GT(fs::file_size(dbs.folder.file("form.png")), 1000u);
    // The clause must be found exactly its own length before the end, so nothing may follow the
    // sort order. It also shows that the bare empid of the filter becomes Employee.EmpId.
    EXPECT_EQ(DeclarationFormSql(" where empid in ( 'E1')")
                  .find(" where Employee.EmpId in ( 'E1') ORDER BY Employee.EmpId"),
              DeclarationFormSql(" where empid in ( 'E1')").size() -
                  std::string(" where Employee.EmpId in ( 'E1') ORDER BY Employee.EmpId").size());
}

// Runs the whole window twice, first for "All" and then for "Made > Declared ". Row 1 has 100
// declared and 50 made, row 3 has 10 and 40, row 2 has nothing on either side and row 4 belongs to
// another employee, so each row tests a different reason to be printed or left out.
TEST_F(ReportTest, EmployeeWiseReportChoosesEmployeesAndRowsByType) {
    declare(1, "E1", "T6-4", 100, 50, vb::DateSerial(2015, 4, 1), "nsc");
    declare(2, "E1", "T14-1-21", 0, 0, vb::DateSerial(2015, 4, 1), "nothing");
    declare(3, "E1", "T14-1-22", 10, 40, vb::DateSerial(2015, 4, 1), "more made");
    declare(4, "E2", "T6-4", 900, 0, vb::DateSerial(2015, 4, 1), "other employee");
    // Rows saved by the multiple-entry grid or the import carry no remarks:
    // the head's description stands as their particulars.
    declare(5, "E1", "T14-1-3", 5000, 5000, vb::DateSerial(2015, 4, 1), "");
    declare(6, "E1", "T14-1-31", 8000, 9000, vb::DateSerial(2015, 4, 1));
    // Each row gets a description, including those with a remark, so the checks can tell whether
    // the remark or the description was printed.
    dbs.tds->Execute("UPDATE " + table() + " SET TDSHeadDescription = 'Head ' & TDSHead");
    // Row 5 has an empty remark and row 6 a Null one; both must fall back to the description.
    dbs.tds->Execute("UPDATE " + table() + " SET Remarks = Null WHERE TRA_PID = 6");
    // A leftover row that has to vanish when the table is refilled.
    insertRow(*dbs.temp, "tblDeclaration", {{"Empid", "stale"}});
    // Starts the shared filter at E2, so that finding E1 in it at the end proves the selection
    // replaced it.
    context().PassedEmpsFilter = " where EmpId in ( 'E2')";
    driver->whenModal<FrmSelectConstraints>("FrmSelectConstraints", [](FrmSelectConstraints& c) {
        c.Cancelled = false;
        c.Unload();
    });
    driver->whenModal<FrmSelectEmployees>("FrmSelectEmployees", [](FrmSelectEmployees& e) {
        EXPECT_EQ(e.FromMonth, "201504");
        EXPECT_EQ(e.ToMonth, "201603");
        // The id is in lower case while the rows hold E1, so the match must ignore case.
        e.Employees = " where EmpId in ( 'e1')";
        e.Cancelled = false;
        e.Hide();
    });
    std::vector<std::string> remarks;
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [&](FrmCrystalReportPreview& f) {
            EXPECT_EQ(f.prpFortheRptName, "rptEmployeeDeclaration.rpt");
            std::string text;
            // The bar after each text lets the checks look for a whole item: "|nsc|" does not
            // match a longer text that merely contains nsc.
            for (const auto& it : f.CRView.ReportSource()->page(1).items) text += it.text + "|";
            remarks.push_back(text);
            f.CmdClose.click();
        });
    frmEmployeeDeclarationReport w;
    driver->whenModal<frmEmployeeDeclarationReport>(
        "frmEmployeeDeclarationReport",
        [](frmEmployeeDeclarationReport& r) {
            EXPECT_EQ(r.Caption(), "Declaration Report");
            EXPECT_EQ(r.cmbdeclarationType.Text(), "All");
            r.cmdPrint.click();
            r.cmbdeclarationType.userSelect("Made > Declared ");
            r.cmdPrint.click();
            r.cmdClose.click();
        },
        1);
    w.ShowModal();
    ASSERT_EQ(remarks.size(), 2u);
    EXPECT_NE(remarks[0].find("|nsc|"), std::string::npos) << remarks[0];
    EXPECT_NE(remarks[0].find("|more made|"), std::string::npos) << remarks[0];
    EXPECT_EQ(remarks[0].find("nothing"), std::string::npos) << remarks[0];
    EXPECT_EQ(remarks[0].find("other employee"), std::string::npos) << remarks[0];
    EXPECT_NE(remarks[0].find("|Head T14-1-3|"), std::string::npos) << remarks[0];
    EXPECT_NE(remarks[0].find("|Head T14-1-31|"), std::string::npos) << remarks[0];
    // Row 1 has the remark "nsc", so its description must not be printed.
    EXPECT_EQ(remarks[0].find("|Head T6-4|"), std::string::npos) << remarks[0];
    EXPECT_NE(remarks[0].find("Employee Wise Declaration for Assessment Year 20162017"),
              std::string::npos);
    // Row 1 has less made than declared (50 against 100) and drops out of the second print; row 3
    // (40 against 10) stays.
    EXPECT_EQ(remarks[1].find("|nsc|"), std::string::npos) << remarks[1];
    EXPECT_NE(remarks[1].find("|more made|"), std::string::npos) << remarks[1];
    // The choice is the shared filter now; every row was copied, the stale one gone.
    EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'e1')");
    // All six declared rows are copied, those of E2 and the zero row included: the filter and the
    // type act in the query, not in the copy.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM tblDeclaration WHERE Empid <> 'stale'"),
              "6");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM tblDeclaration WHERE Empid = 'stale'"),
              "0");
}

// Row 2 is zero on both sides and appears in no case. Row 4 has 900 on both sides, so it counts
// under type 0 but not under type 2, where E1 and E2 together give just row 3. A blank filter
// takes all employees, and E3 without declarations gives an empty result.
TEST_F(ReportTest, TheEmployeeWiseQueryTakesTheFilterAndTheType) {
    declare(1, "E1", "T6-4", 100, 50, vb::DateSerial(2015, 4, 1), "declared more");
    declare(2, "E1", "T14-1-21", 0, 0, vb::DateSerial(2015, 4, 1), "nothing");
    declare(3, "E1", "T14-1-22", 10, 40, vb::DateSerial(2015, 4, 1), "made more");
    declare(4, "E2", "T6-4", 900, 900, vb::DateSerial(2015, 4, 1), "even");
    insertRow(*dbs.temp, "tblDeclaration", {{"Empid", "stale"}, {"TRA_PID", 99}});
    const struct {
        const char* filter;
        int type;
        const char* rows;
    } cases[] = {
        {" where EmpId in ( 'E1')", 0, "1;3"},    {" where EmpId in ( 'E1')", 1, "1"},
        {" where EmpId in ( 'e1','E2')", 2, "3"}, {" ", 0, "1;3;4"},
        {" where EmpId in ( 'E3')", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + std::to_string(c.type));
        prepareEmployeeDeclarationReport(c.filter, c.type);
        EXPECT_EQ(rowsText(*dbs.temp, "SELECT TRA_PID FROM qryDeclaration ORDER BY TRA_PID"),
                  c.rows);
        // The count stays at 4 in each pass: the copy replaces the rows, the stale one included,
        // and does not add to them.
        EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM tblDeclaration"), "4");
    }
}

// A cancel in the first selection window must end the print before the filter is changed or the
// table refilled, so the kept row and the E2 filter both survive.
TEST_F(ReportTest, CancelInTheSelectionWritesNothing) {
    insertRow(*dbs.temp, "tblDeclaration", {{"Empid", "kept"}});
    context().PassedEmpsFilter = " where EmpId in ( 'E2')";
    driver->whenModal<FrmSelectConstraints>("FrmSelectConstraints", [](FrmSelectConstraints& c) {
        c.Cancelled = true;
        c.Unload();
    });
    frmEmployeeDeclarationReport w;
    driver->whenModal<frmEmployeeDeclarationReport>(
        "frmEmployeeDeclarationReport",
        [](frmEmployeeDeclarationReport& r) {
            r.cmdPrint.click();
            r.cmdClose.click();
        },
        1);
    w.ShowModal();
    EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'E2')");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Empid FROM tblDeclaration"), "kept");
}

// The copy names the Temp DB by its path; a path with a quote in it stays a path.
TEST(DeclarationCopy, ATempDbPathWithAQuoteIsCopiedInto) {
    // This test does not use the fixture, so it fills the context itself. The folder is for the
    // Temp DB with the quote in its name, apart from the databases of TestDatabases.
    testing::TempFolder folder;
    const std::string odd = folder.file("O'Brien's temp.db");
    auto temp = schema::createTempDatabase(odd, "20162017");
    testing::TestDatabases dbs;
    resetContext();
    context().TdsDatabase = dbs.tds;
    // The context points at the oddly named database and not at dbs.temp, so the copy has to go
    // through that path.
    context().TempDatabase = temp;
    context().AssessmentYear = "20162017";
    insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"), {{"TRA_PID", 1}, {"Empid", "E1"}});
    CopyDeclarationsToTempDB();
    EXPECT_EQ(rowsText(*temp, "SELECT TRA_PID, Empid FROM tblDeclaration"), "1|E1");
    // Leaves no database of this test behind in the context for the next one.
    resetContext();
}

}  // namespace
}  // namespace tds::declarations_test
