// The table services on real databases made from the schema.
#include "core/table_services.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/message_recorder_test.h"
#include "platform/db/database.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// The fixture's databases are real ones, so a test can check the rows a service leaves behind. The
// recorder keeps the message boxes it shows, so a test can also tell a reported failure from a
// quiet one.
class TableServicesTest : public tds::testing::DatabaseTest {
  protected:
    void SetUp() override {
        tds::testing::useTestDatabases(dbs);
        ui = testing_support::recordMessages();
    }
    // SetUp fills the context the services read, and one test even drops its TDS database.
    // Resetting it here keeps either state from reaching the next test.
    void TearDown() override { resetContext(); }

    // The cap is fixed at 100, which is why the expected rows below end in 100.
    void addSetting(db::Database& db, const std::string& head, const std::string& code,
                    bool singleUpdate = false) {
        insertRow(db, settings,
                  {{"EarningHead", head},
                   {"TDSCode", code},
                   {"IsSingleUpdate", singleUpdate},
                   {"MaximumExemption", 100.0}});
    }

    // Built from dbs, a base class member, so dbs is already constructed when this initializer
    // runs.
    const std::string settings = dbs.yearTable("TDSSettings");
    std::shared_ptr<ui::HeadlessDriver> ui;
};

TEST_F(TableServicesTest, TableExistsOnlyForTables) {
    EXPECT_TRUE(TableExists(dbs.tds, settings));
    // The lookup ignores letter case, while the next check shows that the year in the name must
    // match.
    EXPECT_TRUE(TableExists(dbs.tds, "tdssettings20162017"));
    EXPECT_FALSE(TableExists(dbs.tds, "TDSSettings20152016"));
    EXPECT_FALSE(TableExists(dbs.temp, "rptNewProjection2"));  // a stored query
    // A null database pointer answers false instead of failing.
    EXPECT_FALSE(TableExists(std::shared_ptr<db::Database>(), settings));
}

// On the tables and the column its callers name: the declarations and the
// refunds number their rows by TRA_PID.
TEST_F(TableServicesTest, GetMaxValueReadsTheColumnAsNumbers) {
    for (const char* base : {"tblDeclaration", "tblTDSAdjustments"}) {
        const std::string table = dbs.yearTable(base);
        // An empty table gives "1": the result is the next number to use, not the largest one
        // stored.
        EXPECT_EQ(GetMaxValue("", table, "TRA_PID"), "1") << table;
        // Compared as texts, "abc" would be the largest and "2" would stand above "10". Read as
        // numbers the largest is 10, so the next is 11, and the texts that are not whole numbers
        // neither win nor stop the reading.
        for (const char* id : {"1", "2", "10", "abc", "9x"})
            insertRow(*dbs.tds, table, {{"TRA_PID", id}});
        EXPECT_EQ(GetMaxValue("", table, "TRA_PID"), "11") << table;
    }
    EXPECT_TRUE(ui->msgBoxes().empty());
}

TEST_F(TableServicesTest, GetMaxValueShowsItsErrorAndReturnsEmpty) {
    // The missing table's error does not reach the caller as an exception. It is shown, and the
    // empty result is the caller's sign of failure.
    EXPECT_EQ(GetMaxValue("", "tblDeclaration19001901", "TRA_PID"), "");
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    EXPECT_TRUE(ui->msgBoxes()[0].prompt.starts_with("Error 3078 ("));
    EXPECT_TRUE(ui->msgBoxes()[0].prompt.ends_with(
        ") in procedure GetMaxValue of Module SubFunc at Line 3"));

    // With no database at all the same path is taken, with error 91. The message count goes to 2
    // because the first message is still recorded.
    context().TdsDatabase.reset();
    EXPECT_EQ(GetMaxValue("", dbs.yearTable("tblDeclaration"), "TRA_PID"), "");
    ASSERT_EQ(ui->msgBoxes().size(), 2u);
    EXPECT_TRUE(ui->msgBoxes()[1].prompt.starts_with("Error 91 ("));
}

TEST_F(TableServicesTest, WholeTableCopyReplacesTheTempCopy) {
    addSetting(*dbs.tds, "101", "T2-1-1", true);
    addSetting(*dbs.tds, "102", "T2-2-5");
    // This row is in the target alone. It must be gone afterwards, which proves that a whole copy
    // replaces the rows and does not add to them.
    addSetting(*dbs.temp, "999", "stale");
    std::string target;
    // The empty key column and value ask for the whole table. The target name goes in empty and
    // comes back as the source's own name.
    CopyTableToTempDB(settings, "", "", "'", target);
    EXPECT_EQ(target, settings);
    const std::string query =
        "SELECT EarningHead, TDSCode, IsSingleUpdate, MaximumExemption FROM " + settings +
        " ORDER BY EarningHead";
    EXPECT_EQ(rowsText(*dbs.temp, query), "101|T2-1-1|True|100;102|T2-2-5|False|100");
}

TEST_F(TableServicesTest, ColumnsTheTargetLacksAreSkipped) {
    // C is third in the source and second in the target, so a copy by position would misplace it.
    // Matching by name drops B, which the target lacks, and leaves D, which the source lacks, as
    // Null.
    dbs.tds->ExecuteScript("CREATE TABLE Src (A TEXT, B DOUBLE, C DATE)");
    dbs.temp->ExecuteScript("CREATE TABLE Src (A TEXT, C DATE, D TEXT)");
    dbs.tds->Execute("INSERT INTO Src VALUES ('x', 1.5, '2015-04-01')");
    CopyTableToTempDB("Src");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT * FROM Src"), "x|2015-04-01|Null");
}

