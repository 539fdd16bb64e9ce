// Recordsets, stored queries and transactions behave as DAO's do.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"
#include "testing/failing_disk.h"
#include "testing/small_disk.h"
#include "testing/vb_error_number.h"

namespace tds::db {
namespace {

using tds::testing::rowsText;

using tds::testing::vbErrorNumber;

// Gives each test a fresh database in a folder of its own, with three employees and one row in pp.
// The tests' counts and row texts rest on these rows: Grade runs 1 to 3, Active is stored as -1 or
// 0, E3 has no date and no pay, and E2 alone has a row in pp. A row added or changed here shifts
// the expected results of many tests.
class RecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::Create(folder.file("rs.db"));
        // The names and keys carry NOCASE, on which the tests that look for 'CHITRA' or add the
        // key 'e1' depend. E1's Note is given as NULL in so many words, so the column's default
        // 'new' does not fill it; the default shows when a row is added without a Note.
        db->ExecuteScript(
            "CREATE TABLE emp (EmpId TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, "
            "Active BOOLEAN, Joined DATE, Pay DOUBLE, Grade INTEGER, Note TEXT DEFAULT 'new');"
            "INSERT INTO emp VALUES ('E1', 'Asha', -1, '2015-04-01', 1000.5, 1, NULL);"
            "INSERT INTO emp VALUES ('E2', 'Bala', 0, '2014-01-31', 2000, 2, 'x');"
            "INSERT INTO emp VALUES ('E3', 'Chitra', -1, NULL, NULL, 3, 'y');"
            "CREATE TABLE pp (EmpId TEXT COLLATE NOCASE, Name TEXT);"
            "INSERT INTO pp VALUES ('E2', 'b@x.in');");
    }
    // Declared before `db` so that it is destroyed after it: members go in reverse order, and the
    // fixture's hold on the database is let go before the folder that contains its file.
    tds::testing::TempFolder folder;
    std::shared_ptr<Database> db;
};

TEST_F(RecordsetTest, FieldsReadByDeclaredType) {
    auto rs = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'E1'");
    // Parentheses give the field, whose value is asked for with Value(), while square brackets
    // give the value itself. The names are written in other capitals than the table's to show that
    // the lookup ignores case.
    EXPECT_TRUE(rs("active").Value().isBoolean());
    EXPECT_TRUE(rs("Active").Value().toBool());
    ASSERT_TRUE(rs["JOINED"].isDate());
    EXPECT_EQ(rs["Joined"].toDate(), vb::DateSerial(2015, 4, 1));
    EXPECT_EQ(rs["Pay"].type(), vb::VarType::Double);
    EXPECT_EQ(rs["Grade"].type(), vb::VarType::Long);
    EXPECT_EQ(rs["Name"].type(), vb::VarType::String);
    EXPECT_TRUE(rs["Note"].isNull());
    // Fields are numbered from 0, so 1 is Name, the second column of emp.
    EXPECT_EQ(rs.Fields(1).Name(), "Name");
    EXPECT_EQ(vbErrorNumber([&] { rs.Fields("Nope"); }), kDbItemNotFound);
    // A number past the seven columns raises the same error as an unknown name.
    EXPECT_EQ(vbErrorNumber([&] { rs.Fields(99); }), kDbItemNotFound);
}

TEST_F(RecordsetTest, RowsReadInPlaceGiveWhatAFieldGives) {
    db->ExecuteScript("INSERT INTO emp VALUES ('E4', 'Dev', 0, NULL, '17.5', 4, NULL)");
    const std::string sql = "SELECT * FROM emp WHERE Grade >= ? ORDER BY EmpId";
    std::vector<std::vector<vb::Variant>> values;
    std::vector<std::string> seen;
    db->ForEachRow(sql, {vb::Variant(2)}, [&](const RowView& row) {
        // The values are copied out while the callback runs, since the view stands for the row
        // being read at that moment. The reference `v` stays good because nothing else is added to
        // `values` before the callback ends.
        auto& v = values.emplace_back();
        for (int c = 0; c < row.ColumnCount(); ++c) {
            v.push_back(row.Value(c));
            EXPECT_EQ(row.IsNull(c), v.back().isNull());
        }
        // The positions are those of SELECT *: 1 is Name, 4 is Pay and 6 is Note. Text and Number
        // are asked for columns that hold Null in some rows, which Value would hand back as Null.
        seen.push_back(row.Text(1) + "|" + vb::NumberText(row.Number(4)) + "|" + row.Text(6));
    });
    // Each value as the recordset's field has it.
    auto rs = db->OpenRecordset(sql, 2);
    // Grade >= 2 leaves E2, E3 and the added E4. This has to be an assertion that stops the test,
    // for the loop below moves the recordset once per collected row and would run past its end if
    // there were more.
    ASSERT_EQ(values.size(), 3u);
    for (const auto& row : values) {
        ASSERT_EQ(row.size(), 7u);
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(row[c].type(), rs.Fields(c).Value().type()) << c;
            // Null is compared as "" here because it has no text of its own; the comparison of
            // types just above is what tells a Null from an empty text.
            EXPECT_EQ(row[c].isNull() ? "" : row[c].toString(),
                      rs.Fields(c).Value().isNull() ? "" : rs.Fields(c).Value().toString());
        }
        // Both readings are ordered by EmpId, so moving once per row keeps the recordset on the
        // row whose values are being compared.
        rs.MoveNext();
    }
    // Null reads as 0 and "", a number stored as text by its value.
    EXPECT_EQ(seen, (std::vector<std::string>{"Bala|2000|x", "Chitra|0|y", "Dev|17.5|"}));
    // A name that is no column counts as a parameter without a value, as in Jet, so the error
    // speaks of too few parameters and not of an unknown column.
    EXPECT_EQ(
        vbErrorNumber([&] { db->ForEachRow("SELECT Nope FROM emp", {}, [](const RowView&) {}); }),
        kDbTooFewParameters);
    // The query has one column, so position 1 is past its end. The error is raised inside the
    // callback and has to come out through ForEachRow unchanged.
    EXPECT_EQ(vbErrorNumber([&] {
                  db->ForEachRow("SELECT EmpId FROM emp", {},
                                 [](const RowView& row) { row.Value(1); });
              }),
              kDbItemNotFound);
}

