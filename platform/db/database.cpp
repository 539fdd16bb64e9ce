// The database: a file opened or created (the connection), statements
// executed on it, its tables and stored queries. The layer's other jobs are
// in files of their own: engine_error (the engine's failures as DAO's
// errors), column_values (values bound and read), statement_cache (the
// prepared statements), attached_files (the connection's files read through
// IN 'file'), transactions, statement and row_inserter (writes run many
// times), and set_aside (a write that changes fewer rows than it means to).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/db/database_impl.h"
#include "platform/db/jet_functions.h"
#include "platform/vb/strings.h"

namespace tds::db {

// ---------------------------------------------------------------- connection

Connection::~Connection() {
    // sqlite3_close_v2 accepts a connection whose statements are not all finalized yet: the handle
    // then lives on until the last of them goes. SQLite also hands out a handle for most failed
    // opens, so this runs for those too.
    if (db_) sqlite3_close_v2(db_);
}

// The path is stored before the open, so the message for a failed open can still name the file
// through path().
int Connection::open(const std::string& path, int flags) {
    path_ = path;
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        struct stat opened {};
        // Device and inode identify the file itself, however a path to it is spelled. If this stat
        // fails the open still counts as a success and the two fields keep their earlier values.
        if (::stat(path_.c_str(), &opened) == 0) {
            mainDevice_ = opened.st_dev;
            mainInode_ = opened.st_ino;
        }
    }
    return rc;
}

// This does not return. A caller that still owns a prepared statement has to finalize it first, as
// exec does.
void Connection::fail(int rc, std::string_view sql) const {
    throw engineError(db_, rc, sql);
}

