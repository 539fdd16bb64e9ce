#pragma once
// A DAO-like database layer over SQLite.
//
// The component's SQL is written in the Jet dialect; every text is translated
// once into SQLite's and kept with its prepared statement in a cache keyed by
// the text, so a statement run in a loop costs one hash look-up, the bindings
// and the step. The cache keeps the 2,000 most recently used statements. A
// statement whose table another connection changed (a column added, renamed,
// of another type) reads the table's new columns.
//
// Values cross the layer as vb::Variant:
//   reading  - by the column's declared type: DATE/DATETIME/TIME -> Date,
//              BOOLEAN/BIT/YESNO -> Boolean (any non-zero is True), INTEGER/LONG/
//              SHORT/BYTE/COUNTER -> Long (Double when it does not fit),
//              REAL/DOUBLE/FLOAT/SINGLE/CURRENCY/NUMERIC -> Double, TEXT/CHAR/MEMO
//              -> String, SQL NULL -> Null. An expression column (no declared
//              type) reads by what SQLite holds: whole number -> Long, real ->
//              Double, text -> String. A stored value the declared type cannot
//              read (text in a number column) comes back as String.
//   writing  - Boolean -> -1/0 (as Jet stores them), Date -> ISO text
//              "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", Currency -> Double,
//              Empty and Null -> NULL.
//
// Errors raise vb::VbError with the numbers DAO gives (kDb... below); the
// failure of a statement rises as StatementError, which names the file and
// the table it concerned.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/export.h"
#include "platform/vb/variant.h"

namespace tds::db {

// Error numbers raised by the layer (vb::VbError::number()).
enum DbErrorNumber : int {
    kDbInvalidArgument = 3001,     // any other engine failure, with the engine's text
    kDbDatabaseExists = 3204,      // Create on a file that is already there
    kDbUpdateWithoutEdit = 3020,   // Update/CancelUpdate or a field write without AddNew or Edit
    kDbNoCurrentRecord = 3021,     // BOF/EOF, a Move past the ends, an empty recordset
    kDbDuplicateKey = 3022,        // a unique index or primary key would be duplicated
    kDbFileNotFound = 3024,        // Open (or IN 'file') of a file that does not exist
    kDbNotUpdatable = 3027,        // edit of a recordset or field that is not over one table
    kDbNoTransaction = 3034,       // CommitTrans/Rollback without BeginTrans
    kDbDiskFull = 3026,            // no space left on the disk of the file
    kDbDiskError = 3043,           // any other I/O failure
    kDbCannotOpen = 3049,          // the file is damaged or not a database
    kDbNoPermission = 3051,        // the user may not read or write the file (or its folder)
    kDbTooFewParameters = 3061,    // a name in the SQL that is no column ("Too few parameters")
    kDbSyntaxError = 3075,         // SQL the engine cannot parse
    kDbTableNotFound = 3078,       // input table or query not found
    kDbUndefinedFunction = 3085,   // a function the engine does not know
    kDbTextAfterEnd = 3142,        // a second statement after the end of the first
    kDbRecordDeleted = 3167,       // a field of a record deleted through this recordset
    kDbLocked = 3260,              // the file is locked by another writer
    kDbItemNotFound = 3265,        // unknown field, table or query name in a collection
    kDbFieldRequired = 3314,       // NULL into a NOT NULL column
    kDbValidationRule = 3317,      // another constraint refused the value
    kDbUnrecognizedFormat = 3343,  // not an SQLite database (an empty file included)
    kDbObjectClosed = 3420,        // use of a closed recordset
    kDbConversionError = 3421,     // a value the field's type cannot hold (text in a number field)
};

// The error of a statement the engine refused or could not run: VB's number
// and text as above, and what it concerned, so that whoever reports the
// failure can say where it happened: the database file the statement ran on
// (for a table of a file read through IN 'file', that file), and the table
// it writes (INSERT, UPDATE, DELETE) or found missing, where the statement
// names one ("" otherwise). Every failure of the engine on a
// statement rises as one.
//
// A write that changes fewer rows than it means to -- a row the database set
// aside without an error (a trigger that ignores it, a conflict clause that
// ignores it) -- is such a failure too: the write keeps none of its rows and
// rises with kDbValidationRule, a description naming the table and the file,
// and the reason "set aside without an error". A write that itself asks for
// rows to be ignored (INSERT OR IGNORE, an upsert) is taken at its word.
class KESTRUM_EXPORT StatementError : public vb::VbError {
  public:
    StatementError(const vb::VbError& error, std::string file, std::string table, bool writes,
                   std::string reason = "");