TEST_F(RecordsetTest, AStatementRunManyTimesStoresWhatExecuteStores) {
    const std::string sql =
        "INSERT INTO emp (EmpId, Name, Active, Pay, Grade, Note) VALUES (?, ?, ?, ?, ?, ?)";
    Statement insert(*db, sql);
    const std::string name = "Esha";
    // Param() without a value binds Null, which the typeof(Note) read below confirms. The same row
    // is then written by Execute as E6, so the two ways can be compared side by side.
    EXPECT_EQ(insert.Run({"E5", name, true, 1500.25, 5, Param()}), 1);
    db->Execute(sql, "E6", name, true, 1500.25, 5, vb::null);
    // The engine stores a NaN as Null, hence the 'null' type of E7's Pay. The row also passes a
    // string view and a long where the earlier run passed a string and an int.
    EXPECT_EQ(insert.Run({"E7", std::string_view("Farah"), false, std::nan(""), 7L, "z"}), 1);
    EXPECT_EQ(rowsText(*db,
                       "SELECT EmpId, Name, Active, Pay, Grade, Note, typeof(Pay), typeof(Note) "
                       "FROM emp WHERE Grade >= 5 ORDER BY EmpId"),
              "E5|Esha|True|1500.25|5|Null|real|null;E6|Esha|True|1500.25|5|Null|real|null;"
              "E7|Farah|False|Null|7|z|null|text");
    // The count is that of the last insert: the query that ran in between has not changed it.
    EXPECT_EQ(db->RecordsAffected(), 1);

    // The table made again (the schema changed, the cache let go of the
    // statement): the next run prepares it afresh.
    db->Execute("DROP TABLE pp");
    db->Execute("CREATE TABLE pp (EmpId TEXT, Name TEXT, Extra TEXT DEFAULT 'x')");
    // Prepared against the three-column pp. The script further down drops that table and makes one
    // with the two columns in the other order, so a statement kept from before would no longer
    // fit.
    Statement add(*db, "INSERT INTO pp (EmpId, Name) VALUES (?, ?)");
    add.Run({"E1", "a"});
    db->ExecuteScript("DROP TABLE pp; CREATE TABLE pp (Name TEXT, EmpId TEXT)");
    add.Run({"E2", "b"});
    // E1 went with the dropped table. E2 and 'b' land in the right columns although their order
    // was swapped, because the insert names its columns.
    EXPECT_EQ(rowsText(*db, "SELECT EmpId, Name FROM pp"), "E2|b");
    EXPECT_EQ(vbErrorNumber([&] { add.Run({"E3"}); }), kDbTooFewParameters);
    // A query has no rows to change, so running it as an action is refused.
    EXPECT_EQ(vbErrorNumber([&] { Statement(*db, "SELECT * FROM pp").Run({}); }),
              kDbInvalidArgument);
}

// Rows written several to a statement are the rows a statement per row
// writes: the same values, rowids and autoincrement numbers, in order, across
// full statements and the part statement at the end.
TEST_F(RecordsetTest, RowsInsertedSeveralToAStatementAreTheRowsOfOneStatementEach) {
    // Tables a and b are alike but for their names: one is filled by the inserter, the other by
    // one statement per row. The row written and deleted in each moves the autoincrement counter
    // to 1, so the next number is 2 and not 1.
    db->ExecuteScript(
        "CREATE TABLE a (Srno INTEGER PRIMARY KEY AUTOINCREMENT, EmpId TEXT COLLATE NOCASE, "
        "Heading TEXT, Total DOUBLE, Bold BOOLEAN NOT NULL DEFAULT 0, N INTEGER);"
        "CREATE TABLE b (Srno INTEGER PRIMARY KEY AUTOINCREMENT, EmpId TEXT COLLATE NOCASE, "
        "Heading TEXT, Total DOUBLE, Bold BOOLEAN NOT NULL DEFAULT 0, N INTEGER);"
        "CREATE TABLE c (EmpId TEXT, Heading TEXT);"
        "INSERT INTO a (EmpId) VALUES ('old'); DELETE FROM a;"
        "INSERT INTO b (EmpId) VALUES ('old'); DELETE FROM b;");
    const char* const head = "INSERT INTO [a] (EmpId, Heading, Total, Bold, N)";
    RowInserter rows(*db, head, 5);
    Statement one(*db, "INSERT INTO b (EmpId, Heading, Total, Bold, N) VALUES (?, ?, ?, ?, ?)");
    // Two full statements and five rows over, whatever number of rows a statement holds, so both
    // the full and the part statement are run.
    const int count = 2 * rows.RowsPerStatement() + 5;
    long written = 0;
    for (int i = 0; i < count; ++i) {
        // Texts made for the row and gone before the rows are written.
        const std::string heading = "Line " + std::to_string(i) + std::string(40, '.');
        const std::string id = "E" + std::to_string(i / 3);
        // The values vary so that Null, NaN, numbers and flags meet in one statement. Row 0 has a
        // Null EmpId, a NaN total, Bold true and N 0; row 5 has 'E1', 7.5, Bold false and N 5.
        const Param values[] = {i % 3 ? Param(id) : Param(), std::string_view(heading),
                                i % 4 ? Param(i * 1.5) : Param(std::nan("")), i % 2 == 0, i};
        // Add returns the rows written by that call: 0 while rows are only being held, and a whole
        // statement's worth when one fills up. The sum is therefore two full statements after the
        // loop, with five rows still held.
        written += rows.Add(values);
        one.Run(values);
    }
    EXPECT_EQ(written, 2 * rows.RowsPerStatement());
    written = rows.Flush();
    EXPECT_EQ(written, 5);
    // Flushing again with nothing held writes nothing and is no error.
    EXPECT_EQ(rows.Flush(), 0);
    const std::string all = "SELECT Srno, EmpId, Heading, Total, Bold, N, typeof(Total) FROM ";
    // Srno is an INTEGER PRIMARY KEY and so is the rowid itself. Ordering by it compares the rows
    // in the order written, and the numbers along with the values.
    EXPECT_EQ(rowsText(*db, all + "a ORDER BY rowid"), rowsText(*db, all + "b ORDER BY rowid"));
    // The lowest number is 2 because the deleted 'old' row had used 1; a counter that began again
    // would give 1 here.
    EXPECT_EQ(rowsText(*db, "SELECT Count(*), Min(Srno) FROM a"), std::to_string(count) + "|2");

    // A statement that fails writes none of its rows; those written stay.
    RowInserter failing(*db, "INSERT INTO a (EmpId, Bold)", 2);
    failing.Add({"F1", true});
    // Writes F1 in a statement of its own, which the failure of the next one must leave alone.
    failing.Flush();
    failing.Add({"F2", true});
    // Bold may not be Null, so this row breaks the statement it shares with F2. F2 is sound by
    // itself and still must not be stored.
    failing.Add({"F3", Param()});
    EXPECT_EQ(vbErrorNumber([&] { failing.Flush(); }), kDbFieldRequired);
    EXPECT_EQ(rowsText(*db, "SELECT EmpId FROM a WHERE EmpId LIKE 'F*'"), "F1");
    // Held rows not flushed are not written.
    {
        RowInserter dropped(*db, "INSERT INTO c (EmpId, Heading)", 2);
        // The one row is still held when the inserter goes out of scope at the brace; its end must
        // not write the row.
        dropped.Add({"D1", "x"});
    }
    EXPECT_EQ(rowsText(*db, "SELECT Count(*) FROM c"), "0");
    // The number of values is checked when the row is added, before it can reach a statement.
    EXPECT_EQ(vbErrorNumber([&] { failing.Add({"F4"}); }), kDbTooFewParameters);
}

