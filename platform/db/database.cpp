#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/db/database_impl.h"
#include "platform/db/jet_functions.h"
#include "platform/os/files.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::db {

namespace {

bool containsWord(const std::string& upperType, const char* word) {
    return upperType.find(word) != std::string::npos;
}

// How the layer reads a column of a declared type: Jet's names of its types
// (all its text types among them) and SQLite's.
FieldKind kindOfDeclared(const char* decl) {
    if (!decl || !*decl) return FieldKind::Any;
    std::string u = vb::UCase(decl);
    if (containsWord(u, "DATE") || containsWord(u, "TIME")) return FieldKind::Date;
    if (containsWord(u, "BOOL") || containsWord(u, "BIT") || containsWord(u, "YESNO") ||
        containsWord(u, "LOGICAL"))
        return FieldKind::Boolean;
    for (const char* text : {"CHAR", "TEXT", "CLOB", "MEMO", "NOTE", "STRING", "ALPHANUMERIC"})
        if (containsWord(u, text)) return FieldKind::Text;
    if (containsWord(u, "INT") || containsWord(u, "LONG") || containsWord(u, "SHORT") ||
        containsWord(u, "BYTE") || containsWord(u, "COUNTER"))
        return FieldKind::Long;
    return FieldKind::Double;  // REAL, DOUBLE, FLOAT, SINGLE, CURRENCY, NUMERIC, DECIMAL
}

// ISO "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as stored by the layer.
bool readIsoDate(const char* s, int len, vb::Date& out) {
    auto digits = [&](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (len != 10 && len != 19 && len != 16) return false;
    if (s[4] != '-' || s[7] != '-') return false;
    int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    double serial = vb::DateSerial(y, m, d).serial;
    if (len > 10) {
        if (s[10] != ' ' && s[10] != 'T') return false;
        int h = digits(11, 2), mi = digits(14, 2), se = len == 19 ? digits(17, 2) : 0;
        if (h < 0 || mi < 0 || se < 0 || s[13] != ':' || (len == 19 && s[16] != ':')) return false;
        serial += (h * 3600 + mi * 60 + se) / 86400.0;
    }
    out = vb::Date{serial};
    return true;
}

std::string engineText(sqlite3* db) {
    const char* m = db ? sqlite3_errmsg(db) : nullptr;
    return m ? m : "unknown failure";
}

vb::VbError noPermission(const std::string& path) {
    return vb::VbError(kDbNoPermission, "Cannot open the file '" + path +
                                            "': permission denied (you need permission to read "
                                            "and write the file and its folder).");
}

vb::VbError fileNotFound(const std::string& path) {
    return vb::VbError(kDbFileNotFound, "Could not find file '" + path + "'.");
}

bool deniedErrno(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

// The part of a text the engine left after the first statement holds
// nothing but blanks and at most one ";".
bool onlyEndAfter(const char* tail) {
    if (!tail) return true;
    bool semicolon = false;
    for (; *tail; ++tail) {
        if (*tail == ';' && !semicolon) {
            semicolon = true;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(*tail))) return false;
    }
    return true;
}

vb::VbError textAfterEnd(std::string_view sql) {
    return vb::VbError(kDbTextAfterEnd,
                       "Characters found after end of SQL statement: " + std::string(sql));
}

vb::VbError lostTransaction(const std::string& path, const std::string& reason) {
    return vb::VbError(kDbInvalidArgument, "The transaction on '" + path +
                                               "' was rolled back after a failure" +
                                               (reason.empty() ? "" : " (" + reason + ")") +
                                               "; nothing of it was saved.");
}

// A write that found no room: the engine's "full", an I/O error whose system
// error says so (extending a log's shared memory, a sync), or a file the
// engine could not make (a log, a new database) on a disk with no free inode,
// which it calls "unable to open". The engine keeps the system error of a
// failed statement, not of a failed commit: `systemError` is the one the
// failure left. The errno value of the want of room, else 0.
int noRoomError(sqlite3* db, const std::string& path, int rc, int systemError) {
    if ((rc & 0xff) == SQLITE_FULL) return ENOSPC;
    if ((rc & 0xff) != SQLITE_IOERR && (rc & 0xff) != SQLITE_CANTOPEN) return 0;
    const int kept = db ? sqlite3_system_errno(db) : 0;
    for (const int e : {kept, systemError})
        if (os::isNoRoom(e)) return e;
    // The engine retries a file it could not create as one to read, and keeps
    // that retry's "no such file".
    if ((rc & 0xff) == SQLITE_CANTOPEN && os::outOfInodes(path)) return ENOSPC;
    return 0;
}

std::string fileOf(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? file : "";
}

vb::VbError diskFullError(const std::string& path, int error, const std::string& msg) {
    return vb::VbError(kDbDiskFull, "Not enough space on disk: " + os::noRoomText(path, error) +
                                        ", so '" + path + "' and its log cannot be written (" +
                                        msg + ").");
}

// A database another connection holds locked, named: the host has three,
// and the person is to know which one another program is writing.
vb::VbError lockedError(const std::string& path, int rc, const std::string& msg) {
    if (path.empty())
        return vb::VbError(kDbLocked, "Couldn't update; the database is locked (" + msg + ").");
    if ((rc & 0xff) == SQLITE_BUSY)
        return vb::VbError(
            kDbLocked, "Couldn't update '" + path + "'; the database is locked by another writer.");
    return vb::VbError(kDbLocked,
                       "Couldn't update '" + path + "'; the database is locked (" + msg + ").");
}

std::string afterPrefix(const std::string& msg, const char* prefix) {
    auto at = msg.find(prefix);
    return at == std::string::npos ? msg : msg.substr(at + std::strlen(prefix));
}

}  // namespace

std::shared_ptr<Shape> shapeOf(sqlite3_stmt* stmt, bool hasRowid, const std::string& table,
                               const std::vector<ResultKind>& kinds) {
    auto shape = std::make_shared<Shape>();
    shape->hasRowid = hasRowid;
    shape->table = table;
    int n = sqlite3_column_count(stmt);
    const int first = hasRowid ? 1 : 0;
    const bool known = static_cast<int>(kinds.size()) == n - first;
    for (int i = first; i < n; ++i) {
        ColumnInfo c;
        const char* name = sqlite3_column_name(stmt, i);
        const char* tab = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        c.name = name ? name : "";
        c.table = tab ? tab : "";
        c.origin = origin ? origin : "";
        const char* declared = sqlite3_column_decltype(stmt, i);
        c.kind = kindOfDeclared(declared);
        if (!declared && known) {
            switch (kinds[static_cast<size_t>(i - first)]) {
                case ResultKind::Text:
                    c.kind = FieldKind::Text;
                    break;
                case ResultKind::Date:
                    c.kind = FieldKind::Date;
                    break;
                case ResultKind::Passed:
                    break;
            }
        }
        shape->columns.push_back(std::move(c));
    }
    return shape;
}

namespace {

// VB's number and text for the engine's failure.
vb::VbError engineErrorText(sqlite3* db, int rc, std::string_view sql) {
    const int systemError = errno;  // of the failed call, before anything else runs
    std::string msg = engineText(db);
    vb::VbError fromFunction(0, "");
    if (jetFunctionError(msg, fromFunction)) return fromFunction;
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    std::string inSql = " in: " + std::string(sql);
    switch (ext) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return vb::VbError(kDbDuplicateKey,
                               "The changes you requested to the table were not successful because "
                               "they would create duplicate values in the index, primary key, or "
                               "relationship (" +
                                   msg + ").");
        case SQLITE_CONSTRAINT_NOTNULL:
            return vb::VbError(kDbFieldRequired, "The field '" + afterPrefix(msg, "failed: ") +
                                                     "' cannot contain a Null value.");
        default:
            break;
    }
    if (const int noRoom = noRoomError(db, fileOf(db), ext, systemError))
        return diskFullError(fileOf(db), noRoom, msg);
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT:
            return vb::VbError(kDbValidationRule,
                               "One or more values are prohibited (" + msg + ").");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return lockedError(fileOf(db), rc, msg);
        case SQLITE_READONLY:
            // The folder or the log's index the user may not write.
            if (ext == SQLITE_READONLY_DIRECTORY || ext == SQLITE_READONLY_CANTINIT)
                return noPermission(fileOf(db));
            return vb::VbError(kDbNotUpdatable,
                               "Cannot update. Database or object is read-only (" + msg + ").");
        case SQLITE_IOERR:
            return vb::VbError(kDbDiskError, "Disk or network error (" + msg + ").");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return vb::VbError(kDbCannotOpen,
                               "Cannot open database; it may be damaged (" + msg + ").");
        default:
            break;
    }
    if (msg.rfind("no such table: ", 0) == 0) {
        // Named with the database it was looked for in: a host hands over
        // three, and a table of one looked for in another (a file handed in
        // the wrong place) is told apart from one that is missing.
        std::string name = afterPrefix(msg, "no such table: ");
        std::string file = fileOf(db);
        if (const size_t dot = name.find('.'); dot != std::string::npos && db) {
            // A table of a file the statement reads through IN 'file'.
            const char* attached = sqlite3_db_filename(db, name.substr(0, dot).c_str());
            if (attached && *attached) {
                file = attached;
                name = name.substr(dot + 1);
            }
        }
        return vb::VbError(kDbTableNotFound,
                           "Cannot find the input table or query '" + name + "'" +
                               (file.empty() ? "" : " in the database '" + file + "'") +
                               ". Make sure it exists and that its name is spelled correctly.");
    }
    if (msg.rfind("no such column: ", 0) == 0)
        return vb::VbError(kDbTooFewParameters, "Too few parameters. Expected 1 (unknown name '" +
                                                    afterPrefix(msg, "no such column: ") + "')" +
                                                    inSql);
    if (msg.rfind("no such function: ", 0) == 0 ||
        msg.find("wrong number of arguments") != std::string::npos)
        return vb::VbError(kDbUndefinedFunction, "Undefined function '" +
                                                     afterPrefix(msg, "no such function: ") +
                                                     "' in expression" + inSql);
    if (msg.find("syntax error") != std::string::npos ||
        msg.find("incomplete input") != std::string::npos ||
        msg.find("unrecognized token") != std::string::npos)
        return vb::VbError(kDbSyntaxError, "Syntax error (" + msg + ")" + inSql);
    return vb::VbError(kDbInvalidArgument, msg + inSql);
}

}  // namespace

