// Prepared statements: each Jet text translated and prepared once and kept
// by its text, the least recently used let go past the cache's capacity.
#include <strings.h>

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/db/database_impl.h"

namespace tds::db {

// Finds or builds prepared statements and owns them until they are evicted. The cache pairs a
// list, most recently used first, with a map from key to list position, and the two must change
// together. Statements sits on top: statement() translates Jet text and checks that a cached entry
// is still current, while raw() takes SQLite text as it is. Callers get references into the cache,
// so removals raise an eviction count that a holder compares before using its pointer again.
CachedStatement::~CachedStatement() {
    if (stmt) sqlite3_finalize(stmt);
    if (rowsCounter) sqlite3_finalize(rowsCounter);
}

// ---------------------------------------------------------------- statement cache

CachedStatement* StatementCache::find(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    // Splicing relinks the node without moving it, so the iterators stored in the map stay valid.
    if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
    return it->second->statement.get();
}

CachedStatement& StatementCache::add(std::string key, std::unique_ptr<CachedStatement> cs) {
    // An entry already under this key goes first, so that list and map keep one entry per key.
    erase(key);
    while (map_.size() >= kCapacity && !order_.empty()) {
        // The map entry goes before the list entry, because the key is read from the node that
        // pop_back destroys.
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
    // Copied out first, since erasing the map entry invalidates `it`.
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
        // A statement stepped but neither finished nor reset is still being read by someone, so it
        // stays.
        if (it->statement->stmt && sqlite3_stmt_busy(it->statement->stmt)) {
            ++it;
            continue;
        }
        map_.erase(it->key);
        it = order_.erase(it);
    }
    // One step covers the whole sweep: holders test the count for a difference, not for how many
    // entries went.
    ++evictions_;
}

bool Statements::isTable(std::string_view name) {
    auto& cs =
        raw("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE "
            "AND name NOT LIKE 'sqlite[_]%' ESCAPE '['");
    // The cached statement outlives the caller's name, so SQLite is told to take its own copy.
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(cs.stmt) == SQLITE_ROW;
    // Without the reset the statement would stay open on its row, and the next bind on it would
    // fail.
    sqlite3_reset(cs.stmt);
    return found;
}

bool Statements::isView(std::string_view name) {
    auto& cs = raw("SELECT 1 FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE");
    sqlite3_bind_text(cs.stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(cs.stmt) == SQLITE_ROW;
    sqlite3_reset(cs.stmt);
    return found;
}

CachedStatement& Statements::raw(std::string_view sqliteSql) {
    // Raw statements share the cache under a key no Jet text can have.
    std::string key = "\x01";
    key += sqliteSql;
    if (CachedStatement* found = cache_.find(key)) return *found;
    auto cs = std::make_unique<CachedStatement>();
    const char* tail = nullptr;
    // Prepares from just past the marker byte. `tail` points into `key`, so `key` may be moved
    // only after the tail has been checked.
    int rc =
        sqlite3_prepare_v3(connection_.handle(), key.c_str() + 1, static_cast<int>(key.size() - 1),
                           SQLITE_PREPARE_PERSISTENT, &cs->stmt, &tail);
    if (rc != SQLITE_OK) connection_.fail(rc, sqliteSql);
    if (!onlyEndAfter(tail)) throw textAfterEnd(sqliteSql);
    cs->generation = connection_.generation();
    cs->parameterCount = sqlite3_bind_parameter_count(cs->stmt);
    cs->isQuery = sqlite3_column_count(cs->stmt) > 0;
    return cache_.add(std::move(key), std::move(cs));
}

CachedStatement& Statements::statement(std::string_view jetSql) {
    if (CachedStatement* found = cache_.find(jetSql)) {
        // A hit counts only if the schema generation is unchanged and the files it reads through,
        // if any, are still current.
        if (found->generation == connection_.generation() &&
            (found->files.empty() || connection_.filesCurrent(found->files)))
            return *found;
        cache_.erase(jetSql);  // the schema or a file read through changed: prepare again
    }
    std::vector<std::string> files;  // file, schema name, file, ...
    // Translation attaches each outside file it meets and puts the returned alias in the SQL, so
    // the attaching is done before the prepare below.
    JetTranslation tr = translateJet(jetSql, [this, &files](const std::string& file) {
        std::string alias = connection_.attach(file);
        files.push_back(file);
        files.push_back(alias);
        return alias;
    });
    auto cs = std::make_unique<CachedStatement>();
    // The rowid variant is for a real table; a view has no rowid of its own.
    bool withRowid = !tr.singleTable.empty() && isTable(tr.singleTable);
    const std::string& sql = withRowid ? tr.sqlWithRowid : tr.sql;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(connection_.handle(), sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &cs->stmt, &tail);
    if (rc != SQLITE_OK) connection_.fail(rc, jetSql);
    if (!onlyEndAfter(tail)) throw textAfterEnd(jetSql);
    cs->isQuery = sqlite3_column_count(cs->stmt) > 0;
    cs->generation = connection_.generation();
    cs->parameterCount = sqlite3_bind_parameter_count(cs->stmt);
    cs->files = std::move(files);
    {
        const char* text = tr.sql.c_str();
        cs->isDdl = strncasecmp(text, "CREATE", 6) == 0 || strncasecmp(text, "DROP", 4) == 0 ||
                    strncasecmp(text, "ALTER", 5) == 0;
    }
    if (cs->isQuery) {
        cs->resultKinds = std::move(tr.resultKinds);
        // Takes the kinds from cs, because those in tr have just been moved away.
        cs->shape = shapeOf(cs->stmt, withRowid, withRowid ? tr.singleTable : "", cs->resultKinds);
        // The final 0 reads the counter without clearing it, so a later, higher reading means
        // SQLite has prepared the statement again.
        cs->reprepared = sqlite3_stmt_status(cs->stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    }
    return cache_.add(std::string(jetSql), std::move(cs));
}

void Statements::bindAll(CachedStatement& cs, std::span<const vb::Variant> params) {
    // The count must match exactly. SQLite keeps bindings across a reset, so a slot left unbound
    // would carry its value from the previous run.
    if (static_cast<int>(params.size()) != cs.parameterCount) {
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(cs.parameterCount) + ", given " +
                                                   std::to_string(params.size()) + ".");
    }
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(cs.stmt, static_cast<int>(i + 1), params[i]);
}

// Ends open reads without evicting anything, so pointers into the cache stay good; rollback relies
// on this before it runs ROLLBACK.
void Statements::resetAll() {
    cache_.forEach([](CachedStatement& cs) { sqlite3_reset(cs.stmt); });
}

}  // namespace tds::db
