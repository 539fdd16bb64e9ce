// The Temp DB's copies of the company's tables as the stand-in host keeps
// them: made equal where they differ, untouched where they agree, and all or
// nothing when a copy cannot be written.
#include "apps/tds/host_copies.h"

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

class HostCopiesTest : public tds::testing::DatabaseTest {
  protected:
    std::string both(const std::string& sql) {
        return rowsText(*dbs.company, sql) + " / " + rowsText(*dbs.temp, sql);
    }
};

TEST_F(HostCopiesTest, ACopyThatDiffersIsMadeEqualAndOneThatAgreesIsNotWritten) {
    // The host's copies as a folder leaves them: one bank in both, and
    // changes made to the company's tables alone since.
    for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
        insertRow(*db, "CompanyBank", {{"CBankId", "01"}, {"CBankDescription", "Main Branch"}});
        insertRow(*db, "Grade", {{"GCode", "G1"}, {"GDescription", "Staff"}});
        insertRow(*db, "PayrollData", {{"Monthval", 201604}, {"Locked", false}});
    }
    insertRow(*dbs.company, "CompanyBank",
              {{"CBankId", "02"}, {"CBankDescription", "Fort"}, {"BSRCode", "0510308"}});
    dbs.company->Execute("UPDATE PayrollData SET Locked = True");
    insertRow(*dbs.company, "2-1", {{"ID", 1}, {"Head", "Basic"}});
    insertRow(*dbs.temp, "Region", {{"RegCode", "R9"}, {"RegDescription", "Gone"}});
    dbs.company->Execute("UPDATE Grade SET GDescription = 'STAFF'");  // a letter case counts

    const auto rewritten = refreshHostCopies(*dbs.company, *dbs.temp);
    EXPECT_EQ(rewritten,
              (std::vector<std::string>{"Region", "Grade", "CompanyBank", "2-1", "PayrollData"}));
    EXPECT_EQ(both("SELECT CBankId, CBankDescription, BSRCode FROM CompanyBank ORDER BY CBankId"),
              "01|Main Branch|Null;02|Fort|0510308 / 01|Main Branch|Null;02|Fort|0510308");
    EXPECT_EQ(both("SELECT Monthval, Locked FROM PayrollData"), "201604|True / 201604|True");
    EXPECT_EQ(both("SELECT count(*) FROM Region"), "0 / 0");
    EXPECT_EQ(both("SELECT GDescription FROM Grade"), "STAFF / STAFF");
    EXPECT_EQ(both("SELECT ID, Head FROM [2-1]"), "1|Basic / 1|Basic");

    // Equal copies: nothing is written, so the file is left as it was.
    const auto before = dbs.temp->Changes();
    EXPECT_TRUE(refreshHostCopies(*dbs.company, *dbs.temp).empty());
    EXPECT_EQ(dbs.temp->Changes(), before);
}

TEST_F(HostCopiesTest, ACopyThatCannotBeWrittenLeavesEveryCopyAsItWas) {
    insertRow(*dbs.company, "CompanyBank", {{"CBankId", "02"}, {"CBankDescription", "Fort"}});
    insertRow(*dbs.company, "Grade", {{"GCode", "BAD"}});
    // A Temp DB whose Grade refuses the company's row; Employee lacks it
    // altogether and is passed over.
    dbs.temp->ExecuteScript(
        "DROP TABLE Grade; CREATE TABLE Grade (GCode TEXT CHECK (GCode <> 'BAD'), "
        "GDescription TEXT); DROP TABLE Employee;");
    insertRow(*dbs.company, "Employee", {{"EmpId", "E1"}});
    EXPECT_THROW(refreshHostCopies(*dbs.company, *dbs.temp), vb::VbError);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM CompanyBank"), "0");
    EXPECT_EQ(dbs.temp->TransactionLevel(), 0);

    dbs.company->Execute("DELETE FROM Grade");
    EXPECT_EQ(refreshHostCopies(*dbs.company, *dbs.temp), std::vector<std::string>{"CompanyBank"});
}

}  // namespace
}  // namespace tds::app
