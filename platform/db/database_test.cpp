// Recordsets, stored queries and transactions behave as DAO's do.
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"
#include "testing/vb_error_number.h"

namespace tds::db {
namespace {

using tds::testing::rowsText;

using tds::testing::vbErrorNumber;

class RecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::Create(folder.file("rs.db"));
        db->ExecuteScript(
            "CREATE TABLE emp (EmpId TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, "
            "Active BOOLEAN, Joined DATE, Pay DOUBLE, Grade INTEGER, Note TEXT DEFAULT 'new');"
            "INSERT INTO emp VALUES ('E1', 'Asha', -1, '2015-04-01', 1000.5, 1, NULL);"
            "INSERT INTO emp VALUES ('E2', 'Bala', 0, '2014-01-31', 2000, 2, 'x');"
            "INSERT INTO emp VALUES ('E3', 'Chitra', -1, NULL, NULL, 3, 'y');"
            "CREATE TABLE pp (EmpId TEXT COLLATE NOCASE, Name TEXT);"
            "INSERT INTO pp VALUES ('E2', 'b@x.in');");
    }
    tds::testing::TempFolder folder;
    std::shared_ptr<Database> db;
};

TEST_F(RecordsetTest, FieldsReadByDeclaredType) {
    auto rs = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'E1'");
    EXPECT_TRUE(rs("active").Value().isBoolean());
    EXPECT_TRUE(rs("Active").Value().toBool());
    ASSERT_TRUE(rs["JOINED"].isDate());
    EXPECT_EQ(rs["Joined"].toDate(), vb::DateSerial(2015, 4, 1));
    EXPECT_EQ(rs["Pay"].type(), vb::VarType::Double);
    EXPECT_EQ(rs["Grade"].type(), vb::VarType::Long);
    EXPECT_EQ(rs["Name"].type(), vb::VarType::String);
    EXPECT_TRUE(rs["Note"].isNull());
    EXPECT_EQ(rs.Fields(1).Name(), "Name");
    EXPECT_EQ(vbErrorNumber([&] { rs.Fields("Nope"); }), kDbItemNotFound);
    EXPECT_EQ(vbErrorNumber([&] { rs.Fields(99); }), kDbItemNotFound);
}

TEST_F(RecordsetTest, NavigationFollowsDao) {
    auto rs = db->OpenRecordset("SELECT EmpId FROM emp ORDER BY EmpId");
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.Bof());
    rs.MoveLast();
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(vbErrorNumber([&] { rs.MoveNext(); }), kDbNoCurrentRecord);
    EXPECT_EQ(vbErrorNumber([&] { rs["EmpId"]; }), kDbNoCurrentRecord);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());

    auto empty = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'none'");
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(vbErrorNumber([&] { empty.MoveFirst(); }), kDbNoCurrentRecord);
    empty.Close();
    EXPECT_EQ(vbErrorNumber([&] { empty.Eof(); }), kDbObjectClosed);
}

TEST_F(RecordsetTest, FindFirstWithJetCriteria) {
    auto rs = db->OpenRecordset("SELECT * FROM emp ORDER BY EmpId");
    rs.FindFirst("Name = 'CHITRA'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    rs.FindFirst("Active = True AND Pay > 500");
    EXPECT_EQ(rs["EmpId"].toString(), "E1");
    rs.FindNext("Active = True");
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    rs.FindFirst("Joined < #01/01/2015#");  // month/day/year
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
    rs.FindFirst("Name Like '*zz*'");
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs["EmpId"].toString(), "E2");  // the current record stays
    rs.FindLast("EmpId & Name = 'E1Asha'");
    EXPECT_EQ(rs["EmpId"].toString(), "E1");
}

