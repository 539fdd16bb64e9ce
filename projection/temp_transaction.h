#pragma once
// A rebuild of a Temp DB work table runs in one transaction for speed, and
// keeps what it wrote when it ends early: the transaction is committed when
// the rebuild leaves its scope, by its end or by an error. Inside a
// transaction of its caller (a projection run) the rebuild is simply part of
// it: the caller decides what is kept, and no savepoint holds a copy of every
// page the rebuild changes.
#include <utility>

#include "platform/db/database.h"

namespace tds {

class CommitOnExit {
  public:
    explicit CommitOnExit(db::Database& database)
        : db_(database), own_(database.TransactionLevel() == 0) {
        if (own_) db_.BeginTrans();
    }
    ~CommitOnExit() {
        if (!own_) return;
        try {
            db_.CommitTrans();
        } catch (...) {
            // Nothing more can be kept; the error that ended the rebuild rises.
        }
    }
    CommitOnExit(const CommitOnExit&) = delete;
    CommitOnExit& operator=(const CommitOnExit&) = delete;

  private:
    db::Database& db_;
    const bool own_;
};

// Runs `work` as one transaction that a failure rolls back, or, inside a
// transaction of its caller (a projection run, which rolls back as a whole
// when it fails), as part of that one: a savepoint around a step that
// rewrites a whole table would hold a copy of every page it changes.
template <class F>
void inRunTransaction(db::Database& database, F&& work) {
    if (database.TransactionLevel() > 0)
        work();
    else
        db::inTransaction(database, std::forward<F>(work));
}

}  // namespace tds
