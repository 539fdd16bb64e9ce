/*
 * Checks the copy of the year's declarations and the stored query over it against the fixture's
 * databases. SetUp fills the TDS year table and leaves a stale row in the Temp DB; the tests copy
 * the year 20162017 and compare rows joined as text, columns by | and rows by ;. The query test
 * has to copy first, because qryDeclaration reads the Temp DB's table.
 */
#include "projection_windows/declaration_report_data.h"

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"

namespace tds {
namespace {

using testing::rowsText;

class DeclarationReportDataTest : public ::testing::Test {
  protected:
    // The amounts cover the query's condition: 15000 + 0 and 0 + 800 pass, 0 + 0 does not. E1
    // takes the fixture's default first name, which the query test expects to be Asha.
    void SetUp() override {
        testing::addEmployee(dbs, {.empId = "E1"});
        testing::addEmployee(dbs, {.empId = "E2", .firstName = "Ravi"});
        declare(*dbs.tds, dbs.yearTable("tblDeclaration"), "E1", "T11-29-1", 15000, 0);
        declare(*dbs.tds, dbs.yearTable("tblDeclaration"), "E2", "T11-29-1", 0, 0);
        declare(*dbs.tds, dbs.yearTable("tblDeclaration"), "E2", "T11-29-2", 0, 800);
        // What an earlier report left in the Temp DB.
        declare(*dbs.temp, "tblDeclaration", "E9", "T11-29-9", 1, 1);
    }
    static void declare(db::Database& db, const std::string& table, const char* empId,
                        const char* head, double declared, double actual) {
        testing::insertRow(
            db, table,
            {{"Empid", empId}, {"TDSHead", head}, {"Decalartion", declared}, {"Actual", actual}});
    }
    std::string copied() {
        return rowsText(*dbs.temp,
                        "SELECT Empid, TDSHead, Decalartion, Actual FROM tblDeclaration "
                        "ORDER BY Empid, TDSHead");
    }
    testing::TestDatabases dbs;
};

TEST_F(DeclarationReportDataTest, TheYearsDeclarationsReplaceTheOldCopyEachTime) {
    for (int run = 0; run < 2; ++run) {  // the second copy finds the first detached
        copyReportDeclarations(*dbs.temp, dbs.tds->Name(), "20162017");
        EXPECT_EQ(copied(), "E1|T11-29-1|15000|0;E2|T11-29-1|0|0;E2|T11-29-2|0|800");
    }
}

// The old row must survive the failed year, although the copy clears the table before it inserts.
// The last copy attaches under the same name again, which needs the failed one to have detached.
TEST_F(DeclarationReportDataTest, AFailedCopyKeepsTheOldRowsAndDetaches) {
    const std::string before = copied();
    EXPECT_THROW(copyReportDeclarations(*dbs.temp, dbs.tds->Name(), "20172018"), vb::VbError);
    EXPECT_EQ(copied(), before);
    copyReportDeclarations(*dbs.temp, dbs.tds->Name(), "20162017");
    EXPECT_NE(copied(), before);
}

TEST_F(DeclarationReportDataTest, TheQueryKeepsDeclaredOrActualRowsOfTheHostsEmployees) {
    copyReportDeclarations(*dbs.temp, dbs.tds->Name(), "20162017");
    // The filters vary the letter case of both WHERE and the column name. E2's 0 + 0 row is in
    // none of the expected results.
    const std::pair<const char*, const char*> cases[] = {
        {"", "E1|T11-29-1|Asha;E2|T11-29-2|Ravi"},
        {" where EmpId in ( 'E2')", "E2|T11-29-2|Ravi"},
        {" WHERE empid = 'E1'", "E1|T11-29-1|Asha"},
    };
    for (const auto& [filter, expected] : cases) {
        setReportDeclarationQuery(*dbs.temp, filter);
        EXPECT_EQ(
            rowsText(*dbs.temp, "SELECT Empid, TDSHead, FName FROM qryDeclaration ORDER BY Empid"),
            expected)
            << filter;
    }
}

}  // namespace
}  // namespace tds
