// Rows a database sets aside without an error.
//
// A trigger that ends with RAISE(IGNORE), or a table whose conflict clause
// is IGNORE, lets a write pass as a success while it writes fewer rows than
// it was given: the engine counts only the rows it changed. A write to a
// table that can do so is therefore run inside a savepoint, after a count of
// the rows it means to change (those of its VALUES or SELECT, or those its
// WHERE selects); when it changed fewer, the savepoint is rolled back and the
// write rises. A table that cannot set a row aside costs nothing more: which
// tables can is looked up once for each schema.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>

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

// The source text of tokens [from, end), each parameter numbered as the
// whole statement numbers it (`numbers`, one per token).
std::string textOf(std::string_view sql, const jet::Tokens& t, size_t from,
                   const std::vector<int>& numbers) {
    if (from >= t.size()) return "";
    std::string out;
    size_t at = t[from].begin;
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i].kind != jet::Tok::Param) continue;
        out += sql.substr(at, t[i].begin - at);
        out += "?" + std::to_string(numbers[i]);
        at = t[i].end;
        // ?NNN: the number stands written after the mark
        if (i + 1 < t.size() && t[i + 1].kind == jet::Tok::Number && t[i + 1].begin == t[i].end)
            at = t[i + 1].end;
    }
    out += sql.substr(at);
    return out;
}

}  // namespace

std::string rowsMeantSql(std::string_view sql) {
    const jet::Tokens t = jet::tokenize(sql);
    if (t.empty() || t[0].kind != jet::Tok::Ident) return "";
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
    for (const jet::Token& token : t)
        if (jet::isWord(token, "RETURNING") || jet::isWord(token, "CONFLICT")) return "";
    const std::string verb = t[0].upper;
    size_t i = 1;
    if ((verb == "INSERT" || verb == "UPDATE") && i < t.size() && jet::isWord(t[i], "OR")) {
        if (i + 1 < t.size() && jet::isWord(t[i + 1], "IGNORE")) return "";
        i += 2;
    }
    if (verb == "DELETE") {
        // DELETE FROM t WHERE w -> the rows of t WHERE w
        if (i >= t.size() || !jet::isWord(t[i], "FROM")) return "";
        return "SELECT count(*) FROM " + textOf(sql, t, i + 1, numbers);
    }
    if (verb == "UPDATE") {
        // UPDATE t SET ... WHERE w -> the rows of t WHERE w
        const size_t set = topLevelWord(t, i, "SET");
        if (set >= t.size() || topLevelWord(t, set, "FROM") < t.size()) return "";
        const size_t where = topLevelWord(t, set, "WHERE");
        return "SELECT count(*) FROM " +
               std::string(sql.substr(t[i].begin, t[set].begin - t[i].begin)) +
               (where < t.size() ? " " + textOf(sql, t, where, numbers) : "");
    }
    if (verb == "INSERT" || verb == "REPLACE") {
        // INSERT INTO t (a, b) VALUES ... | SELECT ... -> the rows given
        if (i >= t.size() || !jet::isWord(t[i], "INTO")) return "";
        ++i;
        while (i < t.size() && t[i].kind != jet::Tok::LParen && !jet::isWord(t[i], "VALUES") &&
               !jet::isWord(t[i], "SELECT") && !jet::isWord(t[i], "DEFAULT") &&
               !jet::isWord(t[i], "WITH"))
            ++i;  // the table's name, as written
        if (i < t.size() && t[i].kind == jet::Tok::LParen) {
            const std::vector<long> partner = jet::matchingParentheses(t, i, t.size());
            if (partner[i] < 0) return "";
            i = static_cast<size_t>(partner[i]) + 1;
        }
        if (i >= t.size()) return "";
        if (jet::isWord(t[i], "DEFAULT")) return "SELECT 1";
        return "SELECT count(*) FROM (" + textOf(sql, t, i, numbers) + ")";
    }
    return "";
}

StatementError rowSetAside(const std::string& file, const std::string& table, bool found) {
    const std::string where = "the table " + table + " of the database '" + file + "'";
    const vb::VbError error(
        kDbValidationRule,
        found ? "The row written to " + where +
                    " was set aside without an error (a trigger or rule of the database ignored "
                    "it); nothing of the write was kept."
              : "The write to " + where +
                    " found no row where it meant to change one: the row was set aside without "
                    "an error.");
    return StatementError(error, file, table, true, "set aside without an error");
}