TEST_F(RecordsetTest, NavigationFollowsDao) {
    auto rs = db->OpenRecordset("SELECT EmpId FROM emp ORDER BY EmpId");
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.Bof());
    rs.MoveLast();
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    // Moving on from the last record is allowed and sets Eof; one more move raises, and so does
    // reading a field there.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(vbErrorNumber([&] { rs.MoveNext(); }), kDbNoCurrentRecord);
    EXPECT_EQ(vbErrorNumber([&] { rs["EmpId"]; }), kDbNoCurrentRecord);
    // MoveFirst works from past the end as long as there are records. Moving back from the first
    // one then sets Bof.
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());

    auto empty = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'none'");
    // Without records both ends are true at once, and even MoveFirst has nowhere to go.
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(vbErrorNumber([&] { empty.MoveFirst(); }), kDbNoCurrentRecord);
    empty.Close();
    // Once closed, the recordset refuses even the question whether it is at its end.
    EXPECT_EQ(vbErrorNumber([&] { empty.Eof(); }), kDbObjectClosed);
}

TEST_F(RecordsetTest, FindFirstWithJetCriteria) {
    auto rs = db->OpenRecordset("SELECT * FROM emp ORDER BY EmpId");
    // Matches 'Chitra' because Name is declared NOCASE, so the criteria compare as a query on the
    // table would.
    rs.FindFirst("Name = 'CHITRA'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    // FindFirst searches from the start although the current record is E3. E1 has pay of 1000.5;
    // E3 is active too, but its pay is Null and so is not greater than 500.
    rs.FindFirst("Active = True AND Pay > 500");
    EXPECT_EQ(rs["EmpId"].toString(), "E1");
    // FindNext begins after the current E1, passes over the inactive E2 and stops at E3.
    rs.FindNext("Active = True");
    EXPECT_EQ(rs["EmpId"].toString(), "E3");
    rs.FindFirst("Joined < #01/01/2015#");  // month/day/year
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
    rs.FindFirst("Name Like '*zz*'");
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs["EmpId"].toString(), "E2");  // the current record stays
    // Here & joins the two fields into 'E1Asha', which shows that the criteria take Jet's
    // operators and not just plain comparisons.
    rs.FindLast("EmpId & Name = 'E1Asha'");
    EXPECT_EQ(rs["EmpId"].toString(), "E1");
}

TEST_F(RecordsetTest, EditUpdateWritesTheCurrentRecord) {
    // The filter gives E1 and E3. The edit below sets E3 inactive, so the record leaves the filter
    // while it is the current one and has to stay readable.
    auto rs = db->OpenRecordset("SELECT * FROM emp WHERE Active = True ORDER BY EmpId");
    ASSERT_TRUE(rs.Updatable());
    rs.MoveNext();  // E3
    rs.Edit();
    rs("Pay").Value("1500");  // a numeric text becomes the number
    rs("Joined").Value(vb::DateSerial(2016, 3, 31));
    rs("Active").Value(false);
    // The refused value ends neither the edit nor the changes made before it: Update still writes
    // Pay, Joined and Active, and Grade keeps its 3.
    EXPECT_EQ(vbErrorNumber([&] { rs("Grade").Value("abc"); }), kDbConversionError);
    rs.Update();
    EXPECT_EQ(rs["Pay"].toDouble(), 1500);
    EXPECT_EQ(rowsText(*db, "SELECT Pay, Joined, Active, Grade FROM emp WHERE EmpId = 'E3'"),
              "1500|2016-03-31|False|3");
    // With E3 switched off only E1 is left at -1. The comparison with the bare number fails if
    // true were stored as 1.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM emp WHERE Active = -1"), "1");  // stored -1/0

    // Outside Edit or AddNew a field takes no value, and there is nothing for Update to write.
    EXPECT_EQ(vbErrorNumber([&] { rs("Pay").Value(1); }), kDbUpdateWithoutEdit);
    EXPECT_EQ(vbErrorNumber([&] { rs.Update(); }), kDbUpdateWithoutEdit);
    rs.Edit();
    rs("Pay").Value(1);
    // Throws the pending values away: Pay stays at the 1500 stored by the first edit.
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
    // Adding a record does not move to it: the position from before AddNew comes back after
    // Update.
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
    // The new record joins the open recordset without a requery, at the end, where MoveLast finds
    // it.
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
    // A count of 1 shows that the edit reached the added row itself, which needs the row's
    // identity to be known after the insert, and changed no other.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM emp WHERE Pay = 13"), "1");
}

TEST_F(RecordsetTest, AFailedUpdateKeepsTheEditPending) {
    // The index takes over the NOCASE of its column, so 'e1' clashes with the 'E1' already stored.
    db->ExecuteScript("CREATE UNIQUE INDEX emp_key ON emp (EmpId)");
    auto rs = db->OpenRecordset("emp");
    rs.AddNew();
    rs("EmpId").Value("e1");  // the index ignores case, as Jet's does
    EXPECT_EQ(vbErrorNumber([&] { rs.Update(); }), kDbDuplicateKey);
    EXPECT_TRUE(rs.Editing());
    // Puts right the one field at fault and updates again without a new AddNew: the record still
    // pending is written, making three rows into four.
    rs("EmpId").Value("E8");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_F(RecordsetTest, DeleteLeavesADeletedCurrentRecord) {
    auto rs = db->OpenRecordset("emp");
    rs.FindFirst("EmpId = 'E2'");
    rs.Delete();
    // The position stays on the deleted record until the next move, and reading a field there
    // raises an error of its own rather than giving old values.
    EXPECT_EQ(vbErrorNumber([&] { rs["Name"]; }), kDbRecordDeleted);
    EXPECT_EQ(rs.RecordCount(), 2);
    // From the gap left by E2 the moves go to its neighbours: on to E3, then back past the gap to
    // E1.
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
    // The row added meanwhile matches the filter, yet the open recordset goes on with the two
    // records it has until it is asked to read again.
    EXPECT_EQ(rs.RecordCount(), 2);
    // Moves off the first record, so that the check after Requery can tell a return to the start
    // from a position merely kept.
    rs.MoveLast();
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs["EmpId"].toString(), "E2");
}

TEST_F(RecordsetTest, JoinsAreReadOnlyAndQualifiedNamesPickTheTable) {
    // E2 is the one key in both tables, so the join gives a single row. Both tables have a Name,
    // and the table before the dot decides which one is read, with or without brackets.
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
    // The text comes back as it was given, in Jet's own terms, not as it was translated for the
    // engine.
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
    // The star after DELETE is Jet's form. The recordset opened next starts empty, and its new row
    // belongs to the same transaction, so one rollback takes back both the delete and the row.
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
    // The second begin opens a level inside the first, as a savepoint. Its rollback brings E2 back
    // and leaves the level around it open, with E1's deletion still pending.
    db->BeginTrans();
    db->Execute("DELETE FROM emp WHERE EmpId = 'E2'");
    db->Rollback();
    EXPECT_EQ(db->TransactionLevel(), 1);
    db->CommitTrans();
    EXPECT_EQ(rowsText(*db, "SELECT EmpId FROM emp ORDER BY EmpId"), "E2;E3");
    // At level 0 there is nothing to end, so both ways of ending raise.
    EXPECT_EQ(vbErrorNumber([&] { db->CommitTrans(); }), kDbNoTransaction);
    EXPECT_EQ(vbErrorNumber([&] { db->Rollback(); }), kDbNoTransaction);
}

