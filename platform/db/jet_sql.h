#pragma once
// Translation of Jet SQL into SQLite SQL.
//
// The text is cut into tokens and rewritten token by token, never by pattern
// replacement on the raw text, so names and string contents are left alone:
//   "text"            -> 'text'            (Jet reads double quotes as a string)
//   #01/04/2015#      -> '2015-01-04'      Jet date literals are MONTH/day/year:
//                                          #01/04/2015# is 4 January 2015, as in
//                                          Jet; #2015-04-01# and #1-Apr-2015#
//                                          are read as written. Dates are stored
//                                          as ISO text, so ISO literals compare.
//   True / False      -> -1 / 0
//   a & b & c         -> jet_cat(a, b, c)  Null counts as "", numbers in VB form
//   x Like 'a*'       -> SQLite LIKE, whose function is replaced by Jet's Like
//                        (* ? # [..], without regard to case)
//   DELETE * FROM t   -> DELETE FROM t
//   SELECT TOP n ...  -> SELECT ... LIMIT n
//   DISTINCTROW       -> dropped (a one-table query has no duplicate records)
//   a Mod b           -> a % b
//   ... ORDER BY x UNION SELECT ...
//                     -> the ORDER BY moves to the end of the union when the
//                        last part has none (a union part cannot be ordered)
//   INSERT INTO t IN 'other.db' SELECT ..., SELECT ... FROM t IN 'other.db'
//                     -> the file is attached and the table named through it
//   Val(...), Mid$(...), Format(...) ... -> jet_val(...), jet_mid(...): the Jet
//                        functions registered by jet_functions.h
//   [bracketed names], <>, Is Null: SQLite reads them as they are; a name
//                        holding "]" is written `name` (a "`" in it doubled),
//                        as quoteIdentifier writes it, and read as a name.
//   a = b, Not a, a And b read as a value (a result column, a value set or
//   inserted, a function's argument, an operand of arithmetic or of another
//   comparison)  -> -(...): True is -1 as in Jet. Conditions (WHERE, ON,
//                        HAVING) stay as written, so indexes serve them.
//   'text', Trim(x), a & b ... -> ... COLLATE NOCASE: a text literal with
//                        letters and the result of a Jet function that gives a
//                        text compare, sort, group and pick distinct values
//                        without regard to case, as Jet's texts do.
//   CREATE TABLE / ALTER TABLE: a column of one of Jet's text types (TEXT,
//                        MEMO, CHAR, STRING, ALPHANUMERIC, NOTE ...) is
//                        declared TEXT ... COLLATE NOCASE: SQLite keeps the
//                        text as typed ("01" stays "01", where a MEMO column
//                        would store the number 1) and compares it as Jet does.
//   a second statement after ";" -> vb::VbError 3142; one trailing ";" is fine.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tds::db {

// What the value of a result column that is an expression is, as Jet types
// it (a column of a table is read by its declared type):
//   Passed - what the expression passes on: an aggregate (Max, First ...),
//            IIf, Nz, a column of a subquery; a date among its values is a date
//   Text   - a text literal, or a function that gives a text (Format, Trim, &)
//   Date   - a #date# literal, or a function that gives a date (DateSerial ...)
enum class ResultKind : std::uint8_t { Passed, Text, Date };

struct JetTranslation {
    std::string sql;       // the SQLite text
    bool isQuery = false;  // returns rows (SELECT ...)
    // When the query reads one table without grouping, joins or DISTINCT: the
    // table, and the same query with the rowid as its first column.
    std::string singleTable;
    std::string sqlWithRowid;
    // Of a query: the kind of each item of its (first) select list, in order;
    // empty when the list holds a "*".
    std::vector<ResultKind> resultKinds;
};

// `attachAlias` gives the schema name under which a file named by IN 'file'
// is attached (the caller attaches it); without it such a query raises 3075.
// Unbalanced parentheses, an unterminated string or a bad date literal raise
// vb::VbError 3075; a second statement 3142.
JetTranslation translateJet(std::string_view jet,
                            const std::function<std::string(const std::string&)>& attachAlias = {});

// The SQLite expression of a Jet criteria expression (FindFirst, filters).
std::string translateJetExpression(std::string_view jetExpression);

// Replaces every reference to the column `column` (bare or [bracketed], in
// any letter case, together with its table qualifier when it has one) by
// `replacement`, as a tokenizer reads the text: string and date literals and
// every other name stay exactly as written. Used to point a host's employee
// filter at the table a query reads. An unterminated string raises 3075.
std::string replaceJetColumn(std::string_view jet, std::string_view column,
                             std::string_view replacement);

// A name as an identifier that the Jet translator and SQLite both read as
// that name: [name], or `name` (with "`" doubled) when it holds a "]".
std::string quoteIdentifier(std::string_view name);

}  // namespace tds::db