void Connection::exec(const std::string& sqliteSql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // SQLite compiles just the first statement of the text and points `tail` at what follows it.
    // On failure it leaves `st` null, so the throw below leaks nothing.
    int rc =
        sqlite3_prepare_v2(db_, sqliteSql.c_str(), static_cast<int>(sqliteSql.size()), &st, &tail);
    if (rc != SQLITE_OK) fail(rc, sqliteSql);
    if (!onlyEndAfter(tail)) {
        sqlite3_finalize(st);
        throw textAfterEnd(sqliteSql);
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The error is built before the finalize because it is drawn from the connection's current
        // error state, which later calls on the connection may replace.
        StatementError e = engineError(db_, rc, sqliteSql);
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
}

// ---------------------------------------------------------------- database

Database::Database(std::shared_ptr<DatabaseImpl> impl) : impl_(std::move(impl)) {}
Database::~Database() = default;

namespace {

// Checks the path with system calls first, then opens it, proves it is a database and sets the
// connection up. Any throw after `impl` is made destroys it, and the Connection's destructor
// closes the handle.
std::shared_ptr<DatabaseImpl> openImpl(const std::string& path, Durability durability,
                                       bool create) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // If no absolute path can be formed, the path is used as given. lexically_normal works on the
    // text alone: "/a/b/../c" becomes "/a/c" without looking at links.
    const std::string name = ec ? path : full.lexically_normal().string();
    struct stat st {};
    // errno means something here just when stat fails, and the next line must read it before
    // another call can change it.
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (!exists && deniedErrno(errno)) throw noPermission(name);  // a folder on the way
    if (!create && !exists) throw fileNotFound(name);
    if (create && exists) throw vb::VbError(kDbDatabaseExists, "Database already exists.");
    if (!create) {
        if (::access(name.c_str(), R_OK | W_OK) != 0 && deniedErrno(errno))
            throw noPermission(name);
        // Its log and the log's index are made beside it: in a folder the
        // user may not write, no write to the file could be made.
        if (durability != Durability::Scratch &&
            ::access(fs::path(name).parent_path().c_str(), W_OK) != 0 && deniedErrno(errno))
            throw noPermission(name);
        // The engine would take an empty file for a new database and write one
        // into it; a file given as an existing database that holds nothing is
        // not one.
        if (!S_ISREG(st.st_mode) || st.st_size == 0)
            throw vb::VbError(kDbUnrecognizedFormat,
                              "Unrecognized database format '" + name + "' (the file is empty).");
    }
    auto impl = std::make_shared<DatabaseImpl>();
    Connection& c = impl->connection;
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use it at
    // the same time. Without the CREATE flag, a file that vanishes after the checks above is
    // reported and not made anew.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = c.open(name, flags);
    if (rc != SQLITE_OK) {
        // The system's errno is fetched first, while the failed open is still the connection's
        // latest call. A denial is ruled out before a full disk, and both before the general
        // message.
        const int systemError = sqlite3_system_errno(c.handle());
        if (deniedErrno(systemError)) throw noPermission(name);
        std::string msg = engineText(c.handle());
        if (const int noRoom = noRoomError(nullptr, name, rc, systemError))
            throw diskFullError(name, noRoom, msg);
        // Extended codes are not switched on yet, so `rc` is a plain primary code and can be
        // compared directly.
        throw vb::VbError(rc == SQLITE_CANTOPEN ? kDbFileNotFound : kDbCannotOpen,
                          "Cannot open database '" + c.path() + "' (" + msg + ").");
    }
    sqlite3_extended_result_codes(c.handle(), 1);
    // The wait is in milliseconds: a statement that meets another connection's lock retries for up
    // to about five seconds before it gives SQLITE_BUSY.
    sqlite3_busy_timeout(c.handle(), 5000);
    // Reading the schema tells a database from any other file.
    rc = sqlite3_exec(c.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // With extended codes on, the low byte holds the primary code: SQLITE_IOERR_READ is 266, and
    // 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_OK:
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw vb::VbError(kDbLocked, "Couldn't use '" + name +
                                             "'; the database is locked by another writer.");
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            if (deniedErrno(sqlite3_system_errno(c.handle()))) throw noPermission(name);
            throw engineError(c.handle(), rc, "open '" + name + "'");
        default:
            throw vb::VbError(kDbUnrecognizedFormat,
                              "Unrecognized database format '" + name + "'.");
    }
    if (durability == Durability::Scratch) {
        c.exec("PRAGMA journal_mode=MEMORY");
        c.exec("PRAGMA synchronous=OFF");
    } else {
        // WAL mode is recorded in the file and outlasts this connection, while synchronous,
        // temp_store and foreign_keys hold for this connection alone and must be set at each open.
        c.exec("PRAGMA journal_mode=WAL");
        c.exec("PRAGMA synchronous=NORMAL");
        if (durability == Durability::Working) c.exec("PRAGMA temp_store=MEMORY");
    }
    // Foreign keys declared in a table's schema are not enforced on this connection.
    c.exec("PRAGMA foreign_keys=OFF");
    registerJetFunctions(c.handle());
    return impl;
}

}  // namespace

std::shared_ptr<Database> Database::Open(const std::string& path, Durability durability) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Database>(new Database(openImpl(path, durability, false)));
}

std::shared_ptr<Database> Database::Create(const std::string& path, Durability durability) {
    return std::shared_ptr<Database>(new Database(openImpl(path, durability, true)));
}

const std::string& Database::Name() const {
    return impl_->connection.path();
}

void Database::ExecuteOnRowWith(std::string_view sql, std::span<const vb::Variant> params) {
    ExecuteWith(sql, params);
    // The statement has already run by now. The table and file are worked out from the SQL just on
    // this failing path, so a write that finds its row pays nothing for them.
    if (impl_->recordsAffected == 0) {
        const WriteTarget target = writeTarget(sql);
        throw rowNotThere(writtenFile(impl_->connection.handle(), target), target.table);
    }
}

void Database::ExecuteWith(std::string_view sql, std::span<const vb::Variant> params) {
    CachedStatement& cs = impl_->statements.statement(sql);
    // Refused before anything is bound or run, so the count of the previous write stays as it was.
    if (cs.isQuery)
        throw vb::VbError(kDbInvalidArgument, "Cannot execute a select query: " + std::string(sql));
    Statements::bindAll(cs, params);
    // The count is stored once run returns. If it throws, RecordsAffected still gives the number
    // from the write before.
    impl_->recordsAffected = impl_->writes.run(cs, sql);
    // DDL run through Execute changes what cached statements read.
    if (cs.isDdl) impl_->connection.schemaChanged();
}

