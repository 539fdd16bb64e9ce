/*
 * Puts a layer in front of SQLite's system file layer. The constructor copies the system's
 * sqlite3_vfs, swaps in its own open and registers the copy as the default; open then gives each
 * file a method table whose functions hand the call to the real file stored behind the wrapper.
 * Only write does more: it counts, and compares with what failWrite or failWriteTo has set in the
 * shared FailingDisk.
 */
#include "testing/failing_disk.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>

namespace tds::testing {

// A file of the failing disk: the system's file right behind it.
struct FailingFile {
    // Must stay the first member: SQLite holds a sqlite3_file pointer, and of() casts that same
    // address to FailingFile.
    sqlite3_file base;
    FailingDisk* disk;
    bool counted;  // a database file, log or journal
    bool chosen;   // the file whose next write fails
    // The real file's object starts right after this struct, in the room the constructor adds to
    // szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

struct FailingDiskCalls {
    static FailingFile* of(sqlite3_file* f) { return reinterpret_cast<FailingFile*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real(); }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return real(f)->pMethods->xRead(real(f), data, amount, offset);
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        FailingFile* file = of(f);
        if (file->counted) {
            FailingDisk& disk = *file->disk;
            ++disk.writes_;
            // The counter has already moved on, so with 7 writes counted failWrite(2) sets failAt_
            // to 9 and the second write from there matches. Later numbers differ, which makes the
            // failure happen once; for a chosen ending, failed_ does that.
            if (disk.writes_ == disk.failAt_ ||
                (file->chosen && !disk.failTo_.empty() && !disk.failed_)) {
                disk.failed_ = true;
                switch (disk.failure_) {
                    case FailingDisk::Failure::Kill:
                        // SIGKILL cannot be caught, so neither SQLite nor the test gets to clean
                        // up.
                        std::raise(SIGKILL);
                        return SQLITE_IOERR_WRITE;
                    case FailingDisk::Failure::DiskFull:
                        return SQLITE_FULL;
                    case FailingDisk::Failure::NoSpace:
                        // The result code is the same as for a plain I/O error; errno alone tells
                        // the two apart.
                        errno = ENOSPC;
                        return SQLITE_IOERR_WRITE;
                    default:
                        errno = EIO;
                        return SQLITE_IOERR_WRITE;
                }
            }
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xUnlock(real(f), level);
    }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    }

    // Version 2 of the file methods: the shared memory of a write-ahead log,
    // no memory mapping.
    static const sqlite3_io_methods* methods() {
        // Static because SQLite keeps the pointer while a file is open. The two null entries are
        // the memory mapping calls of version 3, which SQLite does not make on a version 2 table.
        static const sqlite3_io_methods m = {/*iVersion=*/2,
                                             close,
                                             read,
                                             write,
                                             truncate,
                                             sync,
                                             fileSize,
                                             lock,
                                             unlock,
                                             checkReservedLock,
                                             fileControl,
                                             sectorSize,
                                             deviceCharacteristics,
                                             shmMap,
                                             shmLock,
                                             shmBarrier,
                                             shmUnmap,
                                             nullptr,
                                             nullptr};
        return &m;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* disk = static_cast<FailingDisk*>(vfs->pAppData);
        FailingFile* file = of(f);
        // SQLite closes a file after a failed open only if pMethods is set, so it stays null until
        // the real open has left something to close.
        file->base.pMethods = nullptr;
        file->disk = disk;
        // Temporary files and statement journals stay out of the count, so their writes do not
        // shift the number given to failWrite.
        file->counted =
            (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
        // SQLite passes a null name for temporary files; the empty path matches no ending.
        const std::string path = name ? name : "";
        // Decided once, at open, so failWriteTo must come before the database is opened.
        // "/tmp/company.db-wal" has 19 characters and "company.db-wal" 14, so the comparison
        // starts at 5; the length check keeps that subtraction from wrapping on shorter paths.
        file->chosen = !disk->failTo_.empty() && path.size() >= disk->failTo_.size() &&
                       path.compare(path.size() - disk->failTo_.size(), disk->failTo_.size(),
                                    disk->failTo_) == 0;
        // The system's open gets its own layer, not `vfs`, whose pAppData holds the FailingDisk.
        const int rc = disk->real_->xOpen(disk->real_, name, file->real(), flags, outFlags);
        // Goes by the real file's methods and not by rc: a failed open may still leave a file that
        // needs closing.
        if (file->real()->pMethods) file->base.pMethods = methods();
        return rc;
    }
};

FailingDisk::FailingDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("SQLite has no file layer");
    vfs_ = *real_;
    vfs_.iVersion = 1;  // open, delete, access, full path and the rest passed through
    // SQLite allocates this many bytes per open file: the wrapper and, behind it, the real file.
    vfs_.szOsFile = static_cast<int>(sizeof(FailingFile)) + real_->szOsFile;
    vfs_.zName = "tds-failing-disk";
    vfs_.pAppData = this;
    vfs_.xOpen = FailingDiskCalls::open;
    vfs_.pNext = nullptr;
    // SQLite keeps this pointer into the object, which therefore must not be copied or moved.
    sqlite3_vfs_register(&vfs_, /*makeDflt=*/1);
}

FailingDisk::~FailingDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering a layer that is already known only makes it the default again.
    sqlite3_vfs_register(real_, /*makeDflt=*/1);
}

void FailingDisk::failWrite(long n, Failure failure) {
    failAt_ = writes_ + n;
    // The two ways of choosing a write exclude each other: setting one clears the other.
    failTo_.clear();
    failure_ = failure;
    failed_ = false;
}

void FailingDisk::failWriteTo(std::string ending, Failure failure) {
    // 0 matches no write, since the counter is raised before it is compared.
    failAt_ = 0;
    failTo_ = std::move(ending);
    failure_ = failure;
    failed_ = false;
}

}  // namespace tds::testing
