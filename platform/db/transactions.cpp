// Transactions: nested levels as savepoints, the snapshot of a write or read
// transaction, and a transaction the disk ended (a write it refused rolls the
// whole of it back).
#include <sqlite3.h>

#include <string>

#include "platform/db/database_impl.h"

namespace tds::db {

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

}  // namespace tds::db