long Database::RecordsAffected() const {
    return impl_->recordsAffected;
}

void Database::ExecuteScript(std::string_view sqliteSql) {
    // This comes first so that no part of the script runs when the check throws.
    impl_->transactions.check();
    const std::string script(sqliteSql);
    char* err = nullptr;
    // sqlite3_exec runs the statements one by one and stops at the first failure. Those before it
    // stay in effect unless an open transaction is rolled back.
    int rc = sqlite3_exec(impl_->connection.handle(), script.c_str(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    // Called before `rc` is looked at, because a script that failed halfway may already have
    // changed tables.
    impl_->connection.schemaChanged();
    if (rc != SQLITE_OK) impl_->connection.fail(rc, script);
}

void Database::ReleaseMemory() {
    impl_->statements.dropIdle();
    sqlite3_db_release_memory(impl_->connection.handle());
}

std::size_t Database::CachedStatementCount() const {
    return impl_->statements.size();
}

bool Database::HoldsStatement(std::string_view jetSql) const {
    return impl_->statements.contains(jetSql);
}

// ---------------------------------------------------------------- TableDefs

bool TableDefs::Exists(std::string_view name) const {
    // A null `d_` answers false, which also makes Fields raise 3265 before it touches `d_`.
    return d_ && d_->statements.isTable(name);
}

std::vector<std::string> TableDefs::Names() const {
    std::vector<std::string> out;
    auto& cs = d_->statements.raw(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite[_]%' "
        "ESCAPE '[' ORDER BY name COLLATE NOCASE");
    while (sqlite3_step(cs.stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0)));
    // The reset ends the read, so the cached statement does not keep a read lock on the file until
    // its next use.
    sqlite3_reset(cs.stmt);
    return out;
}

long TableDefs::Count() const {
    // Runs the Names query each time, so the count agrees with that list.
    return static_cast<long>(Names().size());
}

std::vector<std::string> TableDefs::Fields(std::string_view table) const {
    if (!Exists(table))
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(table) + "').");
    std::vector<std::string> out;
    auto& cs = d_->statements.raw("SELECT name FROM pragma_table_info(?1)");
    // A string_view need not end in a NUL, hence the explicit length. SQLITE_TRANSIENT makes
    // SQLite take its own copy.
    sqlite3_bind_text(cs.stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(cs.stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0)));
    sqlite3_reset(cs.stmt);
    return out;
}

// ---------------------------------------------------------------- QueryDefs

namespace {

// The Jet text is kept in a comment at the head of the view's SQL:
//   CREATE VIEW [name] AS /*jet:<text>*/ <sqlite text>
// with "*/" written as "*\/" and "\" as "\\".
std::string escapeComment(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\')
            out += "\\\\";
        else if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/')
            out += "*\\";
        else
            out += s[i];
    }
    return out;
}

std::string unescapeComment(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '/')) {
            out += s[i + 1];
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string viewSql(DatabaseImpl* d, std::string_view name) {
    auto& cs = d->statements.raw(
        "SELECT sql FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::string sql;
    // Kept apart from the text, so that a view with no SQL recorded is not mistaken for a missing
    // view.
    bool found = false;
    if (sqlite3_step(cs.stmt) == SQLITE_ROW) {
        found = true;
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0));
        // Copied into `sql` before the reset, which makes SQLite's pointer invalid.
        sql = t ? t : "";
    }
    sqlite3_reset(cs.stmt);
    if (!found)
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(name) + "').");
    return sql;
}

void createView(DatabaseImpl* d, std::string_view name, std::string_view jetSql) {
    // The translation comes first, so a text that is no SELECT is refused before the database is
    // touched.
    JetTranslation tr = translateJet(jetSql);
    if (!tr.isQuery)
        throw vb::VbError(kDbSyntaxError,
                          "A stored query must be a SELECT: " + std::string(jetSql));
    // SQLite keeps the text of a CREATE VIEW, comments included, in sqlite_master; QueryDef::SQL
    // reads the Jet text back from there. There is no IF NOT EXISTS, so a name already in use
    // raises an error.
    d->connection.exec("CREATE VIEW " + quoteIdentifier(name) +
                       " AS /*jet:" + escapeComment(jetSql) + "*/ " + tr.sql);
}

}  // namespace

