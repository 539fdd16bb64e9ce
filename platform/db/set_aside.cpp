// Rows a database sets aside without an error.
//
// A trigger that ends with RAISE(IGNORE), or a table whose conflict clause
// is IGNORE, lets a write pass as a success while it writes fewer rows than
// it was given: the engine counts only the rows it changed. A write to a
// table that can do so is therefore run inside a savepoint, after a count of
// the rows it means to change (those of its VALUES or SELECT, or those its
// WHERE selects, by rowid); when it changed fewer and a row it meant is
// still there unchanged, the savepoint is rolled back and the write rises. A
// row another row's trigger removed or changed first was not set aside. A table that cannot set a
// row aside costs nothing more: which tables can is looked up once for each schema.
#include <strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/db/database_impl.h"
#include "platform/db/jet_tokens.h"

namespace tds::db {
namespace {

// The first token at depth 0 from `from` that is the word `word`, or
// tokens.size().
size_t topLevelWord(const jet::Tokens& t, size_t from, std::string_view word) {
    int depth = 0;
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i].kind == jet::Tok::LParen) ++depth;
        if (t[i].kind == jet::Tok::RParen) --depth;
        if (depth == 0 && jet::isWord(t[i], word)) return i;
    }
    return t.size();
}

// The source text of tokens [from, to), each parameter numbered as the
// whole statement numbers it (`numbers`, one per token).
std::string textOf(std::string_view sql, const jet::Tokens& t, size_t from, size_t to,
                   const std::vector<int>& numbers) {
    if (from >= t.size() || from >= to) return "";
    std::string out;
    size_t at = t[from].begin;
    const size_t end = to < t.size() ? t[to].begin : sql.size();
    for (size_t i = from; i < to && i < t.size(); ++i) {
        if (t[i].kind != jet::Tok::Param) continue;
        out += sql.substr(at, t[i].begin - at);
        out += "?" + std::to_string(numbers[i]);
        at = t[i].end;
        // ?NNN: the number stands written after the mark
        if (i + 1 < t.size() && t[i + 1].kind == jet::Tok::Number && t[i + 1].begin == t[i].end)
            at = t[i + 1].end;
    }
    out += sql.substr(at, end - at);
    return out;
}

}  // namespace

RowsMeant rowsMeant(std::string_view sql, int parameterCount) {
    RowsMeant meant;
    jet::Tokens t;
    try {
        t = jet::tokenize(sql);
    } catch (const vb::VbError&) {
        return meant;
    }
    meant.target = writeTarget(t);
    const WriteTarget& w = meant.target;
    if (w.verb.empty() || w.conflict == "IGNORE") return meant;
    for (const jet::Token& token : t)
        if (jet::isWord(token, "RETURNING") || jet::isWord(token, "CONFLICT")) return meant;
    // The number SQLite gives each parameter: ?NNN its own, ? the next after
    // the largest so far.
    std::vector<int> numbers(t.size(), 0);
    int largest = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != jet::Tok::Param) continue;
        if (i + 1 < t.size() && t[i + 1].kind == jet::Tok::Number && t[i + 1].begin == t[i].end)
            numbers[i] = std::stoi(t[i + 1].text);
        else
            numbers[i] = largest + 1;
        largest = std::max(largest, numbers[i]);
    }
    // The leading WITH clause serves the count as it serves the write, and
    // the write's last parameter is named, so that both take one binding.
    const std::string with = textOf(sql, t, 0, w.withEnd, numbers);
    const std::string last = parameterCount > 0 ? ", ?" + std::to_string(parameterCount) : "";
    const auto query = [&](const std::string& what, const std::string& from) {
        return with + (with.empty() ? "" : " ") + "SELECT " + what + last + " FROM " + from;
    };
    const size_t i = w.afterTable;
    if (w.verb == "DELETE") {
        // DELETE FROM t WHERE w -> the rows of t WHERE w
        const std::string from = textOf(sql, t, w.tableAt, t.size(), numbers);
        meant.count = query("count(*)", from);
        meant.rowids = query("_ROWID_", from);
        return meant;
    }
    if (w.verb == "UPDATE") {
        // UPDATE t SET ... WHERE w -> the rows of t WHERE w
        const size_t set = topLevelWord(t, i, "SET");
        if (set >= t.size() || topLevelWord(t, set, "FROM") < t.size()) return meant;
        const size_t where = topLevelWord(t, set, "WHERE");
        const std::string from =
            std::string(sql.substr(t[w.tableAt].begin, t[set].begin - t[w.tableAt].begin)) +
            (where < t.size() ? " " + textOf(sql, t, where, t.size(), numbers) : "");
        meant.count = query("count(*)", from);
        meant.rowids = query("_ROWID_", from);
        return meant;
    }
    // INSERT INTO t [AS a] (a, b) VALUES ... | SELECT ... -> the rows given
    size_t at = i;
    if (at + 1 < t.size() && jet::isWord(t[at], "AS")) at += 2;
    if (at < t.size() && t[at].kind == jet::Tok::LParen) {
        const std::vector<long> partner = jet::matchingParentheses(t, at, t.size());
        if (partner[at] < 0) return meant;
        at = static_cast<size_t>(partner[at]) + 1;
    }
    if (at >= t.size()) return meant;
    if (jet::isWord(t[at], "DEFAULT")) {
        meant.count = "SELECT 1" + last;
        return meant;
    }
    meant.count = query("count(*)", "(" + textOf(sql, t, at, t.size(), numbers) + ")");
    return meant;
}