StatementError engineError(sqlite3* db, int rc, std::string_view sql) {
    vb::VbError error = engineErrorText(db, rc, sql);
    const std::string msg = engineText(db);
    std::string table = writtenTable(sql);
    const bool writes = !table.empty();
    if (msg.rfind("no such table: ", 0) == 0) {
        table = afterPrefix(msg, "no such table: ");
        if (const size_t dot = table.find('.'); dot != std::string::npos)
            table = table.substr(dot + 1);
    }
    return StatementError(error, fileOf(db), std::move(table), writes);
}

// ---------------------------------------------------------------- values

void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v) {
    switch (v.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case vb::VarType::Boolean:
            sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
            break;
        case vb::VarType::Integer:
        case vb::VarType::Long:
            sqlite3_bind_int(stmt, index, v.toLong());
            break;
        case vb::VarType::Double:
        case vb::VarType::Currency:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case vb::VarType::Date: {
            std::string iso = vb::isoDateText(v.toDate());
            sqlite3_bind_text(stmt, index, iso.data(), static_cast<int>(iso.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        case vb::VarType::String: {
            const std::string& s = v.stringRef();
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            break;
        }
        default:
            throw vb::VbError(vb::kTypeMismatch, "An object cannot be stored in a field.");
    }
}

vb::Variant readColumn(sqlite3_stmt* stmt, int col, FieldKind kind) {
    int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_NULL) return vb::Variant(vb::null);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        switch (kind) {
            case FieldKind::Boolean:
                return vb::Variant(sqlite3_column_double(stmt, col) != 0);
            case FieldKind::Date:
                return vb::Variant(vb::Date{sqlite3_column_double(stmt, col)});
            case FieldKind::Double:
                return vb::Variant(sqlite3_column_double(stmt, col));
            case FieldKind::Text:
                if (type == SQLITE_FLOAT)
                    return vb::Variant(vb::NumberText(sqlite3_column_double(stmt, col)));
                return vb::Variant(std::to_string(sqlite3_column_int64(stmt, col)));
            default:
                if (type == SQLITE_INTEGER)
                    return vb::Variant(static_cast<long long>(sqlite3_column_int64(stmt, col)));
                return vb::Variant(sqlite3_column_double(stmt, col));
        }
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    int len = sqlite3_column_bytes(stmt, col);
    if (kind == FieldKind::Date) {
        vb::Date d;
        if (readIsoDate(text, len, d)) return vb::Variant(d);
        if (auto p = vb::parseDate(std::string_view(text, len))) return vb::Variant(*p);
    } else if (kind == FieldKind::Any) {
        // What an expression passes on from a date column (Max, IIf, a
        // subquery's column) is a date, as the layer stores it.
        vb::Date d;
        if (text && readIsoDate(text, len, d)) return vb::Variant(d);
    }
    return vb::Variant(std::string(text ? text : "", static_cast<size_t>(len)));
}

vb::Variant convertForField(const vb::Variant& v, FieldKind kind) {
    if (v.isNull() || v.isEmpty()) return vb::Variant(vb::null);
    auto refuse = [&]() -> vb::Variant {
        throw vb::VbError(kDbConversionError, "Data type conversion error.");
    };
    switch (kind) {
        case FieldKind::Any:
            return v;
        case FieldKind::Text:
            if (v.isString()) return v;
            if (v.isDate()) return vb::Variant(vb::isoDateText(v.toDate()));
            return vb::Variant(v.toString());
        case FieldKind::Boolean:
            if (v.isBoolean()) return v;
            if (v.isString()) {
                double d = 0;
                const std::string& s = v.stringRef();
                if (vb::TryParseNumberStrict(s, d)) return vb::Variant(d != 0);
                if (vb::EqualsIgnoreCase(vb::Trim(s), "True") ||
                    vb::EqualsIgnoreCase(vb::Trim(s), "Yes"))
                    return vb::Variant(true);
                if (vb::EqualsIgnoreCase(vb::Trim(s), "False") ||
                    vb::EqualsIgnoreCase(vb::Trim(s), "No"))
                    return vb::Variant(false);
                return refuse();
            }
            return vb::Variant(v.toDouble() != 0);
        case FieldKind::Date:
            if (v.isDate()) return v;
            if (v.isString()) {
                if (auto d = vb::parseDate(v.stringRef())) return vb::Variant(*d);
                return refuse();
            }
            return vb::Variant(vb::Date{v.toDouble()});
        case FieldKind::Long:
        case FieldKind::Double: {
            double d = 0;
            if (v.isString()) {
                if (!vb::TryParseNumberStrict(v.stringRef(), d)) return refuse();
            } else if (v.isBoolean()) {
                d = v.toBool() ? -1 : 0;
            } else {
                d = v.toDouble();
            }
            if (kind == FieldKind::Long) {
                if (std::fabs(d) < 2147483648.0) return vb::Variant(vb::Variant(d).toLong());
                return vb::Variant(std::nearbyint(d));
            }
            return vb::Variant(d);
        }
    }
    return v;
}

vb::Variant valueForCopy(const vb::Variant& v, FieldKind kind) {
    const bool numberOrDate =
        kind == FieldKind::Long || kind == FieldKind::Double || kind == FieldKind::Date;
    if (numberOrDate && v.isString() && vb::Trim(v.stringRef()).empty())
        return vb::Variant(vb::null);
    return v;
}

// ---------------------------------------------------------------- statements

CachedStatement::~CachedStatement() {
    if (stmt) sqlite3_finalize(stmt);
    if (rowsCounter) sqlite3_finalize(rowsCounter);
}

DatabaseImpl::~DatabaseImpl() {
    cache.clear();
    if (schemaVersion) sqlite3_finalize(schemaVersion);
    if (db) sqlite3_close_v2(db);
}

void DatabaseImpl::fail(int rc, std::string_view sql) {
    throw engineError(db, rc, sql);
}

void DatabaseImpl::exec(const std::string& sqliteSql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc =
        sqlite3_prepare_v2(db, sqliteSql.c_str(), static_cast<int>(sqliteSql.size()), &st, &tail);
    if (rc != SQLITE_OK) fail(rc, sqliteSql);
    if (!onlyEndAfter(tail)) {
        sqlite3_finalize(st);
        throw textAfterEnd(sqliteSql);
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        StatementError e = engineError(db, rc, sqliteSql);
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
}

// ---------------------------------------------------------------- statement cache

CachedStatement* StatementCache::find(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
    return it->second->statement.get();
}

CachedStatement& StatementCache::add(std::string key, std::unique_ptr<CachedStatement> cs) {
    erase(key);
    while (map_.size() >= kCapacity && !order_.empty()) {
        map_.erase(order_.back().key);
        order_.pop_back();
        ++evictions_;
    }
    order_.push_front(Entry{std::move(key), std::move(cs)});
    map_.emplace(order_.front().key, order_.begin());
    return *order_.front().statement;
}

void StatementCache::erase(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return;
    auto entry = it->second;
    map_.erase(it);
    order_.erase(entry);
    ++evictions_;
}

void StatementCache::clear() {
    map_.clear();
    order_.clear();
    ++evictions_;
}

void StatementCache::dropIdle() {
    for (auto it = order_.begin(); it != order_.end();) {
        if (it->statement->stmt && sqlite3_stmt_busy(it->statement->stmt)) {
            ++it;
            continue;
        }
        map_.erase(it->key);
        it = order_.erase(it);
    }
    ++evictions_;
}

void DatabaseImpl::schemaChanged() {
    ++generation;
}

bool DatabaseImpl::isTable(std::string_view name) {
    auto& cs = rawStatement(
        "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE "
        "AND name NOT LIKE 'sqlite[_]%' ESCAPE '['");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(cs.stmt) == SQLITE_ROW;
    sqlite3_reset(cs.stmt);
    return found;
}

bool DatabaseImpl::isView(std::string_view name) {
    auto& cs =
        rawStatement("SELECT 1 FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(cs.stmt) == SQLITE_ROW;
    sqlite3_reset(cs.stmt);
    return found;
}

CachedStatement& DatabaseImpl::rawStatement(std::string_view sqliteSql) {
    // Raw statements share the cache under a key no Jet text can have.
    std::string key = "\x01";
    key += sqliteSql;
    if (CachedStatement* found = cache.find(key)) return *found;
    auto cs = std::make_unique<CachedStatement>();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, key.c_str() + 1, static_cast<int>(key.size() - 1),
                                SQLITE_PREPARE_PERSISTENT, &cs->stmt, &tail);
    if (rc != SQLITE_OK) fail(rc, sqliteSql);
    if (!onlyEndAfter(tail)) throw textAfterEnd(sqliteSql);
    cs->generation = generation;
    cs->parameterCount = sqlite3_bind_parameter_count(cs->stmt);
    cs->isQuery = sqlite3_column_count(cs->stmt) > 0;
    return cache.add(std::move(key), std::move(cs));
}

namespace {

// Runs a one-off statement with one or two bound texts; its result code.
int runBound(sqlite3* db, const char* sql, const std::string& a, const std::string& b = {}) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(st) > 1)
            sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) rc = SQLITE_DONE;
    }
    sqlite3_finalize(st);
    return rc;
}

}  // namespace

