// Transactions: nested levels as savepoints, the snapshot of a write or read
// transaction, and a transaction the disk ended (a write it refused rolls the
// whole of it back).
#include <sqlite3.h>

#include <string>

#include "platform/db/database_impl.h"

namespace tds::db {

namespace {

vb::VbError noTransaction() {
    return vb::VbError(kDbNoTransaction,
                       "You tried to commit or rollback a transaction without first beginning a "
                       "transaction.");
}

}  // namespace

bool Transactions::lost() const {
    return level_ > 0 && sqlite3_get_autocommit(connection_.handle()) != 0;
}

void Transactions::check() const {
    if (lost()) throw lostTransaction(connection_.path(), lostReason_);
}

void Transactions::lose(const vb::VbError& why) {
    lostReason_ = why.description();
    sqlite3* db = connection_.handle();
    if (sqlite3_get_autocommit(db)) return;  // the engine has rolled it back itself
    statements_.resetAll();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transactions::end() {
    snapshot_ = false;
    snapshotVersion_.reset();
    snapshotSchema_.reset();
}

std::optional<int> Transactions::heldSchema() const {
    return snapshot_ ? snapshotSchema_ : std::nullopt;
}

void Transactions::holdSchema(int version) {
    if (snapshot_) snapshotSchema_ = version;
}

unsigned Transactions::fileVersion() {
    const bool inSnapshot = snapshot_ && !sqlite3_get_autocommit(connection_.handle());
    if (inSnapshot && snapshotVersion_) return *snapshotVersion_;
    // data_version differs between two readings when another connection
    // committed in between.
    unsigned version = 0;
    sqlite3_stmt* st = statements_.raw("PRAGMA data_version").stmt;
    if (sqlite3_step(st) == SQLITE_ROW)
        version = static_cast<unsigned>(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (inSnapshot) snapshotVersion_ = version;
    return version;
}

void Transactions::begin() {
    if (level_ == 0) {
        connection_.exec("BEGIN");
    } else {
        check();
        connection_.exec("SAVEPOINT jet_trans" + std::to_string(level_));
    }
    ++level_;
}

void Transactions::beginWrite() {
    if (level_ > 0) return begin();
    connection_.exec("BEGIN IMMEDIATE");  // a database another writer holds is named as locked
    ++level_;
    snapshot_ = true;
}

void Transactions::beginRead() {
    if (level_ > 0) return begin();
    connection_.exec("BEGIN");
    ++level_;
    try {
        connection_.exec("SELECT count(*) FROM sqlite_master");  // the snapshot starts here
    } catch (...) {
        rollback();
        throw;
    }
    snapshot_ = true;
}

void Transactions::commit() {
    if (level_ == 0) throw noTransaction();
    if (lost()) {
        // Whatever this level wrote is gone with the rest: its owner is told.
        --level_;
        end();
        throw lostTransaction(connection_.path(), lostReason_);
    }
    if (level_ == 1) {
        connection_.exec("COMMIT");
        end();
    } else
        connection_.exec("RELEASE jet_trans" + std::to_string(level_ - 1));
    --level_;
    connection_.letGoOfReplaced();
}

void Transactions::rollback() {
    if (level_ == 0) throw noTransaction();
    if (lost()) {
        // The engine has already rolled everything back.
        --level_;
        end();
        connection_.schemaChanged();
        return;
    }
    if (level_ == 1) {
        // Statements still stepping would keep the rollback from finishing.
        statements_.resetAll();
        connection_.exec("ROLLBACK");
        end();
    } else {
        std::string sp = "jet_trans" + std::to_string(level_ - 1);
        connection_.exec("ROLLBACK TO " + sp);
        connection_.exec("RELEASE " + sp);
    }
    --level_;
    // A rolled-back CREATE or DROP changes the schema back.
    connection_.schemaChanged();
    connection_.letGoOfReplaced();
}

long Writes::step(CachedStatement& cs, std::string_view sqlForErrors) {
    sqlite3* db = connection_.handle();
    int rc;
    while ((rc = sqlite3_step(cs.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        StatementError e = engineError(db, rc, sqlForErrors);
        sqlite3_reset(cs.stmt);
        // A write the disk refused ends the transaction it was part of: the
        // rest of the transaction must not be committed without it.
        const int primary = sqlite3_extended_errcode(db) & 0xff;
        if (transactions_.level() > 0 && (primary == SQLITE_FULL || primary == SQLITE_IOERR))
            transactions_.lose(e);
        throw e;
    }
    sqlite3_reset(cs.stmt);
    return sqlite3_changes(db);
}

// ---------------------------------------------------------------- Database

Database::ChangeMark Database::Changes() const {
    ChangeMark mark;
    mark.ownChanges = sqlite3_total_changes64(impl_->connection.handle());
    mark.fileVersion = impl_->transactions.fileVersion();
    return mark;
}

void Database::BeginTrans() {
    impl_->transactions.begin();
}

void Database::BeginWriteTrans() {
    impl_->transactions.beginWrite();
}

void Database::BeginReadTrans() {
    impl_->transactions.beginRead();
}

void Database::CommitTrans() {
    impl_->transactions.commit();
}

void Database::Rollback() {
    impl_->transactions.rollback();
}

void Database::CheckTransaction() const {
    impl_->transactions.check();
}

int Database::TransactionLevel() const {
    return impl_->transactions.level();
}

}  // namespace tds::db