std::string QueryDef::SQL() const {
    std::string sql = viewSql(d_, name_);
    auto start = sql.find("/*jet:");
    if (start != std::string::npos) {
        auto end = sql.find("*/", start);
        return unescapeComment(std::string_view(sql).substr(start + 6, end - start - 6));
    }
    // A view made elsewhere: its SELECT.
    auto as = vb::InStr(sql, " AS ", true);
    // InStr counts from 1: in "CREATE VIEW v AS SELECT 1" it gives 14, and substr(17) begins at
    // SELECT. Without an " AS " the whole text is returned.
    return as > 0 ? vb::Trim(sql.substr(as + 3)) : sql;
}

void QueryDef::SQL(std::string_view jetSql) {
    viewSql(d_, name_);  // 3265 for an unknown query
    d_->transactions.check();
    // A savepoint works both inside an open transaction and without one, where it starts its own.
    // It makes the drop and the new view one step.
    d_->connection.exec("SAVEPOINT jet_querydef");
    try {
        // The old view has to go first because its name is still taken. If createView then refuses
        // the new text, the rollback brings the old view back.
        d_->connection.exec("DROP VIEW " + quoteIdentifier(name_));
        createView(d_, name_, jetSql);
        d_->connection.exec("RELEASE jet_querydef");
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so the RELEASE after it is
        // needed to close it.
        d_->connection.exec("ROLLBACK TO jet_querydef");
        d_->connection.exec("RELEASE jet_querydef");
        d_->connection.schemaChanged();
        throw;
    }
    d_->connection.schemaChanged();
}

bool QueryDefs::Exists(std::string_view name) const {
    return d_ && d_->statements.isView(name);
}

std::vector<std::string> QueryDefs::Names() const {
    std::vector<std::string> out;
    auto& cs = d_->statements.raw(
        "SELECT name FROM sqlite_master WHERE type='view' ORDER BY name COLLATE NOCASE");
    while (sqlite3_step(cs.stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0)));
    sqlite3_reset(cs.stmt);
    return out;
}

// Finds the view without regard to case and gives the QueryDef the name as stored: asking for
// "ORDERS" where "Orders" exists yields "Orders".
QueryDef QueryDefs::operator()(std::string_view name) const {
    auto& cs = d_->statements.raw(
        "SELECT name FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::string stored;
    if (sqlite3_step(cs.stmt) == SQLITE_ROW)
        stored = reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0));
    sqlite3_reset(cs.stmt);
    if (stored.empty())
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(name) + "').");
    // The QueryDef borrows the raw pointer and does not keep the database alive, so it must not be
    // used after the Database is gone.
    return QueryDef(d_, stored);
}

QueryDef QueryDefs::Create(std::string_view name, std::string_view jetSql) {
    createView(d_, name, jetSql);
    // Not reached when createView throws. That is a single statement, so a failure leaves no
    // half-made view and no savepoint is needed.
    d_->connection.schemaChanged();
    return QueryDef(d_, std::string(name));
}

std::string Placeholders(std::size_t n) {
    std::string marks;
    // The first mark goes in without a comma: 3 gives "?, ?, ?", 1 gives "?", and 0 gives an empty
    // text.
    for (std::size_t i = 0; i < n; ++i) marks += i ? ", ?" : "?";
    return marks;
}

void insertRow(Database& db, std::string_view table, const ColumnValues& values) {
    std::string sql = "INSERT INTO " + quoteIdentifier(table) + " (";
    std::string marks;
    std::vector<vb::Variant> params;
    for (const auto& [column, value] : values) {
        // An empty `params` marks the first column, so this test must come before the push_back.
        // Columns A and B give "(A, B) VALUES (?, ?)", names quoted, with the values in the same
        // order as the marks.
        if (!params.empty()) sql += ", ", marks += ", ";
        sql += quoteIdentifier(column);
        marks += "?";
        params.push_back(value);
    }
    sql += ") VALUES (" + marks + ")";
    // The values are not part of the text, so rows with the same table and the same columns in the
    // same order share one cached statement.
    db.ExecuteWith(sql, params);
}

}  // namespace tds::db