TEST_F(RecordsetTest, EditUpdateWritesTheCurrentRecord) {
    auto rs = db->OpenRecordset("SELECT * FROM emp WHERE Active = True ORDER BY EmpId");
    ASSERT_TRUE(rs.Updatable());
    rs.MoveNext();  // E3
    rs.Edit();
    rs("Pay").Value("1500");  // a numeric text becomes the number
    rs("Joined").Value(vb::DateSerial(2016, 3, 31));
    rs("Active").Value(false);
    EXPECT_EQ(vbErrorNumber([&] { rs("Grade").Value("abc"); }), kDbConversionError);
    rs.Update();
    EXPECT_EQ(rs["Pay"].toDouble(), 1500);
    EXPECT_EQ(rowsText(*db, "SELECT Pay, Joined, Active, Grade FROM emp WHERE EmpId = 'E3'"),
              "1500|2016-03-31|False|3");
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM emp WHERE Active = -1"), "1");  // stored -1/0

    EXPECT_EQ(vbErrorNumber([&] { rs("Pay").Value(1); }), kDbUpdateWithoutEdit);
    EXPECT_EQ(vbErrorNumber([&] { rs.Update(); }), kDbUpdateWithoutEdit);
    rs.Edit();
    rs("Pay").Value(1);
    rs.CancelUpdate();
    EXPECT_EQ(rowsText(*db, "SELECT Pay FROM emp WHERE EmpId = 'E3'"), "1500");
}

TEST_F(RecordsetTest, AddNewAppendsAndKeepsTheCurrentRecord) {
    auto rs = db->OpenRecordset("SELECT * FROM emp ORDER BY EmpId");
    rs.MoveNext();  // E2
    rs.AddNew();
    rs("EmpId").Value("E9");
    rs("Pay").Value(12.5);
    rs("Active").Value(true);
    rs.Update();
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.MoveLast();
    EXPECT_EQ(rs["EmpId"].toString(), "E9");
    EXPECT_EQ(rs["Note"].toString(), "new");  // the table's default
    EXPECT_EQ(rowsText(*db, "SELECT Pay, Active FROM emp WHERE EmpId = 'E9'"), "12.5|True");
    // The added record can be edited like any other.
    rs.Edit();
    rs("Pay").Value(13);
    rs.Update();
    EXPECT_EQ(rs["Pay"].toDouble(), 13);
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM emp WHERE Pay = 13"), "1");
}