TEST(DatabaseTransactions, AWriteTheDiskRefusesRollsBackTheWholeTransaction) {
    // A row of a kilobyte, and a page cache of a few pages: a statement that
    // writes many rows spills pages to the log before the commit.
    using Failure = testing::FailingDisk::Failure;
    const std::string row = "INSERT INTO t VALUES (randomblob(1000))";
    const struct {
        const char* where;
        Failure failure;
        int number;  // the error the failed write raises
    } cases[] = {
        {"statement", Failure::DiskFull, kDbDiskFull}, {"statement", Failure::NoSpace, kDbDiskFull},
        {"statement", Failure::IoError, kDbDiskError}, {"commit", Failure::DiskFull, kDbDiskFull},
        {"commit", Failure::NoSpace, kDbDiskFull},     {"commit", Failure::IoError, kDbDiskError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + std::to_string(static_cast<int>(c.failure)));
        tds::testing::TempFolder folder;
        // Set up before the database and destroyed after it, so the database is opened, used and
        // closed while the disk's failures can be controlled.
        testing::FailingDisk disk;
        auto db = Database::Create(folder.file("t.db"), Durability::Working);
        db->ExecuteScript("CREATE TABLE t (b BLOB); PRAGMA cache_size = 5");
        // Written before the transaction begins and so committed by itself. It is the one row that
        // must be left after the failure.
        db->Execute(row);
        db->BeginTrans();
        db->Execute(row);
        db->BeginTrans();  // a savepoint, as a step inside a run makes
        db->Execute(row);
        // The error names the disk's state and the database.
        auto failed = [&](auto&& write) {
            try {
                write();
            } catch (const vb::VbError& e) {
                if (c.number == kDbDiskFull) {
                    EXPECT_NE(e.description().find("Not enough space on disk"), std::string::npos)
                        << e.description();
                    EXPECT_NE(e.description().find(folder.file("t.db")), std::string::npos)
                        << e.description();
                }
                // Handing back the number, or 0 when nothing was raised, makes a failure that
                // never came show up as a wrong number.
                return e.number();
            }
            return 0;
        };
        if (std::string(c.where) == "statement") {
            // Armed just before the large statement, so that the writes that set up the case go
            // through.
            disk.failWrite(1, c.failure);
            EXPECT_EQ(failed([&] {
                          db->ExecuteScript(
                              "WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < 200) INSERT INTO t SELECT "
                              "randomblob(1000) FROM n");
                      }),
                      c.number);
            // Nothing more is written, least of all on its own outside the
            // transaction; the levels close as their owners end them.
            EXPECT_EQ(vbErrorNumber([&] { db->Execute(row); }), kDbInvalidArgument);
            EXPECT_EQ(vbErrorNumber([&] { db->CheckTransaction(); }), kDbInvalidArgument);
            // The failure found the transaction two levels deep. This closes the inner level
            // without an error, though the engine has already rolled everything back.
            db->Rollback();
            // The outer level has to be closed by its owner as well. Its commit raises, since
            // nothing is left to commit, so the caller can't take the work for stored; the level
            // still comes down to 0, as checked below.
            EXPECT_EQ(vbErrorNumber([&] { db->CommitTrans(); }), kDbInvalidArgument);
        } else {
            // Ending the inner level only releases a savepoint. The failure is armed after it, so
            // that it strikes the outer commit, where the rows go to the file.
            db->CommitTrans();
            disk.failWrite(1, c.failure);
            EXPECT_EQ(failed([&] { db->CommitTrans(); }), c.number);
            // A commit that failed leaves its level open, and the caller closes it with a
            // rollback.
            db->Rollback();
        }
        // Guards the case itself: without it, a run in which the disk never refused a write would
        // prove nothing.
        EXPECT_TRUE(disk.failed());
        EXPECT_EQ(db->TransactionLevel(), 0);
        // One row is the row from before the transaction; the row of the outer level, that of the
        // inner level and the 200 of the large statement are all gone.
        EXPECT_EQ(rowsText(*db, "SELECT Count(*) FROM t"), "1");
        // The database goes on working once the disk does.
        db->Execute(row);
        EXPECT_EQ(rowsText(*db, "SELECT Count(*) FROM t"), "2");
        EXPECT_EQ(rowsText(*db, "PRAGMA integrity_check"), "ok");
    }
}

using tds::testing::SmallDisk;

TEST(DatabaseFiles, AFullDiskIsReportedAsAFullDisk) {
    // A disk with room for the database but not for its log's shared memory,
    // and a disk that fills while rows are written: both say the disk is full.
    for (const std::uintmax_t leave : {std::uintmax_t{8192}, std::uintmax_t{64 * 1024}}) {
        SCOPED_TRACE(leave);
        tds::testing::TempFolder folder;
        tds::testing::SmallDisk disk(folder.file("small"), "256k");
        if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
        const std::string path = folder.file("small/Temp.mdb");
        // The disk is filled before the database is made, so even the creation may be what fails;
        // both calls below end in the same catch.
        disk.fillLeaving(leave);
        try {
            auto db = Database::Create(path, Durability::Working);
            db->ExecuteScript("CREATE TABLE t (b BLOB)");
            // A thousand rows of a thousand bytes are about a megabyte, far more than the 256k
            // disk can hold, so some write has to fail.
            for (int i = 0; i < 1000; ++i) db->Execute("INSERT INTO t VALUES (randomblob(1000))");
            FAIL() << "the disk took it all";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kDbDiskFull) << e.description();
            EXPECT_NE(e.description().find("Not enough space on disk"), std::string::npos)
                << e.description();
            EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        }
    }
}

TEST(DatabaseFiles, ADiskWithoutFreeInodesIsReportedAsAFullDisk) {
    // Room for every byte but for few files: the database, then its log,
    // cannot be made. The engine says only "unable to open".
    for (const int inodes : {2, 3}) {
        SCOPED_TRACE(inodes);
        tds::testing::TempFolder folder;
        SmallDisk disk(folder.file("few"), "4m", ",nr_inodes=" + std::to_string(inodes));
        if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
        const std::string path = folder.file("few/Temp.mdb");
        try {
            auto db = Database::Create(path, Durability::Working);
            db->ExecuteScript("CREATE TABLE t (b BLOB)");
            FAIL() << "the disk took a file it has no inode for";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kDbDiskFull) << e.description();
            // The text must name the mount point and the missing inodes, for a user who sees free
            // bytes on the disk would not believe a plain "full".
            EXPECT_NE(e.description().find("the disk mounted at '" + folder.file("few") +
                                           "' is full (no free inodes"),
                      std::string::npos)
                << e.description();
            EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        }
    }
}