namespace {

// A statement of the check's own, outside the statement cache.
sqlite3_stmt* prepareOwn(DatabaseImpl& d, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(d.db, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        d.fail(rc, sql);
    }
    return st;
}

}  // namespace

SchemaStamp DatabaseImpl::schemaStamp() {
    SchemaStamp stamp{.generation = generation, .attachCount = attachCount};
    if (snapshot && snapshotSchema) {
        stamp.version = *snapshotSchema;
        return stamp;
    }
    if (!schemaVersion) schemaVersion = prepareOwn(*this, "PRAGMA schema_version");
    const int rc = sqlite3_step(schemaVersion);
    if (rc == SQLITE_ROW) stamp.version = sqlite3_column_int(schemaVersion, 0);
    sqlite3_reset(schemaVersion);
    if (rc != SQLITE_ROW) fail(rc, "PRAGMA schema_version");
    if (snapshot) snapshotSchema = stamp.version;
    return stamp;
}

bool DatabaseImpl::maySetAside(const std::string& table) {
    const SchemaStamp stamp = schemaStamp();
    if (setAsideStamp != stamp) {
        setAsideTables.clear();
        setAsideStamp = stamp;
    }
    const std::string key = jet::upperOf(table);
    if (auto found = setAsideTables.find(key); found != setAsideTables.end()) return found->second;
    // The connection's own temporary schema is left out: the component makes
    // no temporary triggers, and looking would make the schema.
    std::vector<std::string> schemas = {"main"};
    for (const auto& [file, where] : attached) schemas.push_back(where.alias);
    bool may = false;
    for (const std::string& schema : schemas) {
        sqlite3_stmt* st = prepareOwn(
            *this, "SELECT 1 FROM \"" + schema +
                       "\".sqlite_master WHERE type IN ('table', 'trigger') AND tbl_name = ?1 "
                       "COLLATE NOCASE AND instr(upper(sql), 'IGNORE') > 0");
        sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        may = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (may) break;
    }
    setAsideTables.emplace(key, may);
    return may;
}

long DatabaseImpl::run(CachedStatement& cs, std::string_view sqlForErrors) {
    checkTransaction();
    if (cs.isDdl || cs.isQuery) return step(cs, sqlForErrors);
    const SchemaStamp stamp = schemaStamp();
    if (cs.rowsStamp != stamp) {
        const char* text = sqlite3_sql(cs.stmt);
        cs.rowsTable = writtenTable(text);
        const std::string meant = cs.rowsTable.empty() ? "" : rowsMeantSql(text);
        cs.rowsChecked = !meant.empty() && maySetAside(cs.rowsTable);
        if (cs.rowsCounter) sqlite3_finalize(cs.rowsCounter);
        cs.rowsCounter = nullptr;
        cs.rowsStamp.reset();
        if (cs.rowsChecked) {
            cs.rowsCounter = prepareOwn(*this, meant);
            const int counted = sqlite3_bind_parameter_count(cs.rowsCounter);
            if (counted > 0 && counted != cs.parameterCount)
                throw vb::VbError(kDbInvalidArgument,
                                  "The rows a write means to change cannot be counted: " + meant);
        }
        cs.rowsStamp = stamp;
    }
    if (!cs.rowsChecked) return step(cs, sqlForErrors);

    // The count and the write in a savepoint, so that a write that sets a
    // row aside keeps none of its rows.
    exec("SAVEPOINT tds_rows_meant");
    const auto undo = [this] {
        if (sqlite3_get_autocommit(db)) return;  // the engine has ended it already
        exec("ROLLBACK TO tds_rows_meant");
        exec("RELEASE tds_rows_meant");
    };
    long changed = 0, expected = 0;
    try {
        sqlite3_stmt* counter = cs.rowsCounter;
        // The write's values serve the count, then go back to the write.
        const bool bound = sqlite3_bind_parameter_count(counter) > 0;
        if (bound) sqlite3_transfer_bindings(cs.stmt, counter);
        const int rc = sqlite3_step(counter);
        if (rc == SQLITE_ROW) expected = static_cast<long>(sqlite3_column_int64(counter, 0));
        sqlite3_reset(counter);
        if (bound) sqlite3_transfer_bindings(counter, cs.stmt);
        if (rc != SQLITE_ROW) fail(rc, sqlite3_sql(counter));
        changed = step(cs, sqlForErrors);
    } catch (...) {
        undo();
        throw;
    }
    if (changed < expected) {
        undo();
        throw rowSetAside(path, cs.rowsTable);
    }
    exec("RELEASE tds_rows_meant");
    return changed;
}

}  // namespace tds::db