    const std::string& file() const noexcept { return file_; }
    const std::string& table() const noexcept { return table_; }
    // The statement writes rows: a failure of it is a refused write.
    bool writes() const noexcept { return writes_; }
    // Why, in a few words of the database's, without the table and file
    // (the description where the database gave no other).
    const std::string& reason() const noexcept { return reason_.empty() ? description() : reason_; }

  private:
    std::string file_;
    std::string table_;
    bool writes_;
    std::string reason_;
};

// How a file trades durability for speed.
//   Durable  - a write-ahead log with synchronous=NORMAL: a committed
//              transaction survives a crash of the program, an interrupted one
//              leaves no trace, and a transaction of any size costs disk, not
//              memory. The company and TDS databases.
//   Working  - Durable, and the savepoint journals of a transaction are kept
//              in memory (temp_store=MEMORY), so many small savepoints inside
//              one long transaction never touch the disk. The host's Temp DB,
//              which holds its payroll months beside the component's work
//              tables.
//   Scratch  - journal in memory, no syncs: only for a private file its maker
//              creates and deletes itself; a crash may leave it unreadable.
enum class Durability { Durable, Working, Scratch };

// Marks what of this layer runs SQL: the statements of a database, its
// transactions, the writes of an updatable recordset, a stored query's new
// text, the statement objects. The mark is part of each one's symbol
// ("...[abi:sql]"), so the layering check sees, from an object's symbol table
// alone, a window whose unit runs a statement, however the call is written
// (a call, a member pointer, std::invoke). A recordset's Requery is not
// marked: it reads again the rows of a statement the window's module named.
#define TDS_RUNS_SQL __attribute__((abi_tag("sql")))

class Database;
class Recordset;
class TDS_RUNS_SQL Statement;
class TDS_RUNS_SQL RowInserter;
struct DatabaseImpl;
struct RecordsetState;

// How a column's stored values are read (from its declared type).
enum class FieldKind : std::uint8_t { Any, Text, Long, Double, Boolean, Date };

class KESTRUM_EXPORT Field {
  public:
    const std::string& Name() const;
    // The value of the current record (or of the record being edited/added).
    // No current record: error 3021; a deleted record: 3167.
    const vb::Variant& Value() const;
    // Only between Edit/AddNew and Update (else 3020). The value is converted to
    // the field's type as Jet does: a numeric text into a number field becomes
    // the number, a text that is no number raises 3421 and leaves the field as
    // it was; a date text into a date field becomes the date.
    void Value(const vb::Variant& v);
    FieldKind Kind() const;
    // The table the column comes from ("" for an expression).
    const std::string& SourceTable() const;

  private:
    friend class Recordset;
    friend struct RecordsetState;
    RecordsetState* rs_ = nullptr;
    int index_ = 0;
};

// A snapshot of the rows of a query with DAO navigation. A recordset over one
// table (SELECT ... FROM one table, no grouping or DISTINCT) is updatable by
// rowid; changes go to the database at Update/Delete.
class KESTRUM_EXPORT Recordset {
  public:
    Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    // DAO's EOF and BOF (C's EOF macro forbids the plain name).
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // The records of the snapshot, less those deleted through it (the whole
    // snapshot is read at open, so no MoveLast is needed first).
    long RecordCount() const;
    // DAO's AbsolutePosition: the current record's place among the records
    // not deleted, from 0; -1 at BOF or EOF. Setting it moves to that record
    // (a place out of range raises 3001 and leaves the position as it was).
    long AbsolutePosition() const;
    void AbsolutePosition(long position);