TEST_F(RecordsetTest, AStatementReadsTheShapeAnotherConnectionGaveTheTable) {
    const std::string all = "SELECT * FROM emp WHERE EmpId = 'E2'";
    const std::string pp = "SELECT * FROM pp";
    // The same texts are opened again after each change below, so a statement or column list kept
    // from here would show up as a wrong result.
    EXPECT_EQ(db->OpenRecordset(all).FieldCount(), 7);  // prepared and kept
    EXPECT_TRUE(db->OpenRecordset(pp)["Name"].isString());
    auto other = Database::Open(db->Name());

    other->ExecuteScript("ALTER TABLE emp ADD COLUMN Extra TEXT DEFAULT 'more'");
    auto rs = db->OpenRecordset(all);
    // The row was stored before the column existed, so its value comes from the column's default.
    EXPECT_EQ(rs["Extra"].toString(), "more");
    EXPECT_EQ(rs["Name"].toString(), "Bala");

    other->ExecuteScript("ALTER TABLE emp RENAME COLUMN Name TO FullName");
    rs = db->OpenRecordset(all);
    EXPECT_EQ(rs["FullName"].toString(), "Bala");
    EXPECT_FALSE(rs.HasField("Name"));

    // Recreated with the same number of columns, of other types.
    other->ExecuteScript(
        "DROP TABLE pp; CREATE TABLE pp (EmpId TEXT, Name DATE);"
        "INSERT INTO pp VALUES ('E2', '2015-04-01');");
    // The table has two columns before and after, so their number can't give the change away; the
    // type of Name must be read again.
    rs = db->OpenRecordset(pp);
    ASSERT_TRUE(rs["Name"].isDate());
    EXPECT_EQ(rs["Name"].toDate(), vb::DateSerial(2015, 4, 1));
    // ... and a recordset over it adds to the new table.
    rs.AddNew();
    rs("EmpId").Value("E3");
    // The text is read as day, month, year (there is no month 31) and stored in the form
    // 2016-03-31. The other connection reads it back, so the write went to the new table in the
    // file.
    rs("Name").Value("31/03/2016");
    rs.Update();
    EXPECT_EQ(rowsText(*other, "SELECT Name FROM pp WHERE EmpId = 'E3'"), "2016-03-31");
}

TEST_F(RecordsetTest, AnEmptyTextBoundForANumberIsCopiedAsNull) {
    struct Case {
        vb::Variant value;
        FieldKind kind;
        const char* copied;
    };
    // Blank text turns to Null when the target is a number or a date, and stays as it is for a
    // text field. A real zero and a text that holds a number are kept, so that emptiness alone
    // becomes Null.
    const Case cases[] = {
        {vb::Variant(""), FieldKind::Double, "Null"},
        {vb::Variant("  "), FieldKind::Long, "Null"},
        {vb::Variant(""), FieldKind::Date, "Null"},
        {vb::Variant(""), FieldKind::Text, ""},
        {vb::Variant("12"), FieldKind::Double, "12"},
        {vb::Variant(0.0), FieldKind::Double, "0"},
        {vb::Variant(vb::null), FieldKind::Long, "Null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied);
        EXPECT_EQ(tds::testing::variantText(valueForCopy(c.value, c.kind)), c.copied);
    }
    // A cap cell left empty: stored as the empty text, copied as Null.
    db->ExecuteScript(
        "CREATE TABLE caps (Head TEXT, Cap DOUBLE); INSERT INTO caps VALUES ('101', '');"
        "CREATE TABLE capsCopy (Head TEXT, Cap DOUBLE);");
    auto source = db->OpenRecordset("caps");
    // The engine can't turn an empty text into a number and so keeps it as text, even in a DOUBLE
    // column.
    EXPECT_EQ(source["Cap"].toString(), "");
    auto target = db->OpenRecordset("capsCopy");
    target.AddNew();
    // Assigning the value directly is refused, which is why copying goes through valueForCopy. The
    // new record stays pending after the refusal, and the loop below fills it.
    EXPECT_EQ(vbErrorNumber([&] { target("Cap").Value(source["Cap"]); }), kDbConversionError);
    for (int i = 0; i < source.FieldCount(); ++i)
        target.Fields(i).Value(valueForCopy(source.Fields(i).Value(), target.Fields(i).Kind()));
    target.Update();
    EXPECT_EQ(rowsText(*db, "SELECT Head, Cap FROM capsCopy"), "101|Null");
}

TEST(DatabaseFiles, OpenAndCreate) {
    tds::testing::TempFolder folder;
    // Opening does not create a missing file, and Create further down does not take over an
    // existing one: each refuses the other's case.
    EXPECT_EQ(vbErrorNumber([&] { Database::Open(folder.file("none.db")); }), kDbFileNotFound);
    auto db = Database::Create(folder.file("a.db"), Durability::Scratch);
    EXPECT_EQ(db->Name(), folder.file("a.db"));
    EXPECT_EQ(vbErrorNumber([&] { Database::Create(folder.file("a.db")); }), kDbDatabaseExists);
    {
        std::FILE* f = std::fopen(folder.file("junk.db").c_str(), "w");
        // The file does not begin as an SQLite database does, so it must be refused as a foreign
        // format and not as damaged or missing.
        std::fputs("this is not a database file, only text that fills a page......", f);
        std::fclose(f);
    }
    EXPECT_EQ(vbErrorNumber([&] { Database::Open(folder.file("junk.db")); }),
              kDbUnrecognizedFormat);
}

TEST(DatabaseFiles, AnEmptyFileIsNoDatabase) {
    tds::testing::TempFolder folder;
    const std::string empty = folder.file("empty.db");
    // Opening for writing and closing at once leaves a file of no bytes. SQLite by itself takes
    // such a file for a new database, so the refusal has to come from Database::Open.
    std::fclose(std::fopen(empty.c_str(), "w"));
    EXPECT_EQ(vbErrorNumber([&] { Database::Open(empty); }), kDbUnrecognizedFormat);
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);  // not made into an empty database
}