void DatabaseImpl::letGoOfReplaced() {
    if (replaced.empty() || !sqlite3_get_autocommit(db)) return;
    std::vector<std::string> kept;
    for (const std::string& alias : replaced)
        if (runBound(db, "DETACH DATABASE ?1", alias) != SQLITE_DONE) kept.push_back(alias);
    replaced = std::move(kept);
}

std::string DatabaseImpl::attach(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (deniedErrno(errno)) throw noPermission(file);
        throw fileNotFound(file);  // ATTACH would make an empty database of it
    }
    letGoOfReplaced();
    auto found = attached.find(file);
    if (found != attached.end()) {
        if (found->second.device == st.st_dev && found->second.inode == st.st_ino)
            return found->second.alias;
        // The file was replaced: the attached one is gone. Statements through
        // the old name see that their file is no longer attached (filesCurrent).
        const std::string old = found->second.alias;
        attached.erase(found);
        const bool stillNamed =
            old == "main" || std::any_of(attached.begin(), attached.end(), [&](const auto& entry) {
                return entry.second.alias == old;
            });
        // Inside a transaction that read it, it stays attached until the end.
        if (!stillNamed && runBound(db, "DETACH DATABASE ?1", old) != SQLITE_DONE)
            replaced.push_back(old);
    }
    std::string alias;
    if (st.st_dev == mainDevice && st.st_ino == mainInode) alias = "main";
    for (const auto& [name, entry] : attached)
        if (alias.empty() && entry.device == st.st_dev && entry.inode == st.st_ino)
            alias = entry.alias;
    if (alias.empty()) {
        alias = "jet_in" + std::to_string(++attachCount);
        const int rc = runBound(db, "ATTACH DATABASE ?1 AS ?2", file, alias);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) throw engineError(db, rc, "IN '" + file + "'");
    }
    attached.emplace(file, AttachedFile{alias, st.st_dev, st.st_ino});
    return alias;
}