    int FieldCount() const;
    // By name without regard to case; "Table.Field" picks a column of that
    // table where a join gives two columns the same name. Unknown: error 3265.
    Field& Fields(std::string_view name);
    Field& Fields(int index);  // 0-based; out of range: 3265
    Field& operator()(std::string_view name) { return Fields(name); }
    // Shorthand for Fields(name).Value() (DAO's rs!Name / rs.Collect).
    const vb::Variant& operator[](std::string_view name) { return Fields(name).Value(); }
    bool HasField(std::string_view name) const;

    // Looks for the first/next/previous/last record, from the start/current
    // record/end, for which the Jet criteria expression is true. NoMatch() tells
    // whether one was found; when none is, the current record does not change.
    void FindFirst(std::string_view criteria);
    void FindNext(std::string_view criteria);
    void FindPrevious(std::string_view criteria);
    void FindLast(std::string_view criteria);
    bool NoMatch() const;

    // Editing. AddNew starts a new record (fields Null until set; unset fields
    // take the table's defaults); Edit copies the current one. Update writes it:
    // after AddNew the new record joins the end of the snapshot and the record
    // that was current stays current; after Edit the record is read back. A
    // failed Update raises and leaves the edit pending (CancelUpdate drops it).
    // A Move while editing drops the edit, as DAO does.
    TDS_RUNS_SQL void AddNew();
    TDS_RUNS_SQL void Edit();
    TDS_RUNS_SQL void Update();
    void CancelUpdate();
    bool Editing() const;
    // Deletes the current record: it stays current (fields raise 3167) until a Move.
    TDS_RUNS_SQL void Delete();
    // Runs the query again with the same parameters; the first record is current.
    void Requery();
    void Close();
    bool IsOpen() const;
    bool Updatable() const;

  private:
    friend class Database;
    explicit Recordset(std::unique_ptr<RecordsetState> s);
    RecordsetState& state() const;
    std::unique_ptr<RecordsetState> state_;
};

// A value bound into a Statement as Execute would bind its Variant: a number
// (NaN is Null), a whole number, a Boolean (-1/0), a text (not copied: it
// must live until the run ends), or Null.
class KESTRUM_EXPORT Param {
  public:
    Param() = default;  // Null
    Param(double value) : kind_(Kind::Number), number_(value) {}
    Param(int value) : kind_(Kind::Whole), whole_(value) {}
    Param(long value) : kind_(Kind::Whole), whole_(value) {}
    Param(long long value) : kind_(Kind::Whole), whole_(value) {}
    Param(bool value) : kind_(Kind::Whole), whole_(value ? -1 : 0) {}
    Param(std::string_view text) : kind_(Kind::Text), text_(text) {}
    Param(const std::string& text) : kind_(Kind::Text), text_(text) {}
    Param(const char* text) : kind_(Kind::Text), text_(text) {}

  private:
    friend class Statement;
    friend class RowInserter;
    enum class Kind : std::uint8_t { Null, Number, Whole, Text };
    Kind kind_ = Kind::Null;
    double number_ = 0;
    long long whole_ = 0;
    std::string_view text_;
};

// An action statement (INSERT, UPDATE, DELETE) run many times in a row:
// prepared once through the statement cache, its values bound in place with
// no Variant per value and no look-up of its text per run. It looks its
// statement up again when the cache let it go or the schema changed. Errors
// as Execute.
class KESTRUM_EXPORT TDS_RUNS_SQL Statement {
  public:
    Statement(Database& database, std::string jetSql);
    // Runs the statement once with the values in order; the rows changed.
    long Run(std::initializer_list<Param> params);
    long Run(std::span<const Param> params);

