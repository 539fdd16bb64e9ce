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

void Connection::letGoOfReplaced() {
    if (replaced_.empty() || !sqlite3_get_autocommit(db_)) return;
    std::vector<std::string> kept;
    for (const std::string& alias : replaced_)
        if (runBound(db_, "DETACH DATABASE ?1", alias) != SQLITE_DONE) kept.push_back(alias);
    replaced_ = std::move(kept);
}

std::string Connection::attach(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (deniedErrno(errno)) throw noPermission(file);
        throw fileNotFound(file);  // ATTACH would make an empty database of it
    }
    letGoOfReplaced();
    auto found = attached_.find(file);
    if (found != attached_.end()) {
        if (found->second.device == st.st_dev && found->second.inode == st.st_ino)
            return found->second.alias;
        // The file was replaced: the attached one is gone. Statements through
        // the old name see that their file is no longer attached (filesCurrent).
        const std::string old = found->second.alias;
        attached_.erase(found);
        const bool stillNamed = old == "main" || std::any_of(attached_.begin(), attached_.end(),
                                                             [&](const auto& entry) {
                                                                 return entry.second.alias == old;
                                                             });
        // Inside a transaction that read it, it stays attached until the end.
        if (!stillNamed && runBound(db_, "DETACH DATABASE ?1", old) != SQLITE_DONE)
            replaced_.push_back(old);
    }
    std::string alias;
    if (st.st_dev == mainDevice_ && st.st_ino == mainInode_) alias = "main";
    for (const auto& [name, entry] : attached_)
        if (alias.empty() && entry.device == st.st_dev && entry.inode == st.st_ino)
            alias = entry.alias;
    if (alias.empty()) {
        alias = "jet_in" + std::to_string(++attachCount_);
        const int rc = runBound(db_, "ATTACH DATABASE ?1 AS ?2", file, alias);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) throw engineError(db_, rc, "IN '" + file + "'");
    }
    attached_.emplace(file, AttachedFile{alias, st.st_dev, st.st_ino});
    return alias;
}

bool Connection::filesCurrent(const std::vector<std::string>& files) const {
    for (size_t i = 0; i + 1 < files.size(); i += 2) {
        auto found = attached_.find(files[i]);
        if (found == attached_.end() || found->second.alias != files[i + 1]) return false;
        struct stat st {};
        if (::stat(files[i].c_str(), &st) != 0 || st.st_dev != found->second.device ||
            st.st_ino != found->second.inode)
            return false;
    }
    return true;
}

std::vector<std::string> Connection::attachedSchemas() const {
    std::vector<std::string> schemas;
    for (const auto& [file, where] : attached_) schemas.push_back(where.alias);
    return schemas;
}

}  // namespace tds::db
