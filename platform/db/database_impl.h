#pragma once
// Internals of the db layer: the connection, its prepared statements, the
// open transaction and the running of writes, each a class of its own.
#include <sqlite3.h>

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/db/jet_tokens.h"

namespace tds::db {

struct ColumnInfo {
    std::string name;    // as the query names it
    std::string table;   // the table it comes from ("" for an expression)
    std::string origin;  // its name in that table
    FieldKind kind = FieldKind::Any;
};

// The columns of a prepared query (shared by every recordset opened on it).
struct Shape {
    std::vector<ColumnInfo> columns;  // the visible columns (rowid excluded)
    bool hasRowid = false;            // column 0 of the statement is the rowid
    std::string table;                // the one table of an updatable query
};

// Which schema a judgement was made on: changed by every change of the
// schema, through this connection or another, and by every file attached.
struct SchemaStamp {
    std::uint64_t generation = 0;
    int version = 0;
    int attachCount = 0;
    bool operator==(const SchemaStamp&) const = default;
};

// What a write names, read from Jet's text or SQLite's alike: the verb of
// [WITH ...] INSERT [OR ...] INTO, REPLACE INTO, UPDATE [OR ...] or
// DELETE [*] FROM, the table after it without brackets or quotes, and where
// that table lives: a schema name before it (SQLite's text of a file read
// through IN) or Jet's IN 'file' after it. Every field is "" for any other
// statement.
struct WriteTarget {
    std::string verb;      // INSERT, REPLACE, UPDATE or DELETE
    std::string table;     // as written, without its quotes
    std::string schema;    // schema.table: the schema name
    std::string file;      // table IN 'file': the file
    std::string conflict;  // OR IGNORE, OR REPLACE ...: the word after OR
    // Where the tokens stand: past a leading WITH clause (0 without one), at
    // the table's name, and past the name (and its IN 'file').
    size_t withEnd = 0;
    size_t tableAt = 0;
    size_t afterTable = 0;
};
struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const Shape> shape;
    bool isQuery = false;
    bool isDdl = false;
    std::uint64_t generation = 0;
    int parameterCount = 0;
    // How often the engine had prepared the statement again (after a change
    // of the schema) when `shape` was read.
    int reprepared = 0;
    // The files named by IN 'file' that the statement reads through.
    std::vector<std::string> files;
    // Of a query: what each item of its select list gives (jet_sql.h).
    std::vector<ResultKind> resultKinds;
    // Of a write: whether a row of its table can be set aside without an
    // error, judged on the schema of `rowsStamp` (set_aside.cpp), and the
    // query that counts the rows it means to change.
    // With `rowsByRowid` the query lists the rows of an UPDATE or DELETE by
    // rowid, so that a row another row's trigger removed is told from one
    // set aside.
    std::optional<SchemaStamp> rowsStamp;
    bool rowsChecked = false;
    bool rowsByRowid = false;
    WriteTarget rowsTarget;
    sqlite3_stmt* rowsCounter = nullptr;  // owned here: the cache never lets it go mid-write
    ~CachedStatement();
};

// A file named by IN 'file', the schema name it is read through and which
// file it was then: a file deleted and made again is another file and is
// attached afresh. The database's own file is read through "main", and one
// file named in two ways through one schema name: a second connection to a
// file inside one transaction would wait for the first's lock.
struct AttachedFile {
    std::string alias;
    dev_t device = 0;
    ino_t inode = 0;
};

// Prepared statements by text, the least recently used dropped first once
// `capacity` are held.
class StatementCache {
  public:
    static constexpr std::size_t kCapacity = 2000;

    CachedStatement* find(std::string_view key);  // and marks it used
    // Adds a statement under `key`; returns it. May drop the least recently
    // used statement (the new one never).
    CachedStatement& add(std::string key, std::unique_ptr<CachedStatement> cs);
    bool contains(std::string_view key) const { return map_.count(key) != 0; }
    void erase(std::string_view key);
    void clear();
    // Drops every statement but those a caller is still stepping through.
    void dropIdle();
    std::size_t size() const { return map_.size(); }
    // Bumped whenever a statement is dropped: a holder of a statement pointer
    // looks it up again when this changed.
    std::uint64_t evictions() const { return evictions_; }
    template <class F>
    void forEach(F&& f) {
        for (auto& e : order_) f(*e.statement);
    }

  private:
    struct Entry {
        std::string key;
        std::unique_ptr<CachedStatement> statement;
    };
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> map_;
    std::uint64_t evictions_ = 0;
};