bool DatabaseImpl::filesCurrent(const CachedStatement& cs) {
    for (size_t i = 0; i + 1 < cs.files.size(); i += 2) {
        auto found = attached.find(cs.files[i]);
        if (found == attached.end() || found->second.alias != cs.files[i + 1]) return false;
        struct stat st {};
        if (::stat(cs.files[i].c_str(), &st) != 0 || st.st_dev != found->second.device ||
            st.st_ino != found->second.inode)
            return false;
    }
    return true;
}

CachedStatement& DatabaseImpl::statement(std::string_view jetSql) {
    if (CachedStatement* found = cache.find(jetSql)) {
        if (found->generation == generation && (found->files.empty() || filesCurrent(*found)))
            return *found;
        cache.erase(jetSql);  // the schema or a file read through changed: prepare again
    }
    std::vector<std::string> files;  // file, schema name, file, ...
    JetTranslation tr = translateJet(jetSql, [this, &files](const std::string& file) {
        std::string alias = attach(file);
        files.push_back(file);
        files.push_back(alias);
        return alias;
    });
    auto cs = std::make_unique<CachedStatement>();
    bool withRowid = !tr.singleTable.empty() && isTable(tr.singleTable);
    const std::string& sql = withRowid ? tr.sqlWithRowid : tr.sql;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &cs->stmt, &tail);
    if (rc != SQLITE_OK) fail(rc, jetSql);
    if (!onlyEndAfter(tail)) throw textAfterEnd(jetSql);
    cs->isQuery = sqlite3_column_count(cs->stmt) > 0;
    cs->generation = generation;
    cs->parameterCount = sqlite3_bind_parameter_count(cs->stmt);
    cs->files = std::move(files);
    {
        const char* text = tr.sql.c_str();
        cs->isDdl = strncasecmp(text, "CREATE", 6) == 0 || strncasecmp(text, "DROP", 4) == 0 ||
                    strncasecmp(text, "ALTER", 5) == 0;
    }
    if (cs->isQuery) {
        cs->resultKinds = std::move(tr.resultKinds);
        cs->shape = shapeOf(cs->stmt, withRowid, withRowid ? tr.singleTable : "", cs->resultKinds);
        cs->reprepared = sqlite3_stmt_status(cs->stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    }
    return cache.add(std::string(jetSql), std::move(cs));
}