StatementError rowSetAside(const std::string& file, const std::string& table,
                           const std::string& verb) {
    const std::string where = "the table " + table + " of the database '" + file + "'";
    const std::string what = verb == "DELETE"   ? "A row the write meant to delete from "
                             : verb == "UPDATE" ? "A row the write meant to change in "
                                                : "The row written to ";
    const vb::VbError error(kDbValidationRule,
                            what + where +
                                " was set aside without an error (a trigger or rule of the "
                                "database ignored it); nothing of the write was kept.");
    return StatementError(error, file, table, true, "set aside without an error");
}

StatementError rowNotThere(const std::string& file, const std::string& table) {
    const vb::VbError error(kDbNoCurrentRecord, "The write to the table " + table +
                                                    " of the database '" + file +
                                                    "' found no row where it meant to change "
                                                    "one: the row was not there.");
    return StatementError(error, file, table, true, "the row was not there");
}

namespace {

// A statement of the check's own, outside the statement cache.
sqlite3_stmt* prepareOwn(const Connection& c, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(c.handle(), sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        c.fail(rc, sql);
    }
    return st;
}

}  // namespace

Writes::~Writes() {
    if (schemaVersion_) sqlite3_finalize(schemaVersion_);
}

SchemaStamp Writes::schemaStamp() {
    SchemaStamp stamp{.generation = connection_.generation(),
                      .attachCount = connection_.attachCount()};
    if (const std::optional<int> held = transactions_.heldSchema()) {
        stamp.version = *held;
        return stamp;
    }
    if (!schemaVersion_) schemaVersion_ = prepareOwn(connection_, "PRAGMA schema_version");
    const int rc = sqlite3_step(schemaVersion_);
    if (rc == SQLITE_ROW) stamp.version = sqlite3_column_int(schemaVersion_, 0);
    sqlite3_reset(schemaVersion_);
    if (rc != SQLITE_ROW) connection_.fail(rc, "PRAGMA schema_version");
    transactions_.holdSchema(stamp.version);
    return stamp;
}

bool Writes::maySetAside(const std::string& table) {
    const SchemaStamp stamp = schemaStamp();
    if (setAsideStamp_ != stamp) {
        setAsideTables_.clear();
        setAsideStamp_ = stamp;
    }
    const std::string key = jet::upperOf(table);
    if (auto found = setAsideTables_.find(key); found != setAsideTables_.end())
        return found->second;
    // The connection's own temporary schema is left out: the component makes
    // no temporary triggers, and looking would make the schema.
    std::vector<std::string> schemas = {"main"};
    for (std::string& schema : connection_.attachedSchemas()) schemas.push_back(std::move(schema));
    bool may = false;
    for (const std::string& schema : schemas) {
        sqlite3_stmt* st =
            prepareOwn(connection_,
                       "SELECT 1 FROM \"" + schema +
                           "\".sqlite_master WHERE type IN ('table', 'trigger') AND tbl_name = ?1 "
                           "COLLATE NOCASE AND instr(upper(sql), 'IGNORE') > 0");
        sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        may = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (may) break;
    }
    setAsideTables_.emplace(key, may);
    return may;
}

namespace {

// The rows of the written table an UPDATE changed or a trigger of it
// removed, as the engine reports each (the update hook).
struct TouchedRows {
    const WriteTarget* target;
    std::unordered_set<sqlite3_int64> rows;
};

void noteTouched(void* arg, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
    auto* touched = static_cast<TouchedRows*>(arg);
    if (op == SQLITE_INSERT || !table || !schema) return;
    if (strcasecmp(table, touched->target->table.c_str()) != 0) return;
    if (!touched->target->schema.empty() &&
        strcasecmp(schema, touched->target->schema.c_str()) != 0)
        return;
    touched->rows.insert(rowid);
}

// Watches the rows an UPDATE touches while it lives.
class TouchWatch {
  public:
    TouchWatch(sqlite3* db, TouchedRows* touched) : db_(touched ? db : nullptr) {
        if (db_) sqlite3_update_hook(db_, noteTouched, touched);
    }
    ~TouchWatch() {
        if (db_) sqlite3_update_hook(db_, nullptr, nullptr);
    }
    TouchWatch(const TouchWatch&) = delete;
    TouchWatch& operator=(const TouchWatch&) = delete;