TEST_F(TableServicesTest, KeyedCopyUpdatesTheMatchingRowOrAddsOne) {
    const std::string deposits = dbs.yearTable("DepositSalary");
    insertRow(*dbs.tds, deposits, {{"DepositId", 1}, {"IncomeTax", 500.0}, {"CustomId", "00001"}});
    insertRow(*dbs.tds, deposits, {{"DepositId", 2}, {"IncomeTax", 700.0}, {"CustomId", "00002"}});
    insertRow(*dbs.temp, "DepositSalary", {{"DepositId", 2}, {"IncomeTax", 1.0}});
    insertRow(*dbs.temp, "DepositSalary", {{"DepositId", 5}, {"IncomeTax", 5.0}});
    // The target has no year in its name, unlike the source, so it has to be passed in.
    std::string target = "DepositSalary";

    // Row 2 goes from 1 to 700 and gains its CustomId, while row 5 stays. A keyed copy does not
    // clear the table first, as a whole copy does.
    CopyTableToTempDB(deposits, "DepositId", "2", "", target);  // overwrites, adds nothing
    const std::string query =
        "SELECT DepositId, IncomeTax, CustomId FROM DepositSalary ORDER BY DepositId";
    EXPECT_EQ(rowsText(*dbs.temp, query), "2|700|00002;5|5|Null");

    CopyTableToTempDB(deposits, "DepositId", "1", "", target);  // no target row yet: added
    EXPECT_EQ(rowsText(*dbs.temp, query), "1|500|00001;2|700|00002;5|5|Null");

    CopyTableToTempDB(deposits, "DepositId", "42", "", target);  // no source row: no change
    EXPECT_EQ(rowsText(*dbs.temp, query), "1|500|00001;2|700|00002;5|5|Null");
}

// Gives the error number, or 0 when the copy succeeds, so a copy that wrongly succeeds fails the
// comparison too. Exceptions other than VbError pass through to the test framework.
int copyError(const std::function<void()>& copy) {
    try {
        copy();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

TEST_F(TableServicesTest, AFailedCopyIsReportedAndLeavesTheTargetAsItWas) {
    addSetting(*dbs.temp, "101", "T2-1-1");
    const std::string query = "SELECT EarningHead, TDSCode FROM " + settings;

    // The source table is missing: the delete is undone.
    dbs.tds->ExecuteScript("DROP TABLE " + settings);
    EXPECT_EQ(copyError([&] { CopyTableToTempDB(settings); }), db::kDbTableNotFound);
    EXPECT_EQ(rowsText(*dbs.temp, query), "101|T2-1-1");

    // A row the target refuses (a duplicate key) fails the whole copy.
    dbs.tds->ExecuteScript("CREATE TABLE Keys (K TEXT, V DOUBLE)");
    dbs.temp->ExecuteScript("CREATE TABLE Keys (K TEXT UNIQUE, V DOUBLE)");
    dbs.temp->Execute("INSERT INTO Keys VALUES ('old', 1)");
    // Either row alone would fit, but the second repeats the key 'a'. Finding just "old|1"
    // afterwards shows that the delete and the accepted insert were both undone.
    dbs.tds->Execute("INSERT INTO Keys VALUES ('a', 1), ('a', 2)");
    EXPECT_EQ(copyError([&] { CopyTableToTempDB("Keys"); }), db::kDbDuplicateKey);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT * FROM Keys"), "old|1");

    // A value of the wrong type fails it too, instead of losing the value.
    dbs.tds->Execute("DELETE FROM Keys");
    dbs.tds->ExecuteScript("CREATE TABLE Typed (V TEXT)");
    dbs.temp->ExecuteScript("CREATE TABLE Typed (V DOUBLE)");
    dbs.temp->Execute("INSERT INTO Typed VALUES (3)");
    // '12' converts to a number and 'twelve' does not. The target must keep its 3, with no trace
    // of the 12.
    dbs.tds->Execute("INSERT INTO Typed VALUES ('12'), ('twelve')");
    EXPECT_EQ(copyError([&] { CopyTableToTempDB("Typed"); }), db::kDbConversionError);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT * FROM Typed"), "3");
    // After three failed copies no transaction may stay open, or later writes to this database
    // would become part of it.
    EXPECT_EQ(dbs.temp->TransactionLevel(), 0);
}

TEST_F(TableServicesTest, AnEmptyCapCellIsCopiedAsTheMissingValue) {
    // The settings window stores a cap cell as it was typed: an empty one is an
    // empty text in a number column, and it must not stop every later copy.
    insertRow(*dbs.tds, settings, {{"EarningHead", "101"}, {"TDSCode", "T2-1-1"}});
    insertRow(*dbs.tds, settings, {{"EarningHead", "102"}, {"TDSCode", "T2-1-2"}});
    // Plain SQL puts a text in the number column.
    dbs.tds->Execute("UPDATE " + settings + " SET MaximumExemption = '' WHERE EarningHead = '101'");
    // A cell of blanks must count as empty too.
    dbs.tds->Execute("UPDATE " + settings +
                     " SET MaximumExemption = '  ' WHERE EarningHead = '102'");
    CopyTableToTempDB(settings);
    // The IsNull test separates a missing value from a 0 or an empty text, either of which would
    // come out as 'kept'.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT EarningHead, IIf(IsNull(MaximumExemption), 'Null', "
                       "'kept') FROM " +
                           settings + " ORDER BY EarningHead"),
              "101|Null;102|Null");
    EXPECT_TRUE(ui->msgBoxes().empty());
}

}  // namespace
}  // namespace tds