  private:
    std::shared_ptr<DatabaseImpl> db_;
    std::string sql_;
    void* statement_ = nullptr;  // the cached statement while it is current
    std::uint64_t generation_ = 0, evictions_ = 0;
};

// New rows of one table written several to a statement ("INSERT INTO t (a,
// b) VALUES (?, ?), (?, ?), ..."): the engine's work per statement is paid
// once for many rows. The rows go in in the order they were added, each with
// the rowid and autoincrement number a statement of its own would give it.
// The values are copied (texts too), so a row may be built of temporaries.
// Rows are written when enough for a statement are held and by Flush; rows
// still held when the inserter goes are dropped. A statement that fails
// writes none of its rows and throws as Execute; the rows written before it
// stay.
class KESTRUM_EXPORT TDS_RUNS_SQL RowInserter {
  public:
    // `head` is the statement up to VALUES: "INSERT INTO t (a, b)".
    RowInserter(Database& database, std::string head, int columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // Adds a row of `columns` values; the rows changed by the statement this
    // row completed (0 when it ran none).
    long Add(std::span<const Param> row);
    long Add(std::initializer_list<Param> row) {
        return Add(std::span<const Param>(row.begin(), row.size()));
    }
    // Writes the rows held; the rows the statements changed.
    long Flush();
    // The rows a statement takes at most.
    int RowsPerStatement() const { return rowsPerStatement_; }

  private:
    Database& database_;
    std::string head_;
    int columns_, rowsPerStatement_;
    std::vector<Param> values_;
    std::vector<std::string> texts_;  // never grown past its reserve: Params point in
    std::vector<std::unique_ptr<Statement>> statements_;  // by rows, made when first used
};

// One row of a query read in place (Database::ForEachRow): each value is read
// from the engine when it is asked for, with no copy of the rows. Valid only
// inside the callback that received it.
class KESTRUM_EXPORT RowView {
  public:
    int ColumnCount() const;
    // The value as a recordset's field reads it (by the column's declared type).
    vb::Variant Value(int column) const;
    bool IsNull(int column) const;
    // The value as a number, Null as 0 (a stored text reads as Value does).
    double Number(int column) const;
    // The value as a text, Null as "".
    std::string Text(int column) const;

  private:
    friend class Database;
    RowView(const void* statement, const void* shape) : stmt_(statement), shape_(shape) {}
    const void* stmt_;
    const void* shape_;
};

// The tables of a database (stored queries are not tables).
class KESTRUM_EXPORT TableDefs {
  public:
    bool Exists(std::string_view name) const;  // without regard to case
    std::vector<std::string> Names() const;    // the user tables, by name
    // The columns of a table in their order; unknown table: 3265.
    std::vector<std::string> Fields(std::string_view table) const;
    long Count() const;

  private:
    friend class Database;
    explicit TableDefs(DatabaseImpl* d) : d_(d) {}
    DatabaseImpl* d_;
};

// A stored query: an SQLite view that keeps the Jet text it was made from.
class KESTRUM_EXPORT QueryDef {
  public:
    const std::string& Name() const { return name_; }
    // The Jet SQL of the query.
    std::string SQL() const;
    // Replaces the query's SQL (the view is dropped and made again in one step;
    // on failure the old query stays).
    TDS_RUNS_SQL void SQL(std::string_view jetSql);

  private:
    friend class QueryDefs;
    QueryDef(DatabaseImpl* d, std::string name) : d_(d), name_(std::move(name)) {}
    DatabaseImpl* d_;
    std::string name_;
};

class KESTRUM_EXPORT QueryDefs {
  public:
    bool Exists(std::string_view name) const;
    std::vector<std::string> Names() const;
    // Unknown query: 3265.
    QueryDef operator()(std::string_view name) const;
#ifdef TDS_COMPONENT_BUILD
    // Creates a stored query (schema builders; the component never does).
    // An existing name raises kDbInvalidArgument with the engine's text.
    TDS_RUNS_SQL KESTRUM_INTERNAL QueryDef Create(std::string_view name, std::string_view jetSql);
#endif

