// Jet SQL as the component writes it, run on a real SQLite database.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"

namespace tds::db {
namespace {

using tds::testing::rowsText;

// Runs each test on a new database in its own temporary folder, so rows changed or tables dropped
// by one test are not seen by the next. The five rows of t are chosen for their gaps: row 1 has no
// code, row 4 has neither date nor amount, and row 3 is the one date with a time of day. Many
// expected results below turn on these Nulls dropping out of a condition.
class JetSqlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::Create(folder.file("jet.db"));
        // Row 3 stores '2015-04-01 10:30:00', so d = #2015-04-01# finds row 2 alone, while a range
        // up to #4/2/2015# finds rows 2 and 3. Table k declares no collation for v, unlike the
        // text columns of t, and holds its numbers as texts in an order that differs from their
        // text order.
        db->ExecuteScript(
            "CREATE TABLE t (id INTEGER, name TEXT COLLATE NOCASE, flag BOOLEAN, d DATE, "
            "amt DOUBLE, code TEXT COLLATE NOCASE);"
            "INSERT INTO t VALUES (1, 'Ann', -1, '2015-01-04', 150.5, NULL);"
            "INSERT INTO t VALUES (2, 'Bob', 0, '2015-04-01', 20, 'X1');"
            "INSERT INTO t VALUES (3, 'ANNA', -1, '2015-04-01 10:30:00', 99, '7up');"
            "INSERT INTO t VALUES (4, 'Dan', 0, NULL, NULL, 'x2');"
            "INSERT INTO t VALUES (5, 'Eve', 0, '2016-03-31', 1000, 'E');"
            "CREATE TABLE k (v TEXT);"
            "INSERT INTO k VALUES ('1'), ('2'), ('10'), ('abc'), (NULL);");
    }
    // Members are destroyed in reverse order, so the fixture lets go of the database before the
    // folder that holds its file. Keep folder above db.
    tds::testing::TempFolder folder;
    std::shared_ptr<Database> db;
};

// A statement and the text its rows must give: columns are joined by "|", rows by ";", and a Null
// is written Null. An empty text means that no row came back.
struct QueryCase {
    const char* jet;
    const char* rows;
};

// In the first case, a position left unshifted after the rowid is put in front would sort by rowid
// and give 1;2;10;abc, the order of insertion, instead of 1;10;2;abc. The grouped case counts
// lengths: '1' and '2' share length 1, and the Null text forms a group of its own that sorts
// before the lengths 2 and 3. In the last case the 1 is an operand inside an expression, not a
// position.
TEST_F(JetSqlTest, ColumnPositionsInOrderAndGroupByNameTheSelectedColumns) {
    // A query over one table is read with its rowid: the positions must still
    // name the columns as written.
    const QueryCase cases[] = {
        {"SELECT v FROM k WHERE v IS NOT NULL ORDER BY 1", "1;10;2;abc"},
        {"SELECT v, 1 FROM k WHERE v IS NOT NULL ORDER BY 1 DESC, 2", "abc|1;2|1;10|1;1|1"},
        {"SELECT Len(v), Count(*) FROM k GROUP BY 1 ORDER BY 2 DESC, 1", "1|2;Null|1;2|1;3|1"},
        {"SELECT v FROM k WHERE v IN ('1', '2') ORDER BY Val(v) * 1", "1;2"},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsText(*db, c.jet), c.rows) << c.jet;
}