void DatabaseImpl::bindAll(CachedStatement& cs, std::span<const vb::Variant> params) {
    if (static_cast<int>(params.size()) != cs.parameterCount) {
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(cs.parameterCount) + ", given " +
                                                   std::to_string(params.size()) + ".");
    }
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(cs.stmt, static_cast<int>(i + 1), params[i]);
}

bool DatabaseImpl::transactionLost() const {
    return transactionLevel > 0 && sqlite3_get_autocommit(db) != 0;
}

void DatabaseImpl::checkTransaction() const {
    if (transactionLost()) throw lostTransaction(path, lostReason);
}

void DatabaseImpl::loseTransaction(const vb::VbError& why) {
    lostReason = why.description();
    if (sqlite3_get_autocommit(db)) return;  // the engine has rolled it back itself
    cache.forEach([](CachedStatement& c) { sqlite3_reset(c.stmt); });
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

long DatabaseImpl::step(CachedStatement& cs, std::string_view sqlForErrors) {
    int rc;
    while ((rc = sqlite3_step(cs.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        StatementError e = engineError(db, rc, sqlForErrors);
        sqlite3_reset(cs.stmt);
        // A write the disk refused ends the transaction it was part of: the
        // rest of the transaction must not be committed without it.
        const int primary = sqlite3_extended_errcode(db) & 0xff;
        if (transactionLevel > 0 && (primary == SQLITE_FULL || primary == SQLITE_IOERR))
            loseTransaction(e);
        throw e;
    }
    sqlite3_reset(cs.stmt);
    return sqlite3_changes(db);
}

// ---------------------------------------------------------------- Database

Database::Database(std::shared_ptr<DatabaseImpl> impl) : impl_(std::move(impl)) {}
Database::~Database() = default;

namespace {

std::shared_ptr<DatabaseImpl> openImpl(const std::string& path, Durability durability,
                                       bool create) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    const std::string name = ec ? path : full.lexically_normal().string();
    struct stat st {};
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
    impl->path = name;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(impl->path.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int systemError = sqlite3_system_errno(impl->db);
        if (deniedErrno(systemError)) throw noPermission(name);
        std::string msg = engineText(impl->db);
        if (const int noRoom = noRoomError(nullptr, name, rc, systemError))
            throw diskFullError(name, noRoom, msg);
        throw vb::VbError(rc == SQLITE_CANTOPEN ? kDbFileNotFound : kDbCannotOpen,
                          "Cannot open database '" + impl->path + "' (" + msg + ").");
    }
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, 5000);
    {
        struct stat opened {};
        if (::stat(name.c_str(), &opened) == 0) {
            impl->mainDevice = opened.st_dev;
            impl->mainInode = opened.st_ino;
        }
    }
    // Reading the schema tells a database from any other file.
    rc = sqlite3_exec(impl->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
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
            if (deniedErrno(sqlite3_system_errno(impl->db))) throw noPermission(name);
            throw engineError(impl->db, rc, "open '" + name + "'");
        default:
            throw vb::VbError(kDbUnrecognizedFormat,
                              "Unrecognized database format '" + name + "'.");
    }
    if (durability == Durability::Scratch) {
        impl->exec("PRAGMA journal_mode=MEMORY");
        impl->exec("PRAGMA synchronous=OFF");
    } else {
        impl->exec("PRAGMA journal_mode=WAL");
        impl->exec("PRAGMA synchronous=NORMAL");
        if (durability == Durability::Working) impl->exec("PRAGMA temp_store=MEMORY");
    }
    impl->exec("PRAGMA foreign_keys=OFF");
    registerJetFunctions(impl->db);
    return impl;
}

}  // namespace

std::shared_ptr<Database> Database::Open(const std::string& path, Durability durability) {
    return std::shared_ptr<Database>(new Database(openImpl(path, durability, false)));
}

std::shared_ptr<Database> Database::Create(const std::string& path, Durability durability) {
    return std::shared_ptr<Database>(new Database(openImpl(path, durability, true)));
}

const std::string& Database::Name() const {
    return impl_->path;
}

void Database::ExecuteOnRowWith(std::string_view sql, std::span<const vb::Variant> params) {
    ExecuteWith(sql, params);
    if (impl_->recordsAffected == 0)
        throw rowSetAside(impl_->path, writtenTable(sql), /*found=*/false);
}

void Database::ExecuteWith(std::string_view sql, std::span<const vb::Variant> params) {
    CachedStatement& cs = impl_->statement(sql);
    if (cs.isQuery)
        throw vb::VbError(kDbInvalidArgument, "Cannot execute a select query: " + std::string(sql));
    impl_->bindAll(cs, params);
    impl_->recordsAffected = impl_->run(cs, sql);
    // DDL run through Execute changes what cached statements read.
    if (cs.isDdl) impl_->schemaChanged();
}

Statement::Statement(Database& database, std::string jetSql)
    : db_(database.impl_), sql_(std::move(jetSql)) {}

long Statement::Run(std::initializer_list<Param> params) {
    return Run(std::span<const Param>(params.begin(), params.size()));
}

long Statement::Run(std::span<const Param> params) {
    if (!statement_ || generation_ != db_->generation || evictions_ != db_->cache.evictions()) {
        CachedStatement& cs = db_->statement(sql_);
        if (cs.isQuery)
            throw vb::VbError(kDbInvalidArgument, "Cannot execute a select query: " + sql_);
        statement_ = &cs;
        generation_ = db_->generation;
        evictions_ = db_->cache.evictions();
    }
    CachedStatement& cs = *static_cast<CachedStatement*>(statement_);
    if (static_cast<int>(params.size()) != cs.parameterCount)
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(cs.parameterCount) + ", given " +
                                                   std::to_string(params.size()) + ".");
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        const int index = static_cast<int>(i + 1);
        switch (p.kind_) {
            case Param::Kind::Null:
                sqlite3_bind_null(cs.stmt, index);
                break;
            case Param::Kind::Number:
                sqlite3_bind_double(cs.stmt, index, p.number_);
                break;
            case Param::Kind::Whole:
                sqlite3_bind_int64(cs.stmt, index, p.whole_);
                break;
            case Param::Kind::Text:
                sqlite3_bind_text(cs.stmt, index, p.text_.data(), static_cast<int>(p.text_.size()),
                                  SQLITE_STATIC);
                break;
        }
    }
    const long changed = db_->run(cs, sql_);
    db_->recordsAffected = changed;
    return changed;
}