TEST_F(RecordsetTest, AFailedUpdateKeepsTheEditPending) {
    db->ExecuteScript("CREATE UNIQUE INDEX emp_key ON emp (EmpId)");
    auto rs = db->OpenRecordset("emp");
    rs.AddNew();
    rs("EmpId").Value("e1");  // the index ignores case, as Jet's does
    EXPECT_EQ(vbErrorNumber([&] { rs.Update(); }), kDbDuplicateKey);
    EXPECT_TRUE(rs.Editing());
    rs("EmpId").Value("E8");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_F(RecordsetTest, DeleteLeavesADeletedCurrentRecord) {
    auto rs = db->OpenRecordset("emp");
    rs.FindFirst("EmpId = 'E2'");
    rs.Delete();
    EXPECT_EQ(vbErrorNumber([&] { rs["Name"]; }), kDbRecordDeleted);
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    rs.MovePrevious();
    EXPECT_EQ(rs["EmpId"].toString(), "E1");
    EXPECT_EQ(rowsText(*db, "SELECT EmpId FROM emp ORDER BY EmpId"), "E1;E3");
}

TEST_F(RecordsetTest, RequeryReadsAgainWithTheSameParameters) {
    auto rs = db->OpenRecordset("SELECT EmpId FROM emp WHERE Grade >= ? ORDER BY EmpId", 2);
    EXPECT_EQ(rs.RecordCount(), 2);
    db->Execute("INSERT INTO emp (EmpId, Grade) VALUES ('E4', 5)");
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveLast();
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
}

TEST_F(RecordsetTest, JoinsAreReadOnlyAndQualifiedNamesPickTheTable) {
    auto rs = db->OpenRecordset("SELECT * FROM emp INNER JOIN pp ON emp.EmpId = pp.EmpId");
    EXPECT_EQ(rs("emp.Name").Value().toString(), "Bala");
    EXPECT_EQ(rs("pp.Name").Value().toString(), "b@x.in");
    EXPECT_EQ(rs("[pp].[name]").Value().toString(), "b@x.in");
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(vbErrorNumber([&] { rs.AddNew(); }), kDbNotUpdatable);
    EXPECT_EQ(vbErrorNumber([&] { rs.Edit(); }), kDbNotUpdatable);
}

TEST_F(RecordsetTest, StoredQueriesAreViewsWithReplaceableSql) {
    auto queries = db->QueryDefs();
    queries.Create("qryActive", "SELECT EmpId FROM emp WHERE Active = True ORDER BY EmpId");
    EXPECT_EQ(db->QueryDefs("QRYACTIVE").SQL(),
              "SELECT EmpId FROM emp WHERE Active = True ORDER BY EmpId");
    EXPECT_EQ(rowsText(*db, "SELECT * FROM qryActive"), "E1;E3");
    EXPECT_FALSE(db->TableDefs().Exists("qryActive"));
    EXPECT_TRUE(db->TableDefs().Exists("EMP"));

    const std::string replaced = "SELECT EmpId, Name & '*/' AS N FROM emp WHERE Active = False";
    db->QueryDefs("qryActive").SQL(replaced);
    EXPECT_EQ(db->QueryDefs("qryActive").SQL(), replaced);
    EXPECT_EQ(rowsText(*db, "SELECT * FROM qryActive"), "E2|Bala*/");
    auto rs = db->OpenRecordset("qryActive");
    EXPECT_FALSE(rs.Updatable());

    // A bad text leaves the query as it was.
    EXPECT_NE(vbErrorNumber([&] { db->QueryDefs("qryActive").SQL("SELECT nosuch FROM"); }), 0);
    EXPECT_EQ(rowsText(*db, "SELECT * FROM qryActive"), "E2|Bala*/");
    EXPECT_EQ(vbErrorNumber([&] { db->QueryDefs("qryMissing"); }), kDbItemNotFound);
    EXPECT_EQ(db->TableDefs().Fields("emp").size(), 7u);
}

TEST_F(RecordsetTest, RolledBackTransactionLeavesNothing) {
    db->BeginTrans();
    db->Execute("DELETE * FROM emp");
    auto rs = db->OpenRecordset("emp");
    rs.AddNew();
    rs("EmpId").Value("E7");
    rs.Update();
    db->Rollback();
    EXPECT_EQ(rowsText(*db, "SELECT EmpId FROM emp ORDER BY EmpId"), "E1;E2;E3");

    // Nested: the inner rollback undoes only its own work.
    db->BeginTrans();
    db->Execute("DELETE FROM emp WHERE EmpId = 'E1'");
    db->BeginTrans();
    db->Execute("DELETE FROM emp WHERE EmpId = 'E2'");
    db->Rollback();
    EXPECT_EQ(db->TransactionLevel(), 1);
    db->CommitTrans();
    EXPECT_EQ(rowsText(*db, "SELECT EmpId FROM emp ORDER BY EmpId"), "E2;E3");
    EXPECT_EQ(vbErrorNumber([&] { db->CommitTrans(); }), kDbNoTransaction);
    EXPECT_EQ(vbErrorNumber([&] { db->Rollback(); }), kDbNoTransaction);
}

TEST(DatabaseFiles, OpenAndCreate) {
    tds::testing::TempFolder folder;
    EXPECT_EQ(vbErrorNumber([&] { Database::Open(folder.file("none.db")); }), kDbFileNotFound);
    auto db = Database::Create(folder.file("a.db"), Durability::Scratch);
    EXPECT_EQ(db->Name(), folder.file("a.db"));
    EXPECT_EQ(vbErrorNumber([&] { Database::Create(folder.file("a.db")); }), kDbDatabaseExists);
    {
        std::FILE* f = std::fopen(folder.file("junk.db").c_str(), "w");
        std::fputs("this is not a database file, only text that fills a page......", f);
        std::fclose(f);
    }
    EXPECT_EQ(vbErrorNumber([&] { Database::Open(folder.file("junk.db")); }),
              kDbUnrecognizedFormat);
}

}  // namespace
}  // namespace tds::db