// Another program holding the file locked: the open, and a write or a write
// transaction on a database already open, fail as locked (after the busy
// wait), naming the file, for the host keeps several.
TEST(DatabaseFiles, ADatabaseLockedByAnotherWriterIsReportedAsLockedByName) {
    tds::testing::TempFolder folder;
    const std::string path = folder.file("locked.db");
    const std::string inUse = folder.file("in-use.db");
    // The temporary handle is gone at the end of the line, so the file is closed again before it
    // is opened for the test.
    Database::Create(inUse)->ExecuteScript("CREATE TABLE t (a INTEGER)");
    // Opened before the lock is taken, since the write below must fail on a connection that was
    // already in use.
    auto open = Database::Open(inUse);
    std::vector<sqlite3*> writers;
    // The two locks differ in strength. The exclusive one, on a file made here with the engine's
    // default journal, shuts out readers too, so even opening fails. The immediate one holds off
    // other writers only, so in-use.db can still be opened.
    for (const auto& [file, lock] :
         {std::pair{path, "CREATE TABLE t (a INTEGER); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"},
          {inUse, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1);"}}) {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        writers.push_back(writer);
    }
    // Must succeed while the writer holds its lock. It gives the write transaction a connection of
    // its own, so that the threads do not share one.
    auto second = Database::Open(inUse);
    // Each thread writes into its own element and the results are read after the join, so they
    // need no lock. The expectations stay on the main thread for the same reason.
    struct Attempt {
        const char* what;
        std::string file;
        std::function<void()> attempt;
        bool taken = false;
        long number = 0;
        std::string description;
    } attempts[] = {
        {"open", path, [&] { Database::Open(path); }},
        {"write", inUse, [&] { open->Execute("INSERT INTO t VALUES (2)"); }},
        {"write transaction", inUse, [&] { second->BeginWriteTrans(); }},
    };
    // Each waits out the busy time before it fails: side by side, on
    // connections of their own, they wait it once.
    std::vector<std::thread> waiting;
    for (Attempt& a : attempts)
        waiting.emplace_back([&a] {
            try {
                a.attempt();
                a.taken = true;
            } catch (const vb::VbError& e) {
                a.number = e.number();
                a.description = e.description();
            }
        });
    // The threads refer to the elements of `attempts` and to the databases above, so all must be
    // joined before anything is read or goes out of scope.
    for (std::thread& t : waiting) t.join();
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        EXPECT_FALSE(a.taken) << "a locked database took it";
        EXPECT_EQ(a.number, kDbLocked);
        EXPECT_NE(a.description.find("'" + a.file + "'; the database is locked"), std::string::npos)
            << a.description;
    }
    for (sqlite3* writer : writers) {
        // Committing the writers' rows releases the locks, so both files can be read below.
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    EXPECT_EQ(rowsText(*Database::Open(path), "SELECT a FROM t"), "1");
    // The 1 is the writer's own row. A 2 beside it would mean that the write reported as failed
    // had been stored after all.
    EXPECT_EQ(rowsText(*open, "SELECT a FROM t"), "1");
}

TEST(DatabaseFiles, TheChangeMarkMovesWithEveryWrite) {
    tds::testing::TempFolder folder;
    const std::string path = folder.file("marks.db");
    auto db = Database::Create(path);
    db->ExecuteScript("CREATE TABLE t (a INTEGER)");
    // A mark is compared with other marks for being the same or not; its value and direction are
    // not relied on.
    const auto start = db->Changes();
    rowsText(*db, "SELECT a FROM t");
    EXPECT_EQ(db->Changes(), start);  // reading changes nothing

    db->Execute("INSERT INTO t VALUES (1)");
    const auto afterOwn = db->Changes();
    EXPECT_NE(afterOwn, start);
    // The table holds just the 1, so no row has a = 5. A statement that ran but changed nothing
    // must leave the mark alone.
    db->Execute("UPDATE t SET a = 2 WHERE a = 5");  // no row: no change
    EXPECT_EQ(db->Changes(), afterOwn);

    // Uses the engine directly and not a Database, so nothing but the file itself can tell `db` of
    // the change.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (3)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_NE(db->Changes(), afterOwn);  // another connection committed

    // Inside a read transaction the file is seen as it was when it began: a
    // commit of another connection shows neither in the rows nor in the mark.
    db->BeginReadTrans();
    const auto inSnapshot = db->Changes();
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(db->Changes(), inSnapshot);
    // The two rows are the 1 written here and the 3 from the other connection; the 4 committed
    // after the transaction began stays out of sight.
    EXPECT_EQ(rowsText(*db, "SELECT Count(*) FROM t"), "2");
    // Ending the read transaction lets go of its view of the file. Only then do the third row and
    // a new mark appear.
    db->CommitTrans();
    EXPECT_NE(db->Changes(), inSnapshot);
    EXPECT_EQ(rowsText(*db, "SELECT Count(*) FROM t"), "3");
}

// The error number `work` ends with (0 when none), as a user without root's
// rights: root reads and writes every file, so a root test drops to another
// user in a child.
int asOtherUser(const std::function<void()>& work, std::string& description) {
    // Puts the error's text into the caller's `description`. In a forked child that is the child's
    // copy, which is why the result travels back through a pipe.
    auto attempt = [&]() -> int {
        try {
            work();
        } catch (const vb::VbError& e) {
            description = e.description();
            return e.number();
        }
        return 0;
    };
    if (geteuid() != 0) return attempt();
    int fds[2];
    // -1 says that the work could not be tried as another user; the callers skip their test on it.
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int number = -1;
        // The group goes first, for once the user is changed the process has no right left to
        // change its group. If either step fails the number stays -1 and the work is not run with
        // root's rights.
        if (setgid(65534) == 0 && setuid(65534) == 0) number = attempt();
        // The number, a line break, then the text: a refusal goes out as "3051", the break and its
        // description. The reader splits at the first break, so the description may hold more of
        // them.
        std::string out = std::to_string(number) + "\n" + description;
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        // Leaves at once, without running destructors or exit handlers: the child holds copies of
        // the parent's objects, and the end of its temporary folder would delete files the parent
        // still uses.
        _exit(0);
    }
    // The parent must close its own writing end, or the read below would never see the end of the
    // data.
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waited for after reading, not before: a child whose text was more than the pipe holds would
    // block on its write while the parent waited for it to end.
    waitpid(child, &status, 0);
    auto nl = out.find('\n');
    // Without a line break the child sent no result, for instance because the fork failed, and
    // that counts as not tried.
    if (nl == std::string::npos) return -1;
    description = out.substr(nl + 1);
    return std::stoi(out.substr(0, nl));
}

TEST(DatabaseFiles, AFileTheUserMayNotReadSaysSo) {
    tds::testing::TempFolder folder;
    const std::string path = folder.file("private.db");
    Database::Create(path)->ExecuteScript("CREATE TABLE t (a INTEGER)");
    namespace fs = std::filesystem;
    // Others may pass through the folder, so the refusal comes from the file's own permissions and
    // not from the way to it.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(path, fs::perms::none);
    std::string description;
    const int number = asOtherUser([&] { Database::Open(path); }, description);
    // Given back before the skip and the checks, so the file is not left unreadable whichever way
    // the test ends.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    if (number == -1) GTEST_SKIP() << "cannot act as a user without permission here";
    EXPECT_EQ(number, kDbNoPermission) << description;
    EXPECT_NE(description.find("permission denied"), std::string::npos) << description;
    EXPECT_NE(description.find(path), std::string::npos) << description;
}

// A database the user may write in a folder he may not: its log cannot be
// made beside it, so no write can be; the open says so, naming the file.
TEST(DatabaseFiles, AFileInAFolderTheUserMayNotWriteSaysSo) {
    tds::testing::TempFolder folder;
    namespace fs = std::filesystem;
    const fs::path inside = fs::path(folder.path()) / "read-only";
    fs::create_directory(inside);
    const std::string path = (inside / "data.db").string();
    Database::Create(path)->ExecuteScript("CREATE TABLE t (a INTEGER)");
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    // Others may list and enter this folder but not write in it, while the file itself is opened
    // to them for writing just below. The folder alone is what stands in the way.
    fs::permissions(inside, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write);
    std::string description;
    const int number = asOtherUser(
        [&] { Database::Open(path)->Execute("INSERT INTO t VALUES (1)"); }, description);
    if (number == -1) GTEST_SKIP() << "cannot act as a user without permission here";
    EXPECT_EQ(number, kDbNoPermission) << description;
    EXPECT_NE(description.find(path), std::string::npos) << description;
    // Read back by the user who owns the file: the refused insert has left no row.
    EXPECT_EQ(rowsText(*Database::Open(path), "SELECT Count(*) FROM t"), "0");
}

