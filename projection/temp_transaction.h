#pragma once
// A rebuild of a Temp DB work table runs in one transaction for speed, and
// keeps what it wrote when it ends early: the transaction is committed when
// the rebuild leaves its scope, by its end or by an error.
#include "platform/db/database.h"

namespace tds {

class CommitOnExit {
  public:
    explicit CommitOnExit(db::Database& database) : db_(database) { db_.BeginTrans(); }
    ~CommitOnExit() {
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
};

}  // namespace tds