namespace {
// The rows of one statement: as many as keep its values within the 999 the
// engine takes in any build, and no more than 32 (beyond that a statement
// saves little more).
int rowsPerStatement(int columns) {
    return std::clamp(999 / std::max(columns, 1), 1, 32);
}
}  // namespace

RowInserter::RowInserter(Database& database, std::string head, int columns)
    : database_(database),
      head_(std::move(head)),
      columns_(columns),
      rowsPerStatement_(rowsPerStatement(columns)) {
    values_.reserve(static_cast<size_t>(rowsPerStatement_ * columns_));
    texts_.reserve(static_cast<size_t>(rowsPerStatement_ * columns_));
    statements_.resize(static_cast<size_t>(rowsPerStatement_) + 1);
}

RowInserter::~RowInserter() = default;

long RowInserter::Add(std::span<const Param> row) {
    if (static_cast<int>(row.size()) != columns_)
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(columns_) + ", given " +
                                                   std::to_string(row.size()) + ".");
    for (const Param& p : row) {
        if (p.kind_ != Param::Kind::Text) {
            values_.push_back(p);
            continue;
        }
        // Within the reserve: the texts held so far do not move.
        texts_.emplace_back(p.text_);
        values_.emplace_back(std::string_view(texts_.back()));
    }
    return static_cast<int>(values_.size()) == rowsPerStatement_ * columns_ ? Flush() : 0;
}