// The connection: the engine's handle on the database's file, and the files
// it reads through IN 'file', each attached under a schema name of its own
// (attached_files.cpp). It also counts the changes of the schema made
// through it, by which prepared statements know they are stale.
class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (or creates, by `flags`) the file at `path`; the engine's result
    // code. The handle is kept either way, for the engine's text of a failure.
    int open(const std::string& path, int flags);
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    void exec(const std::string& sqliteSql);  // one-off statements (pragmas, DDL)
    [[noreturn]] void fail(int rc, std::string_view sql) const;

    // Bumped by every change of the schema made through us.
    std::uint64_t generation() const { return generation_; }
    void schemaChanged() { ++generation_; }

    // The schema name of a file named by IN 'file', attached when it is not
    // (or when the file is no longer the one attached). Missing: 3024.
    std::string attach(const std::string& file);
    // Whether the files a statement reads through (file, schema name, file,
    // ...) are still those attached.
    bool filesCurrent(const std::vector<std::string>& files) const;
    // Detaches the replaced files (outside a transaction).
    void letGoOfReplaced();
    // The schema names of the files attached, and how many were ever.
    std::vector<std::string> attachedSchemas() const;
    int attachCount() const { return attachCount_; }

  private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::uint64_t generation_ = 1;
    std::unordered_map<std::string, AttachedFile> attached_;  // file -> where it is attached
    int attachCount_ = 0;                                     // for fresh schema names
    dev_t mainDevice_ = 0;                                    // the database's own file, as opened
    ino_t mainInode_ = 0;
    // Schema names of files replaced while a transaction read them: they are
    // let go once no transaction is open.
    std::vector<std::string> replaced_;
};

// The prepared statements of a connection, kept by their text
// (statement_cache.cpp).
class Statements {
  public:
    explicit Statements(Connection& connection) : connection_(connection) {}

    // The prepared statement of a Jet text (translated and prepared once).
    CachedStatement& statement(std::string_view jetSql);
    // A prepared statement of SQLite text (no translation), cached too.
    CachedStatement& raw(std::string_view sqliteSql);
    static void bindAll(CachedStatement& cs, std::span<const vb::Variant> params);
    bool isTable(std::string_view name);
    bool isView(std::string_view name);
    // Resets every statement (a rollback would not finish past one still
    // stepping).
    void resetAll();
    // Drops every statement but those a caller is still stepping through.
    void dropIdle() { cache_.dropIdle(); }
    std::size_t size() const { return cache_.size(); }
    bool contains(std::string_view key) const { return cache_.contains(key); }
    // Bumped whenever a statement is dropped: a holder of a statement pointer
    // looks it up again when this changed.
    std::uint64_t evictions() const { return cache_.evictions(); }

  private:
    Connection& connection_;
    StatementCache cache_;
};

// The open transaction: its nested levels as savepoints, the snapshot of a
// write or read transaction, and a transaction the disk ended
// (transactions.cpp).
class Transactions {
  public:
    Transactions(Connection& connection, Statements& statements)
        : connection_(connection), statements_(statements) {}

    int level() const { return level_; }
    void begin();
    void beginWrite();
    void beginRead();
    void commit();
    void rollback();
    // True when the engine itself has ended the open transaction (it rolls
    // the whole of it back after an I/O error, a full disk or running out of
    // memory) while its owners have not yet closed their levels.
    bool lost() const;
    // Refuses a write while lost(): it would be committed on its own,
    // outside the transaction its caller is inside.
    void check() const;
    // Rolls the whole open transaction back after `why`, a write the disk
    // refused, and keeps its words for every later refusal.
    void lose(const vb::VbError& why);
    // The file's version (PRAGMA data_version), read once in a transaction
    // that holds a snapshot.
    unsigned fileVersion();
    // The schema's version as read in this transaction's snapshot, if read;
    // `holdSchema` keeps it when the transaction holds a snapshot (no other
    // connection can change it in between).
    std::optional<int> heldSchema() const;
    void holdSchema(int version);

  private:
    void end();

    Connection& connection_;
    Statements& statements_;
    int level_ = 0;
    // The outermost transaction holds a snapshot of the file from its start
    // (beginWrite, beginRead): no other connection's commit shows inside it.
    bool snapshot_ = false;
    std::optional<unsigned> snapshotVersion_;
    std::optional<int> snapshotSchema_;
    std::string lostReason_;
};

// The running of action statements: each steps to its end, and a write to a
// table that can set a row aside is checked to change every row it means to
// (set_aside.cpp).
class Writes {
  public:
    Writes(Connection& connection, Transactions& transactions)
        : connection_(connection), transactions_(transactions) {}
    ~Writes();
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;