  private:
    sqlite3* db_;
};

// The first of `rowids` still in the written table, leaving out those in
// `touched`; nullopt when none is.
std::optional<sqlite3_int64> stillThere(const Connection& c, const WriteTarget& target,
                                        const std::vector<sqlite3_int64>& rowids,
                                        const std::unordered_set<sqlite3_int64>& touched) {
    const std::string table = (target.schema.empty() ? "" : quoteIdentifier(target.schema) + ".") +
                              quoteIdentifier(target.table);
    sqlite3_stmt* st = prepareOwn(c, "SELECT 1 FROM " + table + " WHERE _ROWID_ = ?1");
    std::optional<sqlite3_int64> found;
    for (const sqlite3_int64 rowid : rowids) {
        if (touched.count(rowid)) continue;
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_ROW) {
            found = rowid;
            break;
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            c.fail(rc, "SELECT 1 FROM " + table);
        }
    }
    sqlite3_finalize(st);
    return found;
}

}  // namespace

long Writes::run(CachedStatement& cs, std::string_view sqlForErrors) {
    transactions_.check();
    sqlite3* db = connection_.handle();
    if (cs.isDdl || cs.isQuery) return step(cs, sqlForErrors);
    const SchemaStamp stamp = schemaStamp();
    if (cs.rowsStamp != stamp) {
        const RowsMeant meant = rowsMeant(sqlite3_sql(cs.stmt), cs.parameterCount);
        cs.rowsTarget = meant.target;
        cs.rowsChecked = !meant.count.empty() && maySetAside(meant.target.table);
        if (cs.rowsCounter) sqlite3_finalize(cs.rowsCounter);
        cs.rowsCounter = nullptr;
        cs.rowsByRowid = false;
        cs.rowsStamp.reset();
        if (cs.rowsChecked) {
            // Rows by rowid where the table has them (a view or a table
            // without rowid is counted).
            if (!meant.rowids.empty() &&
                sqlite3_prepare_v3(db, meant.rowids.c_str(), static_cast<int>(meant.rowids.size()),
                                   SQLITE_PREPARE_PERSISTENT, &cs.rowsCounter,
                                   nullptr) == SQLITE_OK)
                cs.rowsByRowid = true;
            else if (cs.rowsCounter) {
                sqlite3_finalize(cs.rowsCounter);
                cs.rowsCounter = nullptr;
            }
            if (!cs.rowsCounter) cs.rowsCounter = prepareOwn(connection_, meant.count);
            const int counted = sqlite3_bind_parameter_count(cs.rowsCounter);
            if (counted != cs.parameterCount)
                throw vb::VbError(kDbInvalidArgument,
                                  "The rows a write means to change cannot be "
                                  "counted: " +
                                      std::string(sqlite3_sql(cs.rowsCounter)));
        }
        cs.rowsStamp = stamp;
    }
    if (!cs.rowsChecked) return step(cs, sqlForErrors);

    // The count and the write in a savepoint, so that a write that sets a
    // row aside keeps none of its rows.
    connection_.exec("SAVEPOINT tds_rows_meant");
    const auto undo = [this, db] {
        if (sqlite3_get_autocommit(db)) return;  // the engine has ended it already
        connection_.exec("ROLLBACK TO tds_rows_meant");
        connection_.exec("RELEASE tds_rows_meant");
    };
    const WriteTarget& target = cs.rowsTarget;
    long changed = 0, expected = 0;
    std::vector<sqlite3_int64> meantRows;
    TouchedRows touched{&target, {}};
    bool setAside = false;
    try {
        sqlite3_stmt* counter = cs.rowsCounter;
        // The write's values serve the count, then go back to the write.
        const bool bound = cs.parameterCount > 0;
        if (bound) sqlite3_transfer_bindings(cs.stmt, counter);
        int rc;
        while ((rc = sqlite3_step(counter)) == SQLITE_ROW) {
            if (cs.rowsByRowid)
                meantRows.push_back(sqlite3_column_int64(counter, 0));
            else
                expected = static_cast<long>(sqlite3_column_int64(counter, 0));
        }
        sqlite3_reset(counter);
        if (bound) sqlite3_transfer_bindings(counter, cs.stmt);
        if (rc != SQLITE_DONE) connection_.fail(rc, sqlite3_sql(counter));
        if (cs.rowsByRowid) expected = static_cast<long>(meantRows.size());
        {
            const TouchWatch watch(db,
                                   cs.rowsByRowid && target.verb == "UPDATE" ? &touched : nullptr);
            changed = step(cs, sqlForErrors);
        }
        // Fewer rows changed than meant: a row was set aside, or another
        // row's trigger removed (or changed) a row meant before the write
        // came to it. Set aside only when a row meant is still there that
        // the write did not change.
        if (changed < expected)
            setAside = !cs.rowsByRowid ||
                       stillThere(connection_, target, meantRows, touched.rows).has_value();
    } catch (...) {
        undo();
        throw;
    }
    if (setAside) {
        undo();
        throw rowSetAside(writtenFile(db, target), target.table, target.verb);
    }
    connection_.exec("RELEASE tds_rows_meant");
    return changed;
}

}  // namespace tds::db
