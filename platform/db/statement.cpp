// An action statement run many times in a row, its values bound in place.
#include <sqlite3.h>

#include <string>

#include "platform/db/database_impl.h"

namespace tds::db {

// Keeps one SQL text with a pointer to its prepared form, so that repeated runs skip the lookup by
// text. Run goes back to the database's shared cache when that pointer may be out of date, binds
// the values by position and leaves execution to writes.run. The count of changed rows is both
// returned and stored in recordsAffected.
Statement::Statement(Database& database, std::string jetSql)
    : db_(database.impl_), sql_(std::move(jetSql)) {}

long Statement::Run(std::initializer_list<Param> params) {
    return Run(std::span<const Param>(params.begin(), params.size()));
}

long Statement::Run(std::span<const Param> params) {
    // The cache owns the statement: a changed generation or eviction count means this pointer may
    // be outdated or dangling.
    if (!statement_ || generation_ != db_->connection.generation() ||
        evictions_ != db_->statements.evictions()) {
        CachedStatement& cs = db_->statements.statement(sql_);
        if (cs.isQuery)
            throw vb::VbError(kDbInvalidArgument, "Cannot execute a select query: " + sql_);
        statement_ = &cs;
        generation_ = db_->connection.generation();
        // Read after the lookup, which can itself evict entries and raise the count.
        evictions_ = db_->statements.evictions();
    }
    CachedStatement& cs = *static_cast<CachedStatement*>(statement_);
    if (static_cast<int>(params.size()) != cs.parameterCount)
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(cs.parameterCount) + ", given " +
                                                   std::to_string(params.size()) + ".");
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        // SQLite numbers parameters from 1, so params[0] binds at 1.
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
                // SQLite keeps the pointer and makes no copy, so the text must stay in place until
                // the run below ends.
                sqlite3_bind_text(cs.stmt, index, p.text_.data(), static_cast<int>(p.text_.size()),
                                  SQLITE_STATIC);
                break;
        }
    }
    const long changed = db_->writes.run(cs, sql_);
    db_->recordsAffected = changed;
    return changed;
}

}  // namespace tds::db
