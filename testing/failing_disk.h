#pragma once
// A disk that fails one write, for tests of what a failure leaves behind.
// While a FailingDisk lives it is SQLite's default file layer: it passes
// everything through to the system's, counts the writes to database files
// and their logs and journals, and can make one of them fail with an I/O
// error or a full disk, as a disk does that runs out of space or breaks. A
// full disk comes in the two forms the system's file layer gives it: the
// engine's own "full" code, and an I/O error whose system error is "no
// space left" (a log's shared memory or a sync that found no space). It can
// also end the process at the chosen write, as a kill would there. Only
// databases opened while it lives use it; close them before it goes.
#include <sqlite3.h>

#include <string>

namespace tds::testing {

class FailingDisk {
  public:
    // Kill: the process is killed (SIGKILL) in place of the write.
    enum class Failure { IoError, DiskFull, NoSpace, Kill };

    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // The `n`th write from now (1 the next) fails; every other goes through.
    void failWrite(long n, Failure failure);
    // The first write from now to a file opened from now whose path ends
    // with `ending` ("company.db-wal": the company database's first commit)
    // fails.
    void failWriteTo(std::string ending, Failure failure);
    // The writes counted so far.
    long writes() const { return writes_; }
    // Whether the chosen write has come and failed.
    bool failed() const { return failed_; }

  private:
    friend struct FailingDiskCalls;
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    long writes_ = 0;
    long failAt_ = 0;
    std::string failTo_;  // the ending of the file whose next write fails
    Failure failure_ = Failure::IoError;
    bool failed_ = false;
};

}  // namespace tds::testing