// A table that is not there is named with the database it was looked for in,
// a file read through IN 'file' too: the host hands over three.
TEST(DatabaseFiles, AMissingTableNamesTheDatabaseItWasLookedForIn) {
    tds::testing::TempFolder folder;
    auto company = Database::Create(folder.file("company.db"));
    auto temp = Database::Create(folder.file("temp.db"));
    temp->ExecuteScript("CREATE TABLE t (a INTEGER)");
    const struct {
        Database& database;
        std::string sql, file;
    } cases[] = {
        {*company, "SELECT * FROM TDSSettings20162017", folder.file("company.db")},
        {*temp, "SELECT * FROM [TDSSettings20162017]", folder.file("temp.db")},
        {*temp, "INSERT INTO Missing IN '" + folder.file("company.db") + "' SELECT a FROM t",
         folder.file("company.db")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Queries and actions take different ways to the engine, and both must name the table
            // and the file. The insert written through temp.db must name company.db, where its
            // table was looked for.
            if (c.sql.rfind("SELECT", 0) == 0)
                c.database.OpenRecordset(c.sql);
            else
                c.database.Execute(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kDbTableNotFound);
            const std::string table =
                c.sql.find("Missing") != std::string::npos ? "Missing" : "TDSSettings20162017";
            // The table appears without brackets even where the statement wrote them.
            EXPECT_NE(e.description().find("'" + table + "' in the database '" + c.file + "'"),
                      std::string::npos)
                << e.description();
        }
    }
}