long RowInserter::Flush() {
    const int rows = static_cast<int>(values_.size()) / columns_;
    if (rows == 0) return 0;
    std::unique_ptr<Statement>& statement = statements_[static_cast<size_t>(rows)];
    if (!statement) {
        const std::string one = "(" + Placeholders(static_cast<std::size_t>(columns_)) + ")";
        std::string sql = head_ + " VALUES ";
        for (int r = 0; r < rows; ++r) sql += (r ? ", " : "") + one;
        statement = std::make_unique<Statement>(database_, std::move(sql));
    }
    struct Clear {
        RowInserter& inserter;
        ~Clear() {
            inserter.values_.clear();
            inserter.texts_.clear();
        }
    } clear{*this};
    return statement->Run(values_);
}

long Database::RecordsAffected() const {
    return impl_->recordsAffected;
}

Database::ChangeMark Database::Changes() const {
    ChangeMark mark;
    mark.ownChanges = sqlite3_total_changes64(impl_->db);
    const bool inSnapshot = impl_->snapshot && !sqlite3_get_autocommit(impl_->db);
    if (inSnapshot && impl_->snapshotVersion) {
        mark.fileVersion = *impl_->snapshotVersion;
        return mark;
    }
    // data_version differs between two readings when another connection
    // committed in between.
    sqlite3_stmt* st = impl_->rawStatement("PRAGMA data_version").stmt;
    if (sqlite3_step(st) == SQLITE_ROW)
        mark.fileVersion = static_cast<unsigned>(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (inSnapshot) impl_->snapshotVersion = mark.fileVersion;
    return mark;
}

void Database::BeginTrans() {
    if (impl_->transactionLevel == 0) {
        impl_->exec("BEGIN");
    } else {
        impl_->checkTransaction();
        impl_->exec("SAVEPOINT jet_trans" + std::to_string(impl_->transactionLevel));
    }
    ++impl_->transactionLevel;
}

void Database::BeginWriteTrans() {
    if (impl_->transactionLevel > 0) return BeginTrans();
    impl_->exec("BEGIN IMMEDIATE");  // a database another writer holds is named as locked
    ++impl_->transactionLevel;
    impl_->snapshot = true;
}

void Database::BeginReadTrans() {
    if (impl_->transactionLevel > 0) return BeginTrans();
    impl_->exec("BEGIN");
    ++impl_->transactionLevel;
    try {
        impl_->exec("SELECT count(*) FROM sqlite_master");  // the snapshot starts here
    } catch (...) {
        Rollback();
        throw;
    }
    impl_->snapshot = true;
}

namespace {

vb::VbError noTransaction() {
    return vb::VbError(kDbNoTransaction,
                       "You tried to commit or rollback a transaction without first beginning a "
                       "transaction.");
}

}  // namespace

void Database::CommitTrans() {
    if (impl_->transactionLevel == 0) throw noTransaction();
    if (impl_->transactionLost()) {
        // Whatever this level wrote is gone with the rest: its owner is told.
        --impl_->transactionLevel;
        impl_->endTransaction();
        throw lostTransaction(impl_->path, impl_->lostReason);
    }
    if (impl_->transactionLevel == 1) {
        impl_->exec("COMMIT");
        impl_->endTransaction();
    } else
        impl_->exec("RELEASE jet_trans" + std::to_string(impl_->transactionLevel - 1));
    --impl_->transactionLevel;
    impl_->letGoOfReplaced();
}

void Database::Rollback() {
    if (impl_->transactionLevel == 0) throw noTransaction();
    if (impl_->transactionLost()) {
        // The engine has already rolled everything back.
        --impl_->transactionLevel;
        impl_->endTransaction();
        impl_->schemaChanged();
        return;
    }
    if (impl_->transactionLevel == 1) {
        // Statements still stepping would keep the rollback from finishing.
        impl_->cache.forEach([](CachedStatement& cs) { sqlite3_reset(cs.stmt); });
        impl_->exec("ROLLBACK");
        impl_->endTransaction();
    } else {
        std::string sp = "jet_trans" + std::to_string(impl_->transactionLevel - 1);
        impl_->exec("ROLLBACK TO " + sp);
        impl_->exec("RELEASE " + sp);
    }
    --impl_->transactionLevel;
    // A rolled-back CREATE or DROP changes the schema back.
    impl_->schemaChanged();
    impl_->letGoOfReplaced();
}

void Database::CheckTransaction() const {
    impl_->checkTransaction();
}

int Database::TransactionLevel() const {
    return impl_->transactionLevel;
}

void Database::ExecuteScript(std::string_view sqliteSql) {
    impl_->checkTransaction();
    const std::string script(sqliteSql);
    char* err = nullptr;
    int rc = sqlite3_exec(impl_->db, script.c_str(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    impl_->schemaChanged();
    if (rc != SQLITE_OK) impl_->fail(rc, script);
}

void Database::ReleaseMemory() {
    impl_->cache.dropIdle();
    sqlite3_db_release_memory(impl_->db);
}

std::size_t Database::CachedStatementCount() const {
    return impl_->cache.size();
}

bool Database::HoldsStatement(std::string_view jetSql) const {
    return impl_->cache.contains(jetSql);
}

// ---------------------------------------------------------------- TableDefs

bool TableDefs::Exists(std::string_view name) const {
    return d_ && d_->isTable(name);
}

std::vector<std::string> TableDefs::Names() const {
    std::vector<std::string> out;
    auto& cs = d_->rawStatement(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite[_]%' "
        "ESCAPE '[' ORDER BY name COLLATE NOCASE");
    while (sqlite3_step(cs.stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0)));
    sqlite3_reset(cs.stmt);
    return out;
}

long TableDefs::Count() const {
    return static_cast<long>(Names().size());
}

std::vector<std::string> TableDefs::Fields(std::string_view table) const {
    if (!Exists(table))
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(table) + "').");
    std::vector<std::string> out;
    auto& cs = d_->rawStatement("SELECT name FROM pragma_table_info(?1)");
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
    auto& cs = d->rawStatement(
        "SELECT sql FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::string sql;
    bool found = false;
    if (sqlite3_step(cs.stmt) == SQLITE_ROW) {
        found = true;
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0));
        sql = t ? t : "";
    }
    sqlite3_reset(cs.stmt);
    if (!found)
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(name) + "').");
    return sql;
}