    // Runs an action statement; returns the rows changed. A write that
    // changes fewer rows than it means to (a row set aside without an error)
    // changes none and raises.
    long run(CachedStatement& cs, std::string_view sqlForErrors);
    // Steps an action statement to its end; returns the rows changed. A
    // write the disk refused ends the open transaction (transactions.cpp).
    long step(CachedStatement& cs, std::string_view sqlForErrors);

  private:
    // The schema as it stands now.
    SchemaStamp schemaStamp();
    // Whether a row written to `table` can be set aside without an error:
    // a trigger of it that ignores rows, or a conflict clause of the table
    // that ignores them (in the database or a file it reads through IN).
    bool maySetAside(const std::string& table);

    Connection& connection_;
    Transactions& transactions_;
    std::optional<SchemaStamp> setAsideStamp_;
    sqlite3_stmt* schemaVersion_ = nullptr;                 // PRAGMA schema_version, owned here
    std::unordered_map<std::string, bool> setAsideTables_;  // by table in capitals
};

// A database as its handles hold it: the connection and the layers over it,
// each owning its own state.
struct DatabaseImpl {
    Connection connection;
    Statements statements{connection};
    Transactions transactions{connection, statements};
    Writes writes{connection, transactions};
    long recordsAffected = 0;
};

// Binds a Variant as the engine stores it. Strings are bound without copy:
// the Variant must outlive the step.
void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v);
// Reads column `col` of the current row by the field's kind.
vb::Variant readColumn(sqlite3_stmt* stmt, int col, FieldKind kind);
// Converts a value written to a field to what the field can hold (error 3421).
vb::Variant convertForField(const vb::Variant& v, FieldKind kind);

// Errors of the engine and of the files (engine_error.cpp).
// The engine's text of its last failure ("" without a connection).
std::string engineText(sqlite3* db);
// 3051: the user may not read or write the file (or its folder).
vb::VbError noPermission(const std::string& path);
// 3024: the file does not exist.
vb::VbError fileNotFound(const std::string& path);
// Whether a system error says the user may not reach a file.
bool deniedErrno(int e);
// The part of a text the engine left after the first statement holds
// nothing but blanks and at most one ";".
bool onlyEndAfter(const char* tail);
// 3142: a second statement after the end of the first.
vb::VbError textAfterEnd(std::string_view sql);
// 3001: the open transaction was ended by the disk, with its reason.
vb::VbError lostTransaction(const std::string& path, const std::string& reason);
// The errno value of a write that found no room, else 0 (engine_error.cpp).
int noRoomError(sqlite3* db, const std::string& path, int rc, int systemError);
// 3026: no space left on the disk of the file.
vb::VbError diskFullError(const std::string& path, int error, const std::string& msg);

StatementError engineError(sqlite3* db, int rc, std::string_view sql);

WriteTarget writeTarget(const jet::Tokens& tokens);
WriteTarget writeTarget(std::string_view sql);
// The file of the written table: IN 'file', the file attached under its
// schema name, or the database's own.
std::string writtenFile(sqlite3* db, const WriteTarget& target);

// The queries that count the rows a write (SQLite text) means to change,
// their parameters numbered as those of the write and reaching the write's
// last (`parameterCount`), so that the write's bindings serve them: `count`
// counts the rows of an INSERT's VALUES or SELECT, or those an UPDATE's or
// DELETE's WHERE selects; `rowids` lists the latter rows by rowid. `count`
// is "" when the write asks for rows to be ignored (OR IGNORE, an upsert),
// returns rows, or is no INSERT, UPDATE or DELETE; `rowids` is "" but for
// an UPDATE or DELETE.
struct RowsMeant {
    WriteTarget target;
    std::string count;
    std::string rowids;
};
RowsMeant rowsMeant(std::string_view sqliteSql, int parameterCount);

// The error of a write whose row the database set aside without an error:
// its reason is "set aside without an error".
StatementError rowSetAside(const std::string& file, const std::string& table,
                           const std::string& verb);
// The error of a write meant to change a row that was not there: its reason
// is "the row was not there".
StatementError rowNotThere(const std::string& file, const std::string& table);

// The columns of a prepared query; with hasRowid its column 0 is the rowid.
// A column without a declared type (an expression) is read by its item's
// kind in `kinds` (one per visible column, else none is known).
std::shared_ptr<Shape> shapeOf(sqlite3_stmt* stmt, bool hasRowid, const std::string& table,
                               const std::vector<ResultKind>& kinds);

}  // namespace tds::db