// Every way a row is written: a row the database sets aside without an error
// (a trigger that ignores it, a conflict clause that ignores it) fails the
// write, which keeps none of its rows; a write that finds nothing to change,
// or asks for rows to be ignored, stays a success.
TEST_F(RecordsetTest, AWriteThatChangesFewerRowsThanItMeansToKeepsNothingAndRises) {
    // E2's rows are ignored by every write of emp; `uniq` ignores a second row of a key.
    db->ExecuteScript(
        "CREATE TABLE uniq (k TEXT UNIQUE ON CONFLICT IGNORE, v INTEGER);"
        "INSERT INTO uniq VALUES ('a', 1);"
        "CREATE TRIGGER emp_in BEFORE INSERT ON emp WHEN NEW.EmpId = 'E2' "
        "BEGIN SELECT RAISE(IGNORE); END;"
        "CREATE TRIGGER emp_up BEFORE UPDATE OF Pay ON emp WHEN OLD.EmpId = 'E2' "
        "BEGIN SELECT RAISE(IGNORE); END;"
        "CREATE TRIGGER emp_del BEFORE DELETE ON emp WHEN OLD.EmpId = 'E2' "
        "BEGIN SELECT RAISE(IGNORE); END;");
    // Both ways set Pay, and the edit needs it: the trigger on updates fires only when Pay is
    // among the columns written. An edit of another field would go through.
    const auto editE2 = [this](bool addNew) {
        Recordset rs = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'E2'");
        if (addNew) {
            rs.AddNew();
            rs("EmpId").Value(vb::Variant("E2"));
        } else {
            rs.Edit();
        }
        rs("Pay").Value(vb::Variant(5.0));
        rs.Update();
    };
    const struct {
        std::string what, table;
        std::function<void()> write;
        bool setAside;
    } cases[] = {
        {"insert of one row", "emp",
         [&] { db->Execute("INSERT INTO emp (EmpId) VALUES (?)", "E2"); }, true},
        {"insert of rows selected", "emp",
         [&] { db->Execute("INSERT INTO emp (EmpId, Pay) SELECT EmpId, ? FROM pp", 7.0); }, true},
        {"rows inserted several to a statement", "emp",
         [&] {
             RowInserter rows(*db, "INSERT INTO emp (EmpId, Pay)", 2);
             rows.Add({"E9", 1.0});
             // E9 would be accepted by itself, but it shares a statement with the ignored E2, so
             // neither row may stay.
             rows.Add({"E2", 2.0});
             rows.Flush();
         },
         true},
        {"update of one row", "emp",
         [&] {
             Statement(*db, "UPDATE emp SET Pay = ? WHERE EmpId = ?").Run({9.0, "E2"});
         },
         true},
        {"update of every row, one ignored", "emp",
         [&] { db->Execute("UPDATE emp SET Pay = Pay + ?", 1.0); }, true},
        {"delete", "emp", [&] { db->Execute("DELETE * FROM emp WHERE Grade >= ?", 1); }, true},
        {"a recordset's new record", "emp", [&] { editE2(true); }, true},
        {"a recordset's edit", "emp", [&] { editE2(false); }, true},
        {"a recordset's delete", "emp",
         [&] {
             Recordset rs = db->OpenRecordset("SELECT * FROM emp WHERE EmpId = 'E2'");
             rs.Delete();
         },
         true},
        {"a key the table ignores", "uniq",
         [&] { db->Execute("INSERT INTO uniq (k, v) VALUES ('b', 2), ('a', 3)"); }, true},
        {"an update that finds no row", "emp",
         [&] { db->Execute("UPDATE emp SET Pay = 1 WHERE EmpId = ?", "E7"); }, false},
        {"a write of rows the triggers let pass", "emp",
         [&] { db->Execute("UPDATE emp SET Pay = 1 WHERE EmpId <> 'E2'"); }, false},
        {"a write that asks for rows to be ignored", "uniq",
         [&] { db->Execute("INSERT OR IGNORE INTO uniq (k, v) VALUES ('a', 4)"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since the cases share one database and those that succeed may
        // change its rows.
        const std::string before = rowsText(*db, "SELECT * FROM " + c.table);
        if (!c.setAside) {
            EXPECT_NO_THROW(c.write());
            continue;
        }
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.number(), kDbValidationRule);
            EXPECT_EQ(e.reason(), "set aside without an error");
            EXPECT_EQ(e.table(), c.table);
            EXPECT_EQ(e.file(), db->Name());
            EXPECT_TRUE(e.writes());
            EXPECT_NE(e.description().find("table " + c.table + " of the database '" + db->Name()),
                      std::string::npos)
                << e.description();
        }
        // The whole table is compared, not just the ignored row. In the insert into uniq, for
        // example, 'b' has no conflict and 'a' is ignored, and neither may be there afterwards.
        EXPECT_EQ(rowsText(*db, "SELECT * FROM " + c.table), before);
    }
    // The writes ran outside any transaction, so whatever was opened to undo their rows must be
    // closed again, after failures as after successes.
    EXPECT_EQ(db->TransactionLevel(), 0);
}

// Every form of statement a write comes in has its rows meant counted: a
// leading WITH, a table of another file (named as that file's), numbered
// parameters in any order. A row another row's trigger removed or changed
// is no row set aside; a write meant to find its row that finds none says
// the row was not there.
TEST(DatabaseRowsMeant, EveryFormOfAWriteIsCountedAndNamedTruly) {
    tds::testing::TempFolder folder;
    const std::string other = folder.file("o.db");
    // t ignores a negative x, and the delete of the row 7; deleting (or
    // setting to 200) a row of 100 or more removes the other such rows.
    const std::string schema =
        "CREATE TABLE t (id INTEGER PRIMARY KEY, x INTEGER);"
        "INSERT INTO t VALUES (1, 100), (2, 150), (3, 7), (4, 5);"
        "CREATE TRIGGER t_in BEFORE INSERT ON t WHEN NEW.x < 0 BEGIN SELECT RAISE(IGNORE); END;"
        "CREATE TRIGGER t_up BEFORE UPDATE ON t WHEN NEW.x < 0 BEGIN SELECT RAISE(IGNORE); END;"
        "CREATE TRIGGER t_del BEFORE DELETE ON t WHEN OLD.x = 7 BEGIN SELECT RAISE(IGNORE); END;"
        "CREATE TRIGGER t_gone AFTER DELETE ON t WHEN OLD.x >= 100 "
        "BEGIN DELETE FROM t WHERE x >= 100 AND x < 200 AND id <> OLD.id; END;"
        "CREATE TRIGGER t_top AFTER UPDATE ON t WHEN NEW.x = 200 "
        "BEGIN DELETE FROM t WHERE x >= 100 AND id <> NEW.id; END;";
    const std::string inOther = "IN '" + other + "'";
    enum Outcome { Kept, SetAside, NotThere };
    // The parameters go by number where the text has numbers: with {4, 50}, "x = ?2 WHERE id = ?1"
    // sets row 4 to 50. The query that counts the rows must read them the same way, or it would
    // look for id 50.
    const struct {
        std::string sql;
        std::vector<vb::Variant> params;
        Outcome outcome;
        long affected;      // when kept
        std::string table;  // when not kept
        bool inOtherFile;   // the table is of o.db
        std::string after;  // t (or u) after the write
    } cases[] = {
        {"WITH v(x) AS (SELECT -5) INSERT INTO t (x) SELECT x FROM v",
         {},
         SetAside,
         0,
         "t",
         false,
         "1|100;2|150;3|7;4|5"},
        {"WITH v(x) AS (SELECT 9), w AS (SELECT x + 1 AS x FROM v) INSERT INTO t (x) "
         "SELECT x FROM w WHERE x > ?",
         {0},
         Kept,
         1,
         "",
         false,
         "1|100;2|150;3|7;4|5;5|10"},
        {"INSERT INTO u " + inOther + " (x) VALUES (?)", {-1}, SetAside, 0, "u", true, "1"},
        {"INSERT INTO u " + inOther + " SELECT x FROM t WHERE x < 10",
         {},
         Kept,
         2,
         "",
         true,
         "1;5;7"},
        {"DELETE FROM t WHERE x >= 100", {}, Kept, 1, "", false, "3|7;4|5"},
        {"DELETE * FROM t WHERE x >= ?", {5}, SetAside, 0, "t", false, "1|100;2|150;3|7;4|5"},
        {"UPDATE t SET x = ?2 WHERE id = ?1", {4, 50}, Kept, 1, "", false, "1|100;2|150;3|7;4|50"},
        {"UPDATE t SET x = ?2 WHERE id = ?1",
         {4, -50},
         SetAside,
         0,
         "t",
         false,
         "1|100;2|150;3|7;4|5"},
        {"UPDATE t SET x = 200 WHERE x >= ?", {100}, Kept, 1, "", false, "1|200;3|7;4|5"},
        {"UPDATE t SET x = ? WHERE id = ?", {1, 9}, NotThere, 0, "t", false, "1|100;2|150;3|7;4|5"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // A new file for each case, because the expected rows start from the four of the schema.
        const std::string file = folder.file("a" + std::to_string(++n) + ".db");
        auto db = Database::Create(file);
        db->ExecuteScript(schema);
        // Has to go first, for Create refuses a file that exists. Each case thus starts with u
        // holding the single 1.
        std::filesystem::remove(other);
        Database::Create(other)->ExecuteScript(
            "CREATE TABLE u (x INTEGER); INSERT INTO u VALUES (1);"
            "CREATE TRIGGER u_in BEFORE INSERT ON u WHEN NEW.x < 0 BEGIN SELECT RAISE(IGNORE); "
            "END;");
        // The two calls differ in what finding no row means: ExecuteWith takes it as a success,
        // ExecuteOnRowWith as an error. The update of id 9 is the case that needs the second.
        const auto write = [&] {
            if (c.outcome == NotThere)
                db->ExecuteOnRowWith(c.sql, c.params);
            else
                db->ExecuteWith(c.sql, c.params);
        };
        if (c.outcome == Kept) {
            EXPECT_NO_THROW(write());
            // Counts the rows the statement itself changed. The delete of x >= 100 selects rows 1
            // and 2, but deleting row 1 makes the trigger remove row 2, so the count is 1 and
            // still no row was set aside. Setting both to 200 goes the same way: row 1 is changed
            // and row 2 removed. The trigger's limit of x < 200 then keeps row 2's removal from
            // taking the changed row 1 with it.
            EXPECT_EQ(db->RecordsAffected(), c.affected);
        } else {
            try {
                write();
                ADD_FAILURE() << "no error";
            } catch (const StatementError& e) {
                const std::string reason =
                    c.outcome == SetAside ? "set aside without an error" : "the row was not there";
                EXPECT_EQ(e.reason(), reason);
                // The numbers differ with the reason: a validation error for a row that was
                // refused, no current record for one that was not found.
                EXPECT_EQ(e.number(),
                          c.outcome == SetAside ? kDbValidationRule : kDbNoCurrentRecord);
                EXPECT_EQ(e.table(), c.table);
                // A table reached through IN is reported with the file it lives in, not with the
                // database that ran the statement.
                EXPECT_EQ(e.file(), c.inOtherFile ? other : file);
                EXPECT_TRUE(e.writes());
                EXPECT_NE(e.description().find("table " + c.table + " of the database '" +
                                               e.file() + "'"),
                          std::string::npos)
                    << e.description();
            }
        }
        // Table u is read through a newly opened connection, so a kept row must have been
        // committed to the other file and a refused one must be missing from it.
        EXPECT_EQ(c.inOtherFile ? rowsText(*Database::Open(other), "SELECT x FROM u ORDER BY x")
                                : rowsText(*db, "SELECT id, x FROM t ORDER BY id"),
                  c.after);
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
}

// A trigger another connection adds is heeded by statements prepared before
// it; inside a transaction the failed write leaves the transaction open with
// the rows written before it.
TEST_F(RecordsetTest, ARowSetAsideIsFoundWhateverTheStatementWasPreparedBefore) {
    Statement update(*db, "UPDATE emp SET Pay = ? WHERE EmpId = ?");
    // This first run prepares the statement and passes while emp has no trigger. Anything
    // concluded about the table now is out of date after the other connection's change.
    EXPECT_EQ(update.Run({1.0, "E1"}), 1);
    auto other = Database::Open(db->Name());
    other->ExecuteScript(
        "CREATE TRIGGER emp_up BEFORE UPDATE ON emp WHEN OLD.EmpId = 'E1' "
        "BEGIN SELECT RAISE(IGNORE); END;");
    db->BeginTrans();
    // The trigger is there by now but minds E1 alone, so the same statement still changes E3.
    EXPECT_EQ(update.Run({2.0, "E3"}), 1);
    EXPECT_THROW(update.Run({3.0, "E1"}), StatementError);
    // The failed write undoes its own work only: the level stays open, and the commit below stores
    // the 2 written to E3 before it.
    EXPECT_EQ(db->TransactionLevel(), 1);
    db->CommitTrans();
    // E1 keeps the 1 from the run before the trigger; the refused 3 left no trace.
    EXPECT_EQ(rowsText(*db, "SELECT EmpId, Pay FROM emp WHERE EmpId IN ('E1', 'E3')"), "E1|1;E3|2");
}

}  // namespace
}  // namespace tds::db
