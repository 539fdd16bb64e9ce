// Files named by IN 'file': attached once under a schema name of their own,
// and attached afresh when the file has been replaced.
#include <sys/stat.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/db/database_impl.h"

namespace tds::db {

namespace {

// Runs a one-off statement with one or two bound texts; its result code.
int runBound(sqlite3* db, const char* sql, const std::string& a, const std::string& b = {}) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(st) > 1)
            sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) rc = SQLITE_DONE;
    }
    sqlite3_finalize(st);
    return rc;
}

}  // namespace

void DatabaseImpl::letGoOfReplaced() {
    if (replaced.empty() || !sqlite3_get_autocommit(db)) return;
    std::vector<std::string> kept;
    for (const std::string& alias : replaced)
        if (runBound(db, "DETACH DATABASE ?1", alias) != SQLITE_DONE) kept.push_back(alias);
    replaced = std::move(kept);
}

std::string DatabaseImpl::attach(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (deniedErrno(errno)) throw noPermission(file);
        throw fileNotFound(file);  // ATTACH would make an empty database of it
    }
    letGoOfReplaced();
    auto found = attached.find(file);
    if (found != attached.end()) {
        if (found->second.device == st.st_dev && found->second.inode == st.st_ino)
            return found->second.alias;
        // The file was replaced: the attached one is gone. Statements through
        // the old name see that their file is no longer attached (filesCurrent).
        const std::string old = found->second.alias;
        attached.erase(found);
        const bool stillNamed =
            old == "main" || std::any_of(attached.begin(), attached.end(), [&](const auto& entry) {
                return entry.second.alias == old;
            });
        // Inside a transaction that read it, it stays attached until the end.
        if (!stillNamed && runBound(db, "DETACH DATABASE ?1", old) != SQLITE_DONE)
            replaced.push_back(old);
    }
    std::string alias;
    if (st.st_dev == mainDevice && st.st_ino == mainInode) alias = "main";
    for (const auto& [name, entry] : attached)
        if (alias.empty() && entry.device == st.st_dev && entry.inode == st.st_ino)
            alias = entry.alias;
    if (alias.empty()) {
        alias = "jet_in" + std::to_string(++attachCount);
        const int rc = runBound(db, "ATTACH DATABASE ?1 AS ?2", file, alias);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) throw engineError(db, rc, "IN '" + file + "'");
    }
    attached.emplace(file, AttachedFile{alias, st.st_dev, st.st_ino});
    return alias;
}

bool DatabaseImpl::filesCurrent(const CachedStatement& cs) {
    for (size_t i = 0; i + 1 < cs.files.size(); i += 2) {
        auto found = attached.find(cs.files[i]);
        if (found == attached.end() || found->second.alias != cs.files[i + 1]) return false;
        struct stat st {};
        if (::stat(cs.files[i].c_str(), &st) != 0 || st.st_dev != found->second.device ||
            st.st_ino != found->second.inode)
            return false;
    }
    return true;
}

}  // namespace tds::db