  private:
    friend class Database;
    explicit QueryDefs(DatabaseImpl* d) : d_(d) {}
    DatabaseImpl* d_;
};

class KESTRUM_EXPORT Database {
  public:
    // Opens an existing file. Missing: 3024; the user may not read or write it
    // (or reach it): 3051; not a database, an empty file included: 3343 (the
    // file is left as it was); locked by another writer past the busy wait:
    // 3260.
    static std::shared_ptr<Database> Open(const std::string& path,
                                          Durability durability = Durability::Durable);
    // Creates a new empty database file (already there: 3204).
    static std::shared_ptr<Database> Create(const std::string& path,
                                            Durability durability = Durability::Durable);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The full path of the file.
    const std::string& Name() const;

    // Runs an action query (INSERT/UPDATE/DELETE, or DDL) in Jet SQL with `?`
    // placeholders bound to the parameters in order. One statement per text
    // (a second one: 3142), here and wherever Jet SQL is given. A file named
    // by IN 'file' must exist (3024); a file replaced since it was last read
    // is read afresh.
    template <class... Args>
    TDS_RUNS_SQL void Execute(std::string_view sql, const Args&... params) {
        const vb::Variant values[] = {vb::Variant(params)..., vb::Variant()};
        ExecuteWith(sql, std::span<const vb::Variant>(values, sizeof...(Args)));
    }
    TDS_RUNS_SQL void ExecuteWith(std::string_view sql, std::span<const vb::Variant> params);
    // Execute for a write of a row the writer knows is there (an UPDATE or
    // DELETE of a row it wrote or read before): a write that changes no row
    // rises as a StatementError with kDbNoCurrentRecord and the reason "the
    // row was not there" (a row set aside rises as Execute's does). Plain
    // Execute takes an UPDATE or DELETE that finds no row as a success, for a
    // writer that means "maybe none" (update the row if it is there, else
    // insert it).
    template <class... Args>
    TDS_RUNS_SQL void ExecuteOnRow(std::string_view sql, const Args&... params) {
        const vb::Variant values[] = {vb::Variant(params)..., vb::Variant()};
        ExecuteOnRowWith(sql, std::span<const vb::Variant>(values, sizeof...(Args)));
    }
    TDS_RUNS_SQL void ExecuteOnRowWith(std::string_view sql, std::span<const vb::Variant> params);
    // Rows changed by the last Execute.
    long RecordsAffected() const;

    // A mark of the file's content: equal marks taken on this database mean
    // that no row was written through this connection and no other
    // connection committed in between. Lets a reader keep rows it read.
    struct ChangeMark {
        std::int64_t ownChanges = 0;
        unsigned fileVersion = 0;
        bool operator==(const ChangeMark&) const = default;
    };
    ChangeMark Changes() const;

    // Opens a snapshot of a query; a bare table or query name opens all its rows.
    template <class... Args>
    TDS_RUNS_SQL Recordset OpenRecordset(std::string_view sql, const Args&... params) {
        const vb::Variant values[] = {vb::Variant(params)..., vb::Variant()};
        return OpenRecordsetWith(sql, std::span<const vb::Variant>(values, sizeof...(Args)));
    }
    TDS_RUNS_SQL Recordset OpenRecordsetWith(std::string_view sql,
                                             std::span<const vb::Variant> params);

    // Runs a query and hands each row in turn to `row`, read in place: for
    // the many small look-ups where a recordset's snapshot costs more than
    // the look-up itself. `row` reads the row and runs no statement on this
    // database. Errors as OpenRecordset.
    TDS_RUNS_SQL void ForEachRow(std::string_view sql, std::initializer_list<vb::Variant> params,
                                 const std::function<void(const RowView&)>& row);
    TDS_RUNS_SQL void ForEachRowWith(std::string_view sql, std::span<const vb::Variant> params,
                                     const std::function<void(const RowView&)>& row);