// Each case is a statement paired with the result worked out by hand from the fixture's rows,
// grouped by the rule it exercises. The cases only read, so their order does not matter and new
// ones can be added anywhere.
TEST_F(JetSqlTest, QueriesReturnWhatJetReturns) {
    // Some results need working out. In 'n' & id + 1 & 'x' the sum binds tighter than &, so id 2
    // gives n3x. IIf takes its last argument when the condition is Null, hence "small" for row 4.
    // Code Not Like 'x*' leaves out row 1, whose code is Null. Formatting d and reading it back
    // drops the time, so row 3 still counts as 1 April. In binary 1.015*100 lies just below 101.5,
    // so CLng gives 101, while an exact 2.5 goes to the even 2.
    const QueryCase cases[] = {
        // & concatenation: Null counts as "", numbers in their text form
        {"SELECT name & '-' & code FROM t WHERE id = 1", "Ann-"},
        {"SELECT Null & Null", "Null"},
        {"SELECT 'n' & id + 1 & 'x' FROM t WHERE id = 2", "n3x"},
        {"SELECT (name & code) Like 'bobx1' FROM t WHERE id = 2", "-1"},
        {"SELECT amt & '' FROM t WHERE id = 2", "20"},
        // Like with Jet wildcards, without regard to case
        {"SELECT id FROM t WHERE name Like '*nn*' ORDER BY id", "1;3"},
        {"SELECT id FROM t WHERE name Like 'a?n' ORDER BY id", "1"},
        {"SELECT id FROM t WHERE code Like '#*' ORDER BY id", "3"},
        {"SELECT id FROM t WHERE code Not Like 'x*' ORDER BY id", "3;5"},
        {"SELECT id FROM t WHERE name Like \"B*\"", "2"},
        // plain texts and texts with a trailing star, as most statements write them
        {"SELECT id FROM t WHERE name Like 'ANN' ORDER BY id", "1"},
        {"SELECT id FROM t WHERE name Like 'an*' ORDER BY id", "1;3"},
        {"SELECT id FROM t WHERE name Like 'anna**' ORDER BY id", "3"},
        {"SELECT id FROM t WHERE name Like 'annab*' ORDER BY id", ""},
        {"SELECT id FROM t WHERE name Like 'a*a' ORDER BY id", "3"},
        {"SELECT id FROM t WHERE code Like '7UP' ORDER BY id", "3"},
        {"SELECT id FROM t WHERE amt Like '150.5' ORDER BY id", "1"},
        {"SELECT id FROM t WHERE name Like '' ORDER BY id", ""},
        {"SELECT id FROM t WHERE name Like '*' ORDER BY id", "1;2;3;4;5"},
        // = on text columns ignores case
        {"SELECT id FROM t WHERE name = 'ann'", "1"},
        {"SELECT id FROM t WHERE code IN ('X2', 'e') ORDER BY id", "4;5"},
        // True / False against -1 / 0
        {"SELECT id FROM t WHERE flag = True ORDER BY id", "1;3"},
        {"SELECT id FROM t WHERE flag = False AND id < 3", "2"},
        {"SELECT id FROM t WHERE Not flag ORDER BY id", "2;4;5"},
        {"SELECT id FROM t WHERE flag ORDER BY id", "1;3"},
        // Date literals: #m/d/yyyy# as Jet reads them, ISO as written
        {"SELECT id FROM t WHERE d = #01/04/2015#", "1"},
        {"SELECT id FROM t WHERE d = #2015-04-01#", "2"},
        {"SELECT id FROM t WHERE d >= #4/1/2015# AND d < #4/2/2015# ORDER BY id", "2;3"},
        {"SELECT id FROM t WHERE d Between #01-Apr-2015# And #3/31/2016# ORDER BY id", "2;3;5"},
        // TOP, DISTINCTROW, brackets, <>, Is Null, Mod
        {"SELECT TOP 3 id FROM t ORDER BY id DESC", "5;4;3"},
        {"SELECT DISTINCTROW [name] FROM [t] WHERE [id] = 2", "Bob"},
        {"SELECT [t].[id] FROM [t] WHERE [name] <> 'Ann' AND code Is Null", ""},
        {"SELECT id FROM t WHERE amt Is Null", "4"},
        {"SELECT id FROM t WHERE code Is Not Null AND id Mod 2 = 1 ORDER BY id", "3;5"},
        // ORDER BY before a UNION moves to the end of the union
        {"SELECT id FROM t WHERE id < 3 ORDER BY id DESC UNION SELECT id FROM t WHERE id = 5",
         "5;2;1"},
        {"SELECT t.id FROM t WHERE id = 1 ORDER BY t.id UNION ALL SELECT id FROM t WHERE id = 2",
         "1;2"},
        // ... keeping only the terms that name result columns of the union
        {"SELECT id, name FROM t WHERE id < 3 ORDER BY id DESC, flag, t.amt UNION SELECT id, name "
         "FROM t WHERE id = 5",
         "5|Eve;2|Bob;1|Ann"},
        {"SELECT t.id AS k, name FROM t WHERE id < 4 ORDER BY code, k DESC UNION SELECT id, name "
         "FROM t WHERE id = 5",
         "5|Eve;3|ANNA;2|Bob;1|Ann"},
        {"SELECT id FROM t WHERE id < 3 ORDER BY code UNION SELECT id FROM t WHERE id = 5 ORDER BY "
         "id",
         "1;2;5"},
        // Jet functions
        {"SELECT Val('12abc'), Val(' 1 2.5x'), Val('abc'), Val(7)", "12|12.5|0|7"},
        {"SELECT Nz(code, 'none'), Nz(amt, 0) FROM t WHERE id = 1", "none|150.5"},
        {"SELECT Nz(code) FROM t WHERE id = 4", "x2"},
        {"SELECT IIf(amt > 100, 'big', 'small') FROM t ORDER BY id", "big;small;small;small;big"},
        {"SELECT Format(d, 'dd/MMM/yyyy') FROM t WHERE id = 1", "04/Jan/2015"},
        {"SELECT Format(CDate('01/Apr/2015'), 'YYYYMM')", "201504"},
        {"SELECT CDate('01/Apr/2015'), CDate('15-Mar-2016')", "2015-04-01|2016-03-15"},
        {"SELECT id FROM t WHERE cdate(format(d, 'dd/MMM/yyyy')) <= cdate('01/Apr/2015') ORDER BY "
         "id",
         "1;2;3"},
        {"SELECT Format(1234.5, '0.00'), Format(amt, '#,##0') FROM t WHERE id = 5",
         "1234.50|1,000"},
        {"SELECT Year(d), Month(d), Day(d) FROM t WHERE id = 3", "2015|4|1"},
        {"SELECT DateSerial(2015, 13, 1), DateAdd('m', 1, #01/31/2015#)", "2016-01-01|2015-02-28"},
        {"SELECT DateDiff('d', #01/01/2015#, #01/04/2015#), DateDiff('m', d, #2016-01-01#) FROM t "
         "WHERE id = 2",
         "3|9"},
        {"SELECT Mid('abcdef', 2, 3), Mid$('abcdef', 4), Left('abc', 2), Right('abc', 2)",
         "bcd|def|ab|bc"},
        {"SELECT Len('abc'), InStr('abcabc', 'C'), InStr(4, 'abcabc', 'b'), Len(Null)",
         "3|3|5|Null"},
        {"SELECT '[' & Trim('  a  ') & '|' & LTrim(' a ') & '|' & RTrim(' a ') & ']'", "[a|a | a]"},
        {"SELECT UCase('aB'), LCase('aB'), Replace('a-b-c', '-', '')", "AB|ab|abc"},
        {"SELECT Round(2.5), Round(3.5), Round(0.125, 2), Round(-2.5)", "2|4|0.12|-2"},
        {"SELECT CInt(2.5), CLng('12'), CDbl('1.5'), CStr(12)", "2|12|1.5|12"},
        // CInt and CLng round the binary value itself, ties to even.
        {"SELECT CLng(1.015*100), CInt(1.4999999999999998), CLng(2.5000000000000004), CLng(-2.5)",
         "101|1|3|-2"},
        {"SELECT IsNull(code), IsNull(name) FROM t WHERE id = 1", "-1|0"},
        {"SELECT Abs(-3), Int(-2.5), Fix(-2.5), Int(2.7)", "3|-3|-2|2"},
        {"SELECT max(VAL(v)) AS MAXID FROM k", "10"},
        {"SELECT Sum(amt), Count(*) FROM t WHERE flag = True", "249.5|2"},
    };
    // The trace adds the statement to a failure message, and EXPECT lets the remaining cases run
    // after one has failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(rowsText(*db, c.jet), c.rows);
    }
}