void createView(DatabaseImpl* d, std::string_view name, std::string_view jetSql) {
    JetTranslation tr = translateJet(jetSql);
    if (!tr.isQuery)
        throw vb::VbError(kDbSyntaxError,
                          "A stored query must be a SELECT: " + std::string(jetSql));
    d->exec("CREATE VIEW " + quoteIdentifier(name) + " AS /*jet:" + escapeComment(jetSql) + "*/ " +
            tr.sql);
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
    return as > 0 ? vb::Trim(sql.substr(as + 3)) : sql;
}

void QueryDef::SQL(std::string_view jetSql) {
    viewSql(d_, name_);  // 3265 for an unknown query
    d_->checkTransaction();
    d_->exec("SAVEPOINT jet_querydef");
    try {
        d_->exec("DROP VIEW " + quoteIdentifier(name_));
        createView(d_, name_, jetSql);
        d_->exec("RELEASE jet_querydef");
    } catch (...) {
        d_->exec("ROLLBACK TO jet_querydef");
        d_->exec("RELEASE jet_querydef");
        d_->schemaChanged();
        throw;
    }
    d_->schemaChanged();
}

bool QueryDefs::Exists(std::string_view name) const {
    return d_ && d_->isView(name);
}

std::vector<std::string> QueryDefs::Names() const {
    std::vector<std::string> out;
    auto& cs = d_->rawStatement(
        "SELECT name FROM sqlite_master WHERE type='view' ORDER BY name COLLATE NOCASE");
    while (sqlite3_step(cs.stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0)));
    sqlite3_reset(cs.stmt);
    return out;
}

QueryDef QueryDefs::operator()(std::string_view name) const {
    auto& cs = d_->rawStatement(
        "SELECT name FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::string stored;
    if (sqlite3_step(cs.stmt) == SQLITE_ROW)
        stored = reinterpret_cast<const char*>(sqlite3_column_text(cs.stmt, 0));
    sqlite3_reset(cs.stmt);
    if (stored.empty())
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(name) + "').");
    return QueryDef(d_, stored);
}

QueryDef QueryDefs::Create(std::string_view name, std::string_view jetSql) {
    createView(d_, name, jetSql);
    d_->schemaChanged();
    return QueryDef(d_, std::string(name));
}

std::string Placeholders(std::size_t n) {
    std::string marks;
    for (std::size_t i = 0; i < n; ++i) marks += i ? ", ?" : "?";
    return marks;
}

void insertRow(Database& db, std::string_view table, const ColumnValues& values) {
    std::string sql = "INSERT INTO " + quoteIdentifier(table) + " (";
    std::string marks;
    std::vector<vb::Variant> params;
    for (const auto& [column, value] : values) {
        if (!params.empty()) sql += ", ", marks += ", ";
        sql += quoteIdentifier(column);
        marks += "?";
        params.push_back(value);
    }
    sql += ") VALUES (" + marks + ")";
    db.ExecuteWith(sql, params);
}

}  // namespace tds::db