    db::TableDefs TableDefs() const { return db::TableDefs(impl_.get()); }
    db::QueryDefs QueryDefs() const { return db::QueryDefs(impl_.get()); }
    db::QueryDef QueryDefs(std::string_view name) const { return db::QueryDefs(impl_.get())(name); }

    // Transactions nest (savepoints inside the outermost one). CommitTrans or
    // Rollback without an open transaction raises 3034.
    TDS_RUNS_SQL void BeginTrans();
    // BeginTrans that takes the file's write lock at once, when it is the
    // outermost transaction: a file another program is writing is reported
    // (3260, after the busy wait) before any work is done, and no other
    // writer can commit in between and spoil the transaction's first write.
    TDS_RUNS_SQL void BeginWriteTrans();
    // BeginTrans whose snapshot of the file starts at once, when it is the
    // outermost transaction: every read inside sees the file as it was then,
    // at the cost of one lock for the whole transaction instead of one per
    // statement.
    TDS_RUNS_SQL void BeginReadTrans();
    TDS_RUNS_SQL void CommitTrans();
    TDS_RUNS_SQL void Rollback();
    int TransactionLevel() const;
    // A write that fails on the disk (an I/O error, a full disk) rolls back
    // the whole open transaction, whatever its level: nothing of it is
    // committed. Until its owners have closed every level, each write, each
    // BeginTrans and each CommitTrans raises 3001 saying so (Rollback closes
    // a level quietly), and this raises it too, so a long run can stop at once.
    void CheckTransaction() const;

#ifdef TDS_COMPONENT_BUILD
    // Runs SQLite statements as they are, untranslated (schema scripts).
    TDS_RUNS_SQL KESTRUM_INTERNAL void ExecuteScript(std::string_view sqliteSql);

    // The number of prepared statements held, and whether the statement of a
    // text is among them (tests of the cache). The cache holds the 2,000 most
    // recently used statements.
    KESTRUM_INTERNAL std::size_t CachedStatementCount() const;
    KESTRUM_INTERNAL bool HoldsStatement(std::string_view jetSql) const;

    // Lets go of the prepared statements and of the engine's cached pages
    // that need not be written, once a large piece of work is over; both
    // come back as they are needed.
    KESTRUM_INTERNAL void ReleaseMemory();
#endif

  private:
    friend class Statement;
    explicit Database(std::shared_ptr<DatabaseImpl> impl);
    std::shared_ptr<DatabaseImpl> impl_;
};

// A value read from one field as it goes into a field of `kind` (copying a
// table): an empty or blank text bound for a number or date field is the
// missing value, Null -- a cell left empty is stored as the empty text it was
// typed as, and readers take Null as 0. Every other value comes back as it is,
// for Field::Value to convert (a text that is no number still raises 3421).
KESTRUM_EXPORT vb::Variant valueForCopy(const vb::Variant& v, FieldKind kind);

// Column name -> value of one row.
using ColumnValues = std::vector<std::pair<std::string, vb::Variant>>;

// The parameter marks of a list of `n` values ("?, ?, ?"), for an In (...) of a
// statement whose values are bound.
KESTRUM_EXPORT std::string Placeholders(std::size_t n);

// Inserts one row into `table`, the values bound as parameters.
TDS_RUNS_SQL KESTRUM_EXPORT void insertRow(Database& db, std::string_view table,
                                           const ColumnValues& values);

// Runs `work` inside BeginTrans/CommitTrans; any exception rolls back and rises.
template <class F>
TDS_RUNS_SQL void inTransaction(Database& db, F&& work) {
    db.BeginTrans();
    try {
        work();
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.CommitTrans();
}

}  // namespace tds::db
