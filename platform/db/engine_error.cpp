// The engine's failures as the errors DAO gives (kDb... numbers and texts),
// named with the file and the table they concern.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/db/database_impl.h"
#include "platform/db/jet_functions.h"
#include "platform/os/files.h"

namespace tds::db {

std::string engineText(sqlite3* db) {
    const char* m = db ? sqlite3_errmsg(db) : nullptr;
    return m ? m : "unknown failure";
}

vb::VbError noPermission(const std::string& path) {
    return vb::VbError(kDbNoPermission, "Cannot open the file '" + path +
                                            "': permission denied (you need permission to read "
                                            "and write the file and its folder).");
}

vb::VbError fileNotFound(const std::string& path) {
    return vb::VbError(kDbFileNotFound, "Could not find file '" + path + "'.");
}

bool deniedErrno(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

// The part of a text the engine left after the first statement holds
// nothing but blanks and at most one ";".
bool onlyEndAfter(const char* tail) {
    if (!tail) return true;
    bool semicolon = false;
    for (; *tail; ++tail) {
        if (*tail == ';' && !semicolon) {
            semicolon = true;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(*tail))) return false;
    }
    return true;
}

vb::VbError textAfterEnd(std::string_view sql) {
    return vb::VbError(kDbTextAfterEnd,
                       "Characters found after end of SQL statement: " + std::string(sql));
}

vb::VbError lostTransaction(const std::string& path, const std::string& reason) {
    return vb::VbError(kDbInvalidArgument, "The transaction on '" + path +
                                               "' was rolled back after a failure" +
                                               (reason.empty() ? "" : " (" + reason + ")") +
                                               "; nothing of it was saved.");
}

// A write that found no room: the engine's "full", an I/O error whose system
// error says so (extending a log's shared memory, a sync), or a file the
// engine could not make (a log, a new database) on a disk with no free inode,
// which it calls "unable to open". The engine keeps the system error of a
// failed statement, not of a failed commit: `systemError` is the one the
// failure left. The errno value of the want of room, else 0.
int noRoomError(sqlite3* db, const std::string& path, int rc, int systemError) {
    if ((rc & 0xff) == SQLITE_FULL) return ENOSPC;
    if ((rc & 0xff) != SQLITE_IOERR && (rc & 0xff) != SQLITE_CANTOPEN) return 0;
    const int kept = db ? sqlite3_system_errno(db) : 0;
    for (const int e : {kept, systemError})
        if (os::isNoRoom(e)) return e;
    // The engine retries a file it could not create as one to read, and keeps
    // that retry's "no such file".
    if ((rc & 0xff) == SQLITE_CANTOPEN && os::outOfInodes(path)) return ENOSPC;
    return 0;
}

vb::VbError diskFullError(const std::string& path, int error, const std::string& msg) {
    return vb::VbError(kDbDiskFull, "Not enough space on disk: " + os::noRoomText(path, error) +
                                        ", so '" + path + "' and its log cannot be written (" +
                                        msg + ").");
}

namespace {

std::string fileOf(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? file : "";
}

// A database another connection holds locked, named: the host has three,
// and the person is to know which one another program is writing.
vb::VbError lockedError(const std::string& path, int rc, const std::string& msg) {
    if (path.empty())
        return vb::VbError(kDbLocked, "Couldn't update; the database is locked (" + msg + ").");
    if ((rc & 0xff) == SQLITE_BUSY)
        return vb::VbError(
            kDbLocked, "Couldn't update '" + path + "'; the database is locked by another writer.");
    return vb::VbError(kDbLocked,
                       "Couldn't update '" + path + "'; the database is locked (" + msg + ").");
}

std::string afterPrefix(const std::string& msg, const char* prefix) {
    auto at = msg.find(prefix);
    return at == std::string::npos ? msg : msg.substr(at + std::strlen(prefix));
}

// VB's number and text for the engine's failure.
vb::VbError engineErrorText(sqlite3* db, int rc, std::string_view sql) {
    const int systemError = errno;  // of the failed call, before anything else runs
    std::string msg = engineText(db);
    vb::VbError fromFunction(0, "");
    if (jetFunctionError(msg, fromFunction)) return fromFunction;
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    std::string inSql = " in: " + std::string(sql);
    switch (ext) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return vb::VbError(kDbDuplicateKey,
                               "The changes you requested to the table were not successful because "
                               "they would create duplicate values in the index, primary key, or "
                               "relationship (" +
                                   msg + ").");
        case SQLITE_CONSTRAINT_NOTNULL:
            return vb::VbError(kDbFieldRequired, "The field '" + afterPrefix(msg, "failed: ") +
                                                     "' cannot contain a Null value.");
        default:
            break;
    }
    if (const int noRoom = noRoomError(db, fileOf(db), ext, systemError))
        return diskFullError(fileOf(db), noRoom, msg);
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT:
            return vb::VbError(kDbValidationRule,
                               "One or more values are prohibited (" + msg + ").");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return lockedError(fileOf(db), rc, msg);
        case SQLITE_READONLY:
            // The folder or the log's index the user may not write.
            if (ext == SQLITE_READONLY_DIRECTORY || ext == SQLITE_READONLY_CANTINIT)
                return noPermission(fileOf(db));
            return vb::VbError(kDbNotUpdatable,
                               "Cannot update. Database or object is read-only (" + msg + ").");
        case SQLITE_IOERR:
            return vb::VbError(kDbDiskError, "Disk or network error (" + msg + ").");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return vb::VbError(kDbCannotOpen,
                               "Cannot open database; it may be damaged (" + msg + ").");
        default:
            break;
    }
    if (msg.rfind("no such table: ", 0) == 0) {
        // Named with the database it was looked for in: a host hands over
        // three, and a table of one looked for in another (a file handed in
        // the wrong place) is told apart from one that is missing.
        std::string name = afterPrefix(msg, "no such table: ");
        std::string file = fileOf(db);
        if (const size_t dot = name.find('.'); dot != std::string::npos && db) {
            // A table of a file the statement reads through IN 'file'.
            const char* attached = sqlite3_db_filename(db, name.substr(0, dot).c_str());
            if (attached && *attached) {
                file = attached;
                name = name.substr(dot + 1);
            }
        }
        return vb::VbError(kDbTableNotFound,
                           "Cannot find the input table or query '" + name + "'" +
                               (file.empty() ? "" : " in the database '" + file + "'") +
                               ". Make sure it exists and that its name is spelled correctly.");
    }
    if (msg.rfind("no such column: ", 0) == 0)
        return vb::VbError(kDbTooFewParameters, "Too few parameters. Expected 1 (unknown name '" +
                                                    afterPrefix(msg, "no such column: ") + "')" +
                                                    inSql);
    if (msg.rfind("no such function: ", 0) == 0 ||
        msg.find("wrong number of arguments") != std::string::npos)
        return vb::VbError(kDbUndefinedFunction, "Undefined function '" +
                                                     afterPrefix(msg, "no such function: ") +
                                                     "' in expression" + inSql);
    if (msg.find("syntax error") != std::string::npos ||
        msg.find("incomplete input") != std::string::npos ||
        msg.find("unrecognized token") != std::string::npos)
        return vb::VbError(kDbSyntaxError, "Syntax error (" + msg + ")" + inSql);
    return vb::VbError(kDbInvalidArgument, msg + inSql);
}

}  // namespace

StatementError engineError(sqlite3* db, int rc, std::string_view sql) {
    vb::VbError error = engineErrorText(db, rc, sql);
    const std::string msg = engineText(db);
    const WriteTarget target = writeTarget(sql);
    std::string table = target.table;
    const bool writes = !table.empty();
    // A write to a table of a file read through IN is a failure of that file.
    std::string file = writes ? writtenFile(db, target) : fileOf(db);
    if (msg.rfind("no such table: ", 0) == 0) {
        table = afterPrefix(msg, "no such table: ");
        if (const size_t dot = table.find('.'); dot != std::string::npos) {
            const char* attached =
                db ? sqlite3_db_filename(db, table.substr(0, dot).c_str()) : nullptr;
            if (attached && *attached) file = attached;
            table = table.substr(dot + 1);
        }
    }
    return StatementError(error, std::move(file), std::move(table), writes);
}

}  // namespace tds::db