// Covers comparison, ranges, lists, grouping, distinct values and sorting, because each of these
// takes its collation from the expression it works on, and a missed one would fall back to
// comparing bytes.
TEST_F(JetSqlTest, TextsCompareWithoutRegardToCaseEverywhere) {
    // `m.s` and `k.v` are declared without a collation: only Jet's rule makes
    // their comparisons ignore case.
    db->ExecuteScript(
        "CREATE TABLE m (s TEXT);"
        "INSERT INTO m VALUES ('b'), ('A'), ('c'), ('a'), ('B');");
    // By bytes 'abc' sorts after 'ABD', so v < 'ABD' would count 3; without regard to case it
    // counts 4, and the Null is never counted. Trim(s) sees A and a as equal, so the second key s
    // decides between them by bytes and puts the capital first, giving A;a;B;b;c. Grouping the
    // five rows of m leaves three groups, with counts 1, 2 and 2.
    const QueryCase cases[] = {
        {"SELECT 'ABC' = 'abc', 'abc' <> 'ABC', 'a' < 'B'", "-1|0|-1"},
        {"SELECT id FROM t WHERE Trim(name) = 'ANN'", "1"},
        {"SELECT id FROM t WHERE LCase(code) IN ('x1', 'X2') ORDER BY id", "2;4"},
        {"SELECT v FROM k WHERE v = 'ABC'", "abc"},
        {"SELECT count(*) FROM k WHERE v < 'ABD'", "4"},
        {"SELECT count(*) FROM k WHERE v <> 'ABC'", "3"},
        {"SELECT v FROM k WHERE v BETWEEN 'AAA' AND 'ABZ'", "abc"},
        {"SELECT count(*) FROM m WHERE s & '' = 'A'", "2"},
        {"SELECT count(*) FROM m WHERE IIf(True, s, '') = 'a'", "2"},
        {"SELECT count(*) FROM m WHERE Trim(s) Like 'B'", "2"},
        {"SELECT Trim(s) FROM m ORDER BY Trim(s), s", "A;a;B;b;c"},
        {"SELECT UCase(s) AS u FROM m ORDER BY LCase(s) DESC, s", "C;B;B;A;A"},
        {"SELECT count(*) FROM m GROUP BY Trim(s) ORDER BY 1", "1;2;2"},
        {"SELECT count(*) FROM (SELECT DISTINCT Trim(s) FROM m)", "3"},
        {"SELECT count(*) FROM (SELECT DISTINCT s & '' FROM m)", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(rowsText(*db, c.jet), c.rows);
    }
    // Stored queries and FindFirst compare the same way.
    db->QueryDefs().Create("qryB", "SELECT s FROM m WHERE Trim(s) = 'b' ORDER BY s");
    // The filter matches both spellings, while the sort on the plain column s still goes by bytes,
    // so B comes before b.
    EXPECT_EQ(rowsText(*db, "qryB"), "B;b");
    auto rs = db->OpenRecordset("SELECT s FROM m ORDER BY s");
    // Column m.s holds only a small c, so the search succeeds only if the criteria text gets the
    // same case rule as a whole statement.
    rs.FindFirst("Trim(s) = 'C'");
    EXPECT_FALSE(rs.NoMatch());
}

// SQLite gives 1 for a true comparison, so every place where the result is used as a value, rather
// than as a condition, has to turn it into -1. The cases cover select lists, arithmetic,
// aggregates, nested comparisons, subqueries, sort keys and function arguments.
TEST_F(JetSqlTest, ComparisonsAndNotGiveMinusOneForTrue) {
    // Sum(amt > 50) adds -1 for 150.5, 99 and 1000 and skips the Null, giving -3. For flag = (amt
    // > 100), row 1 compares -1 with -1; a plain 1 on the right would lose it. Sorting by amt >
    // 100 puts the Null of row 4 first, then the -1 of rows 1 and 5, then the 0 of rows 2 and 3;
    // with 1 for True the last two groups would change places.
    const QueryCase cases[] = {
        {"SELECT 1 = 1, 1 = 2, Not 0, Not -1, Not Null", "-1|0|-1|0|Null"},
        {"SELECT Not flag FROM t ORDER BY id", "0;-1;0;-1;-1"},
        {"SELECT (id > 2) + 0, id > 2 AS big FROM t WHERE id = 3", "-1|-1"},
        {"SELECT name Is Null, id Between 2 And 3, code In ('X1'), flag And id = 1 FROM t WHERE "
         "id = 2",
         "0|-1|-1|0"},
        {"SELECT Sum(amt > 50) FROM t", "-3"},
        {"SELECT id FROM t WHERE (amt > 100) = True ORDER BY id", "1;5"},
        {"SELECT id FROM t WHERE flag = (amt > 100) ORDER BY id", "1;2"},
        {"SELECT id FROM t WHERE Not (amt > 100) ORDER BY id", "2;3"},
        {"SELECT id FROM t WHERE Not flag And id Between 1 And 4 ORDER BY id", "2;4"},
        {"SELECT IIf(flag = True And amt > 100, 'y', 'n') FROM t ORDER BY id", "y;n;n;n;n"},
        {"SELECT id FROM t WHERE id IN (SELECT id FROM t WHERE (amt > 100) = -1) ORDER BY id",
         "1;5"},
        {"SELECT id FROM t ORDER BY amt > 100, id", "4;1;5;2;3"},
        {"SELECT x FROM (SELECT id > 2 AS x FROM t WHERE id = 3)", "-1"},
        {"SELECT t.id, (t.amt > 100) FROM ((t INNER JOIN k ON t.id = Val(k.v)) INNER JOIN t AS u "
         "ON u.id = t.id AND Not (u.amt < 0)) ORDER BY t.id",
         "1|-1;2|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(rowsText(*db, c.jet), c.rows);
    }
    // Values written from a comparison or a Not are stored as Jet stores them.
    db->Execute("UPDATE t SET amt = (id > 3), flag = Not flag WHERE id IN (1, 4)");
    // For row 1, id > 3 is false and Not turns the flag -1 into 0; for row 4 both give -1. Adding
    // 0 makes the flag an expression, so the stored number is shown instead of True or False.
    EXPECT_EQ(rowsText(*db, "SELECT amt, flag + 0 FROM t WHERE id IN (1, 4) ORDER BY id"),
              "0|0;-1|-1");
    db->Execute("INSERT INTO t (id, amt) VALUES (8, 2 > 1)");
    EXPECT_EQ(rowsText(*db, "SELECT amt FROM t WHERE id = 8"), "-1");
    auto rs = db->OpenRecordset("SELECT * FROM t ORDER BY id");
    // The updates above matter here: row 1 now holds 0 and row 4 holds -1, so the first amount
    // over 100 is the 1000 of row 5.
    rs.FindFirst("(amt > 100) = True");
    EXPECT_EQ(rs["id"].toLong(), 5);
}

// A Yes/No value is Yes when it is not 0, however the host stored it: the
// component's -1, SQLite's TRUE (1) or another number; 0 and FALSE are No.
// Every comparison with True or False reads it so; True written stays -1.
TEST_F(JetSqlTest, AYesNoValueIsYesWhenItIsNotZero) {
    // SQLite stores the words TRUE and FALSE as 1 and 0, so the yes values are -1, 1, 1 and 2, in
    // rows 1, 2, 3 and 7. Row 6 is Null and must be found by neither yes = True nor yes = False.
    db->ExecuteScript(
        "CREATE TABLE y (id INTEGER, yes BOOLEAN);"
        "INSERT INTO y VALUES (1, -1), (2, 1), (3, TRUE), (4, 0), (5, FALSE), (6, NULL), (7, 2);");
    // Comparing the raw number with -1 would find row 1 alone for yes = True. The written word
    // makes the difference: yes <> -1 compares with a plain number and so keeps rows 2, 3 and 7,
    // whose values are yes but not -1. A Null yes is left out by each comparison with True or
    // False, yet IIf sends it to 'n'.
    const QueryCase cases[] = {
        {"SELECT id FROM y WHERE yes = True ORDER BY id", "1;2;3;7"},
        {"SELECT id FROM y WHERE yes=True AND id > 1 ORDER BY id", "2;3;7"},
        {"SELECT id FROM y WHERE True = yes ORDER BY id", "1;2;3;7"},
        {"SELECT id FROM y WHERE [y].[yes] <> False ORDER BY id", "1;2;3;7"},
        {"SELECT id FROM y WHERE yes = False ORDER BY id", "4;5"},
        {"SELECT id FROM y WHERE yes <> True ORDER BY id", "4;5"},
        {"SELECT id FROM y WHERE yes ORDER BY id", "1;2;3;7"},
        {"SELECT id FROM y WHERE Not yes ORDER BY id", "4;5"},
        {"SELECT IIf(yes, 'y', 'n') FROM y ORDER BY id", "y;y;y;n;n;n;y"},
        {"SELECT IIf(yes = True, 'y', 'n') FROM y ORDER BY id", "y;y;y;n;n;n;y"},
        {"SELECT yes = True, yes = False FROM y WHERE id = 2", "-1|0"},
        {"SELECT count(*) FROM y WHERE IsNull(yes) = False", "6"},
        {"SELECT id FROM y WHERE id IN (SELECT id FROM y WHERE yes = True) AND yes <> -1 "
         "ORDER BY id",
         "2;3;7"},
        {"SELECT y.id FROM y INNER JOIN y AS z ON z.id = y.id AND z.yes = True ORDER BY y.id",
         "1;2;3;7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(rowsText(*db, c.jet), c.rows);
    }
    // Stored queries, FindFirst and a field read as Yes/No read it alike.
    db->QueryDefs().Create("qryYes", "SELECT id FROM y WHERE yes = True ORDER BY id");
    EXPECT_EQ(rowsText(*db, "qryYes"), "1;2;3;7");
    auto rs = db->OpenRecordset("SELECT * FROM y ORDER BY id");
    // The id condition skips row 1, so the match has to be row 2, which stores 1 and would be
    // passed over by a comparison with -1.
    rs.FindFirst("yes = True AND id > 1");
    EXPECT_EQ(rs["id"].toLong(), 2);
    // The field is typed by its BOOLEAN declaration, not by the number in it, so a stored 1 reads
    // as a Boolean too.
    EXPECT_TRUE(rs["yes"].isBoolean());
    EXPECT_TRUE(rs["yes"].toBool());
    // True written, in a SET list or a VALUES list, is -1.
    db->Execute("UPDATE y SET yes = True, id = id WHERE id = 4");
    // The same sign has two meanings here: in SET it assigns, in WHERE it compares. The assignment
    // must stay as it is, while the comparison must still find the 1 stored in row 2.
    db->Execute("UPDATE y SET [yes] = False WHERE yes = True AND id = 2");
    db->Execute("INSERT INTO y (id, yes) VALUES (8, True)");
    // Row 2 shows the 0 assigned in SET, which proves that its WHERE matched; rows 4 and 8 show
    // that a written True is stored as -1 by UPDATE and INSERT alike.
    EXPECT_EQ(rowsText(*db, "SELECT id, yes + 0 FROM y WHERE id IN (2, 4, 8) ORDER BY id"),
              "2|0;4|-1;8|-1");
}

// Tries every way a statement text gets in: opening, executing, creating or changing a stored
// query, and a search criteria. The refusal comes before anything runs, so the checks at the end
// also look for effects of the first statement, not just of the second.
TEST_F(JetSqlTest, ASecondStatementIsRefused) {
    const char* second = "SELECT id FROM t; DROP TABLE k";
    // Gives the number of the VbError that f raises, or 0 when it raises none. An exception of
    // another type passes through and fails the test.
    auto refused = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::VbError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(refused([&] { db->OpenRecordset(second); }), kDbTextAfterEnd);
    // The first half is a valid DELETE of row 1. If it ran before the refusal, the final count
    // would be 4.
    EXPECT_EQ(refused([&] { db->Execute("DELETE FROM t WHERE id = 1; DROP TABLE k"); }),
              kDbTextAfterEnd);
    // Only a ";" that is the last token is let through. Here the first of the two is followed by
    // another token, so it is refused although nothing but a second ";" comes after it.
    EXPECT_EQ(refused([&] { db->Execute("DELETE FROM t WHERE id = 1;;"); }), kDbTextAfterEnd);
    EXPECT_EQ(refused([&] { db->QueryDefs().Create("qry", second); }), kDbTextAfterEnd);
    db->QueryDefs().Create("qry", "SELECT id FROM t WHERE id = 1;");  // one trailing ";" is fine
    // The refused text must not replace the stored one: further down, qry still has to return row
    // 1.
    EXPECT_EQ(refused([&] { db->QueryDefs("qry").SQL(second); }), kDbTextAfterEnd);
    auto rs = db->OpenRecordset("SELECT id FROM t ORDER BY id");
    // A criteria is translated apart from whole statements, by translateJetExpression, which makes
    // the same check itself.
    EXPECT_EQ(refused([&] { rs.FindFirst("id = 1; DROP TABLE k"); }), kDbTextAfterEnd);
    EXPECT_TRUE(db->TableDefs().Exists("k"));
    EXPECT_EQ(rowsText(*db, "qry"), "1");
    // A trailing ";" is accepted when a query is opened directly too, and the count of 5 shows
    // that none of the refused deletes took effect.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM t;"), "5");
}

// The steps build on each other, so the counts depend on their order: 5 rows less the two flagged
// ones leaves 3, the insert makes 4, and the last DELETE reports those 4.
TEST_F(JetSqlTest, ActionQueries) {
    db->Execute("DELETE * FROM t WHERE flag = True");
    EXPECT_EQ(db->RecordsAffected(), 2);
    // 'bob' has to find Bob, and the word True is used as a value to store here, not as a
    // comparison.
    db->Execute("UPDATE t SET flag = True, d = #12/25/2015# WHERE name = 'bob'");
    EXPECT_EQ(db->RecordsAffected(), 1);
    EXPECT_EQ(rowsText(*db, "SELECT flag, d FROM t WHERE id = 2"), "True|2015-12-25");
    // The double-quoted text holds an apostrophe, which has to be doubled when the text is written
    // in single quotes for SQLite; otherwise the literal would end after "it".
    db->Execute("INSERT INTO t (id, name) VALUES (9, \"it's\")");
    EXPECT_EQ(rowsText(*db, "SELECT name FROM t WHERE id = 9"), "it's");
    db->Execute("DELETE FROM t");
    EXPECT_EQ(db->RecordsAffected(), 4);
}

// The rows are checked twice: through a separate connection to the other file, which shows that
// they really reached it, and through IN from the first database.
TEST_F(JetSqlTest, InsertIntoAnotherDatabaseFile) {
    std::string other = folder.file("other.db");
    {
        // The inner scope lets go of this connection before the file is used through IN.
        auto o = Database::Create(other);
        o->ExecuteScript("CREATE TABLE copy (id INTEGER, name TEXT)");
    }
    db->Execute("INSERT INTO copy IN '" + other + "' SELECT id, name FROM t WHERE id <= 2");
    EXPECT_EQ(db->RecordsAffected(), 2);
    auto o = Database::Open(other);
    EXPECT_EQ(rowsText(*o, "SELECT id, name FROM copy ORDER BY id"), "1|Ann;2|Bob");
    // and read back through IN as well
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM copy IN '" + other + "'"), "2");
}

// A file name in IN means whatever file has that name when the statement runs, so an attachment
// kept from an earlier statement may be used again only while it is still the same file.
TEST_F(JetSqlTest, InNamesAnExistingFileAsItIsNow) {
    const std::string other = folder.file("other.db");
    const std::string count = "SELECT count(*) FROM copy IN '" + other + "'";
    // Creates the file with the given number of rows and lets go of it on return, so the
    // statements that follow reach it through db alone.
    auto make = [&](int rows) {
        auto o = Database::Create(other);
        o->ExecuteScript("CREATE TABLE copy (id INTEGER)");
        for (int i = 0; i < rows; ++i) o->Execute("INSERT INTO copy VALUES (?)", i);
    };
    make(1);
    EXPECT_EQ(rowsText(*db, count), "1");
    // Deleted and made again: the new file is read, not the one attached before.
    std::filesystem::remove(other);
    make(3);
    // The statement text is the same as before, so both the kept attachment and the prepared
    // statement could give the old answer of 1.
    EXPECT_EQ(rowsText(*db, count), "3");
    db->Execute("INSERT INTO copy IN '" + other + "' SELECT id FROM t WHERE id = 1");
    // The insert must reach the new file as well: its 3 rows and the added one make 4.
    EXPECT_EQ(rowsText(*db, count), "4");

    // A missing file is not made into an empty database.
    const std::string missing = folder.file("missing.db");
    // Reading and writing are tried separately, since either could be the one that creates the
    // file.
    for (const std::string& sql : {"SELECT count(*) FROM copy IN '" + missing + "'",
                                   "INSERT INTO copy IN '" + missing + "' SELECT id FROM t"}) {
        SCOPED_TRACE(sql);
        try {
            if (sql.starts_with("SELECT"))
                db->OpenRecordset(sql);
            else
                db->Execute(sql);
            FAIL() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kDbFileNotFound) << e.description();
        }
        // SQLite by default makes a new database when it opens a name that does not exist, so the
        // right error number alone would not show that the folder was left as it was.
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

// When IN names the file that the connection itself has open, the table has to be reached through
// that connection. A second attachment of the file would be a separate reader and writer, blocked
// by the lock the open transaction holds and unable to see its uncommitted rows.
TEST_F(JetSqlTest, InNamingTheDatabasesOwnFileWritesThroughItsConnection) {
    // The working database, deleted and made again, fills one of its tables
    // from another inside a transaction, naming itself in IN as a statement
    // written for another database would.
    const std::string path = folder.file("Temp.mdb");
    // Builds the database with two rows in src and an empty dst, and returns it open.
    auto make = [&] {
        auto temp = Database::Create(path, Durability::Working);
        temp->ExecuteScript(
            "CREATE TABLE src (a TEXT); CREATE TABLE dst (a TEXT);"
            "INSERT INTO src VALUES ('x'), ('y')");
        return temp;
    };
    // The result is dropped at once. This leaves a file that is then deleted and made again under
    // the same name, so what counts is the file now open, not an earlier one at that path.
    make();
    std::filesystem::remove(path);
    auto temp = make();
    // A second spelling of the same file. Comparing the path texts would take it for another file.
    const std::string dotted = folder.path() + "/./Temp.mdb";
    for (const std::string& file : {path, dotted}) {
        SCOPED_TRACE(file);
        temp->BeginTrans();
        // Empties dst for the second round, which would otherwise find x;x;y;y. It also makes the
        // transaction a writer before IN is used.
        temp->Execute("DELETE * FROM dst");
        temp->Execute("INSERT INTO dst IN '" + file + "' SELECT a FROM src");
        // Read before the commit, so the rows are visible only if IN goes through the connection
        // that wrote them.
        EXPECT_EQ(rowsText(*temp, "SELECT a FROM dst IN '" + file + "' ORDER BY a"), "x;y");
        temp->CommitTrans();
        EXPECT_EQ(rowsText(*temp, "SELECT a FROM dst ORDER BY a"), "x;y");
    }
    // Another database writes into it the same way, under either spelling.
    db->BeginTrans();
    // Both inserts are in one transaction under different spellings. Two attachments of one file
    // would block each other at the second write, so both names have to lead to the same one.
    db->Execute("INSERT INTO dst IN '" + path + "' SELECT name FROM t WHERE id = 1");
    db->Execute("INSERT INTO dst IN '" + dotted + "' SELECT name FROM t WHERE id = 2");
    db->CommitTrans();
    // Read through the other connection after the commit: the x and y from the loop's last round
    // are joined by the two names.
    EXPECT_EQ(rowsText(*temp, "SELECT a FROM dst ORDER BY a"), "Ann;Bob;x;y");
}

// SQLite cannot detach a database inside a transaction, so a replaced file stays attached until
// the transaction ends and has to be let go then. The test repeats this often enough for a
// leftover to show.
TEST_F(JetSqlTest, AFileReplacedInsideATransactionIsLetGoOnceItEnds) {
    const std::string other = folder.file("other.db");
    auto make = [&] {
        auto o = Database::Create(other);
        o->ExecuteScript("CREATE TABLE copy (id INTEGER)");
    };
    const std::string insert = "INSERT INTO copy IN '" + other + "' SELECT id FROM t WHERE id = 1";
    make();
    db->Execute(insert);
    // By default SQLite allows 10 attached databases, so 12 rounds that each left one behind would
    // run out.
    for (int round = 0; round < 12; ++round) {
        db->BeginTrans();
        // Uses the current file inside the transaction, so that it is in use when it is replaced
        // two lines on.
        db->Execute(insert);
        std::filesystem::remove(other);
        make();
        db->Execute(insert);  // the new file, while the old one is still read
        db->CommitTrans();
    }
    // Each round ends with a new file that gets a single insert, so 1 row shows that the last
    // insert went to the newest file; the old one would hold 2.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM copy IN '" + other + "'"), "1");
    // Only the file as it is now stays attached, beside the database itself.
    EXPECT_EQ(db->OpenRecordset("PRAGMA database_list").RecordCount(), 2);
}

TEST_F(JetSqlTest, ParametersAreBoundNotSpliced) {
    // The name holds a quote, a ";" and a comment mark. As a bound value it never passes through
    // the tokenizer, so it is neither cut at the quote nor refused as a second statement.
    db->Execute("INSERT INTO t (id, name, flag, d, amt) VALUES (?, ?, ?, ?, ?)", 7,
                "O'Brien'; DROP TABLE t; --", true, vb::DateSerial(2015, 4, 1), 2.5);
    EXPECT_EQ(rowsText(*db, "SELECT name, flag, d, amt FROM t WHERE id = 7"),
              "O'Brien'; DROP TABLE t; --|True|2015-04-01|2.5");
    // A bound text takes part in the column's own comparison: name is declared NOCASE, so the
    // small letters still match.
    auto rs = db->OpenRecordset("SELECT id FROM t WHERE name = ? AND flag = ?",
                                "o'brien'; drop table t; --", true);
    EXPECT_EQ(rs.RecordCount(), 1);
    try {
        // Two question marks but one value: the statement has to be refused, not run with the
        // second one taken as Null.
        db->Execute("UPDATE t SET amt = ? WHERE id = ?", 1.0);
        FAIL() << "missing parameter accepted";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), kDbTooFewParameters);
    }
}

// Checks the translated text itself, without a database, so a change in spelling or spacing shows
// here even when SQLite would give the same rows.
TEST(JetTranslation, TextsAndNamesAreLeftAlone) {
    // Words inside strings and brackets are not rewritten (a text is only
    // marked to compare without regard to case).
    EXPECT_EQ(translateJet("SELECT 'True & #1/1/2015#' AS [a & b]").sql,
              "SELECT 'True & #1/1/2015#' COLLATE NOCASE AS [a & b]");
    // A bare table name opens the table, updatable.
    auto t = translateJet("TDSSettings20162017");
    // A lone name is a single token, so translateJet puts it in place of the x in SELECT * FROM x,
    // in brackets. The table name is then reported without them.
    EXPECT_EQ(t.sql, "SELECT * FROM [TDSSettings20162017]");
    EXPECT_EQ(t.singleTable, "TDSSettings20162017");
    // A join and an aggregate leave singleTable empty, as a result row then does not stand for one
    // row of one table and has no rowid to give.
    EXPECT_TRUE(translateJet("SELECT a FROM t INNER JOIN u ON t.k = u.k").singleTable.empty());
    EXPECT_TRUE(translateJet("SELECT max(a) FROM t").singleTable.empty());
    // In turn: a text never closed, a parenthesis never closed, a month 13 with a day 45, and a
    // parenthesis closed but never opened.
    for (const char* bad : {"SELECT 'open", "SELECT (1", "SELECT #13/45/2015#", "SELECT 1)"}) {
        SCOPED_TRACE(bad);
        try {
            translateJet(bad);
            FAIL();
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kDbSyntaxError);
        }
    }
}

// SQLite has no date type and hands back the same text in either case, so the type has to come
// from the form of the expression and the values passed on. Each case names its result Last, so
// one loop can read them all.
TEST_F(JetSqlTest, ADateReadThroughAnExpressionIsADate) {
    // A date passed on by an aggregate, IIf or Nz, or a column of a subquery
    // or stored query that does so, keeps its type, as Jet's Variants do;
    // the functions that give a date give one. A text function gives a text.
    db->QueryDefs().Create("qryLastDate", "SELECT id, Max(d) AS Last FROM t GROUP BY id");
    const vb::Date april = vb::DateSerial(2015, 4, 1);
    // The optional date tells the two outcomes apart: with a date the value must be a date equal
    // to it, without one it must still be a text although it looks like a date. Min(d) over ids
    // above 1 gives 1 April without a time, because the bare date sorts before row 3's text with
    // 10:30:00, and the Null of row 4 is skipped.
    const struct {
        const char* jet;
        std::optional<vb::Date> date;  // none: the text "2015-04-01"
    } cases[] = {
        {"SELECT t.id, x.Last FROM t LEFT JOIN (SELECT id, Max(d) AS Last FROM t GROUP BY id) AS x "
         "ON t.id = x.id WHERE t.id = 2",
         april},
        {"SELECT t.id, First(u.d) AS Last FROM t LEFT JOIN t AS u ON t.id = u.id WHERE t.id = 2 "
         "GROUP BY t.id",
         april},
        {"SELECT t.id, qryLastDate.Last FROM t LEFT JOIN qryLastDate ON t.id = qryLastDate.id "
         "WHERE t.id = 2",
         april},
        {"SELECT * FROM qryLastDate WHERE id = 2", april},
        {"SELECT Max(d) AS Last FROM t", vb::DateSerial(2016, 3, 31)},
        {"SELECT Min(d) AS Last FROM t WHERE id > 1", april},
        {"SELECT Last(d) AS Last FROM t WHERE id = 2", april},
        {"SELECT IIf(id = 2, d, Null) AS Last FROM t WHERE id = 2", april},
        {"SELECT Nz(d, Null) AS Last FROM t WHERE id = 2", april},
        {"SELECT DateSerial(2015, 4, 1) AS Last", april},
        {"SELECT CDate('1-Apr-2015') AS Last", april},
        {"SELECT #04/01/2015# AS Last", april},
        {"SELECT Format(d, 'yyyy-mm-dd') AS Last FROM t WHERE id = 2", std::nullopt},
        {"SELECT d & '' AS Last FROM t WHERE id = 2", std::nullopt},
        {"SELECT Trim(d) AS Last FROM t WHERE id = 2", std::nullopt},
        {"SELECT '2015-04-01' AS Last", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        auto rs = db->OpenRecordset(c.jet);
        // Stops the test here, as reading a field below needs a current row.
        ASSERT_FALSE(rs.Eof());
        const vb::Variant& v = rs["Last"];
        // The type is asserted before the value is read as that type, so a wrong type is reported
        // with its content rather than as a failed conversion.
        if (c.date) {
            ASSERT_TRUE(v.isDate()) << tds::testing::variantText(v);
            EXPECT_EQ(v.toDate(), *c.date);
        } else {
            ASSERT_TRUE(v.isString()) << tds::testing::variantText(v);
            EXPECT_EQ(v.stringRef(), "2015-04-01");
        }
    }
}

TEST_F(JetSqlTest, TextColumnsOfEveryJetTextTypeHoldAndSortTexts) {
    // Jet's text types, whichever name a table gives them, hold the text as
    // typed and sort texts as Jet does: a leading blank first, without regard
    // to case.
    db->Execute(
        "CREATE TABLE notes (k TEXT(10), m MEMO, s STRING, a ALPHANUMERIC, n NOTE, c CHAR(5))");
    // Chosen to tell the rules apart: "01" would become the number 1 in a column that turns texts
    // into numbers, and by bytes B would come before a. The right order is the blank, 01, 1, a, B.
    const char* values[] = {"1", " x", "B", "01", "a"};
    for (const char* v : values)
        db->Execute("INSERT INTO notes VALUES (?, ?, ?, ?, ?, ?)", v, v, v, v, v, v);
    for (const char* column : {"k", "m", "s", "a", "n", "c"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(rowsText(*db, std::string("SELECT ") + column + " FROM notes ORDER BY " + column),
                  " x;01;1;a;B");
        auto rs = db->OpenRecordset(std::string("SELECT ") + column + " FROM notes");
        // The declared type has to be recognised as text whatever its name, and the value must
        // come back as a string even for "1" and "01".
        EXPECT_EQ(rs.Fields(0).Kind(), FieldKind::Text);
        EXPECT_TRUE(rs.Fields(0).Value().isString());
    }
    // No single row holds both B and 01, so AND finds none. OR finds two different rows, one
    // through the case rule of m and one through the leading zero kept in s.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM notes WHERE m = 'b' AND s = '01'"), "0");
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM notes WHERE m = 'b' OR s = '01'"), "2");
}

// Names with a "]" cannot be written in brackets, so they take the backtick form. The test sends
// them through each way a name is used: creating, selecting, updating, editing a recordset,
// searching and storing a query.
TEST_F(JetSqlTest, NamesHoldingBracketsAndQuotesStayNames) {
    // Each of the three holds a "]" and some kind of quote, so quoteIdentifier writes all of them
    // between backticks, the first one as `q]x'`.
    const std::string table = "q]x'", column = "b]c\"", other = "it's [n]";
    db->ExecuteScript("CREATE TABLE " + quoteIdentifier(table) + " (" + quoteIdentifier(column) +
                      " TEXT COLLATE NOCASE, " + quoteIdentifier(other) + " INTEGER)");
    // insertRow is given the bare names, while statement texts need them quoted. Mixing the two
    // would make the quotes part of the name.
    insertRow(*db, table, {{column, "v1"}, {other, 1}});
    const std::string select = "SELECT " + quoteIdentifier(column) + ", " + quoteIdentifier(other) +
                               " FROM " + quoteIdentifier(table);
    EXPECT_EQ(rowsText(*db, select + " WHERE " + quoteIdentifier(column) + " = 'V1'"), "v1|1");
    db->Execute("UPDATE " + quoteIdentifier(table) + " SET " + quoteIdentifier(other) + " = " +
                quoteIdentifier(other) + " + 1");

    // The bare name opens the table, updatable, with fields by their names.
    auto rs = db->OpenRecordset(quoteIdentifier(table));
    // A query can be changed only when its rows lead back to one table, so this also shows that
    // the quoted name was recognised as a single table.
    ASSERT_TRUE(rs.Updatable());
    EXPECT_EQ(rs[column].toString(), "v1");
    EXPECT_EQ(rs[other].toLong(), 2);
    rs.AddNew();
    rs(column).Value("v2");
    rs(other).Value(3);
    rs.Update();
    // The current row is still the first one, not the row just added: the 4 goes to v1, and v2 is
    // found below with its 3.
    rs.Edit();
    rs(other).Value(4);
    rs.Update();
    rs.FindFirst(quoteIdentifier(column) + " = 'v2'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs[other].toLong(), 3);
    rs.Delete();
    // The row deleted is the one FindFirst moved to, so v1 remains with the 4 it was given by
    // Edit.
    EXPECT_EQ(rowsText(*db, select), "v1|4");
    EXPECT_EQ(db->TableDefs().Fields(table), (std::vector<std::string>{column, other}));

    // A stored query of such a name, over such a table.
    const std::string query = "v]w'";
    db->QueryDefs().Create(query, select);
    db->QueryDefs(query).SQL(select + " WHERE " + quoteIdentifier(other) + " > 1");
    EXPECT_EQ(rowsText(*db, "SELECT * FROM " + quoteIdentifier(query)), "v1|4");
    EXPECT_EQ(rowsText(*db, quoteIdentifier(query)), "v1|4");
    // The stored query gives back the Jet text exactly as it was set, backticks included, not the
    // SQLite translation.
    EXPECT_EQ(db->QueryDefs(query).SQL(), select + " WHERE " + quoteIdentifier(other) + " > 1");
}

// Callers tell errors apart by number, so each SQLite failure has to arrive as the DAO number for
// the same mistake. The two function cases raise plain VB numbers, which must pass through the
// engine unchanged.
TEST_F(JetSqlTest, EngineErrorsCarryDaoNumbers) {
    struct ErrorCase {
        const char* sql;
        int number;
    };
    // One column with both constraints serves two cases: the row added next makes a second 'a' a
    // duplicate, and a Null breaks NOT NULL.
    db->ExecuteScript("CREATE TABLE u (k TEXT NOT NULL UNIQUE)");
    db->Execute("INSERT INTO u VALUES ('a')");
    // An unknown column is reported as too few parameters, because Jet takes a name it does not
    // know for a parameter without a value. 1e400 is beyond the range of a double, so Val
    // overflows.
    const ErrorCase cases[] = {
        {"SELECT * FROM missing", kDbTableNotFound},
        {"SELECT nosuch FROM t", kDbTooFewParameters},
        {"SELECT FROM WHERE", kDbSyntaxError},
        {"SELECT NoSuchFn(1)", kDbUndefinedFunction},
        {"INSERT INTO u VALUES ('a')", kDbDuplicateKey},
        {"INSERT INTO u VALUES (Null)", kDbFieldRequired},
        {"SELECT CDate('not a date')", vb::kTypeMismatch},
        {"SELECT Val('1e400')", vb::kOverflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Queries are opened and the others executed, as a host would do, so both paths have
            // to map their errors.
            if (std::string_view(c.sql).starts_with("SELECT"))
                db->OpenRecordset(c.sql);
            else
                db->Execute(c.sql);
            FAIL() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
        }
    }
}

TEST_F(JetSqlTest, StatementsArePreparedOnce) {
    db->Execute("UPDATE t SET amt = amt + ? WHERE id = ?", 1, 1);
    // Taken after the first run, when the statement is already held, so ten more runs of the same
    // text must not raise it.
    size_t cached = db->CachedStatementCount();
    for (int i = 0; i < 10; ++i) db->Execute("UPDATE t SET amt = amt + ? WHERE id = ?", 1, 1);
    EXPECT_EQ(db->CachedStatementCount(), cached);
    // One run before the count and ten after it each add 1: 150.5 + 11 = 161.5. The statement was
    // therefore really run each time with its values bound again.
    EXPECT_EQ(rowsText(*db, "SELECT amt FROM t WHERE id = 1"), "161.5");
}

// Letting go of the prepared statements keeps the one a caller is still
// stepping through, whose rows go on; the others are prepared again when
// next run.
TEST_F(JetSqlTest, ReleasingMemoryKeepsAStatementBeingSteppedThrough) {
    // Puts a second statement in the cache, so that there is one to let go of besides the query
    // being read.
    db->Execute("UPDATE t SET amt = amt + ? WHERE id = ?", 1, 1);
    std::string ids;
    db->ForEachRow("SELECT id FROM t ORDER BY id", {}, [&](const RowView& row) {
        // The text is empty only at the first row, so memory is released once, with four rows
        // still to come.
        if (ids.empty()) {
            db->ReleaseMemory();
            // The one left is the SELECT being stepped through; the UPDATE is gone.
            EXPECT_EQ(db->CachedStatementCount(), 1u);
        }
        ids += row.Text(0);
    });
    EXPECT_EQ(ids, "12345");
    // The released statement is prepared again without the caller noticing, and its second run
    // brings the amount to 152.5.
    db->Execute("UPDATE t SET amt = amt + ? WHERE id = ?", 1, 1);
    EXPECT_EQ(rowsText(*db, "SELECT amt FROM t WHERE id = 1"), "152.5");
}

// Works on bare filter texts that are not whole statements, and compares them exactly: everything
// outside the replaced column, spaces and letter case included, must come out as it went in.
TEST(JetSql, ReplaceColumnTouchesColumnNamesOnly) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    const char* to = "PayMaster201504.Empid";
    // In Employee.EmpId the replacement starts at the qualifier, so no second table name is left
    // in front of it. A name counts only as a whole token: EmpIdOld differs, and 'O''EmpId' and
    // "EMPID" are texts. An empty filter has no tokens and is returned as it is.
    const Case cases[] = {
        {" where EmpId in ( 'E1','E2')", " where PayMaster201504.Empid in ( 'E1','E2')"},
        {" WHERE empid IN ('E1')", " WHERE PayMaster201504.Empid IN ('E1')"},
        {" where [EMPID] in ('E1')", " where PayMaster201504.Empid in ('E1')"},
        {" where Employee.EmpId in ('E1')", " where PayMaster201504.Empid in ('E1')"},
        // Ids that contain the column's name stay as they are.
        {" where EmpId in ( 'EmpId7','xempidx', \"EMPID\")",
         " where PayMaster201504.Empid in ( 'EmpId7','xempidx', \"EMPID\")"},
        {" where EmpId in ('O''EmpId')", " where PayMaster201504.Empid in ('O''EmpId')"},
        {" where EmpIdOld = 'E1'", " where EmpIdOld = 'E1'"},
        {"", ""},
        {" ", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceJetColumn(c.filter, "EmpId", to), c.expected) << c.filter;
    // The text is never closed, so the tokenizer raises before anything is replaced, rather than
    // returning a half-changed filter.
    EXPECT_THROW(replaceJetColumn(" where EmpId in ('E1)", "EmpId", to), vb::VbError);
}

// Runs 2501 different texts, one of them in every round, against a cache that ends at 2000. What
// is dropped must depend on last use, not on age, and must not be the whole cache at once.
TEST_F(JetSqlTest, TheCacheDropsTheLeastRecentlyUsedStatements) {
    const std::string hot = "SELECT amt FROM t WHERE id = ?";
    // Writes the number into the text instead of binding it, so each i makes a statement of its
    // own.
    auto cold = [](int i) { return "SELECT id FROM t WHERE id = " + std::to_string(i); };
    for (int i = 0; i < 2500; ++i) {
        db->OpenRecordset(hot, 1);
        db->OpenRecordset(cold(i));
        // After round i there have been i + 2 different statements, so none may be dropped early
        // on. Once the cache is full, the bound of 1900 leaves room for dropping up to a hundred
        // together, but not for emptying it.
        ASSERT_GE(db->CachedStatementCount(), std::min<size_t>(static_cast<size_t>(i) + 2, 1900));
    }
    EXPECT_EQ(db->CachedStatementCount(), 2000u);
    // The first statement ever prepared, yet used again in every round, so it outlives the 500 and
    // more that were dropped, among them the first cold one.
    EXPECT_TRUE(db->HoldsStatement(hot));
    EXPECT_TRUE(db->HoldsStatement(cold(2499)));
    EXPECT_FALSE(db->HoldsStatement(cold(0)));
}

}  // namespace
}  // namespace tds::db
