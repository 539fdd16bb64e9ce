#include "platform/os/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/vb/vb_error.h"

namespace tds::os {
namespace {

namespace fs = std::filesystem;

// The folder of the notes of partial files being written.
fs::path notesFolder() {
    return fs::path(settingsStoreFile()).parent_path() / "unfinished-files";
}

// Notes `partial` as being written: a new file in the notes folder holding
// its full path and a line feed. Returns the note's path; nothing when no
// note could be made (a home that cannot be written): the partial is then
// left to its writer alone.
std::string notePartial(const std::string& partial) {
    std::error_code ec;
    const std::string text = fs::absolute(partial, ec).string() + "\n";
    if (ec) return "";
    try {
        createPrivateFolders(notesFolder());
    } catch (const vb::VbError&) {
        return "";
    }
    std::string note = (notesFolder() / "XXXXXX").string();
    const int fd = ::mkostemp(note.data(), O_CLOEXEC);
    if (fd < 0) return "";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !written) {
        ::unlink(note.c_str());
        return "";
    }
    return note;
}

// Whether `path` names a partial file: a dot and six letters or digits at
// its end, as WholeFile makes it.
bool partialName(const std::string& path) {
    constexpr std::size_t kRandom = 6;
    return path.size() > kRandom + 1 && path[path.size() - kRandom - 1] == '.' &&
           std::all_of(path.end() - kRandom, path.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the partial file `partial` unless its writer still holds it: only
// a plain file of this user's with a partial's name. False while a writer
// holds it; true when it is gone or was never anything to remove.
bool removeUnlessHeld(const std::string& partial) {
    if (!partialName(partial)) return true;
    const int fd = ::open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    bool gone = true;
    struct stat held {
    }, there{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            gone = false;
        else if (::lstat(partial.c_str(), &there) == 0 && there.st_dev == held.st_dev &&
                 there.st_ino == held.st_ino)
            ::unlink(partial.c_str());
    }
    ::close(fd);
    return gone;
}

}  // namespace

void removeKilledRunsPartialFiles() {
    // A note is written in one go right after it is made; one found without
    // its line feed long after that was cut by a kill.
    constexpr auto kCutNoteAge = std::chrono::hours(1);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(notesFolder(), ec)) {
        const std::string note = entry.path().string();
        struct stat info {};
        if (::lstat(note.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        std::string text;
        try {
            text = readAllText(note);
        } catch (const vb::VbError&) {
            continue;
        }
        if (text.empty() || text.back() != '\n') {
            std::error_code timeError;
            const auto written = fs::last_write_time(entry.path(), timeError);
            if (!timeError && fs::file_time_type::clock::now() - written > kCutNoteAge)
                ::unlink(note.c_str());
            continue;
        }
        text.pop_back();
        if (removeUnlessHeld(text)) ::unlink(note.c_str());
    }
}

void checkWholeFileName(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError,
                              path + " is a symbolic link; a file is never written through one");
        if (S_ISDIR(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError, path + " is a folder, not a file");
        if (!S_ISREG(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError, path + " is not a plain file");
        if (info.st_uid != ::geteuid())
            throw vb::VbError(vb::kPermissionDenied, path + " belongs to another user");
    } else if (errno != ENOENT) {
        raiseFileError(errno, true);
    }
}

WholeFile::WholeFile(std::string path) : path_(std::move(path)) {
    checkWholeFileName(path_);
    partial_ = path_ + ".XXXXXX";
    const int fd = ::mkostemp(partial_.data(), O_CLOEXEC);
    if (fd < 0 && (errno == ENOSPC || errno == EDQUOT)) raiseWriteError(path_, errno);
    if (fd < 0) raiseFileError(errno, true);
    // Held until the file has its name or is removed: a run that finds the
    // partial with nobody holding it knows its writer is gone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        ::unlink(partial_.c_str());
        raiseFileError(error);
    }
    note_ = notePartial(partial_);
}

WholeFile::~WholeFile() {
    discard();
}

void WholeFile::discard() {
    if (!file_) return;
    ::unlink(partial_.c_str());
    std::fclose(file_);
    file_ = nullptr;
    forgetNote();
}

void WholeFile::forgetNote() {
    if (!note_.empty()) ::unlink(note_.c_str());
    note_.clear();
}

void WholeFile::commit() {
    if (!file_) throw vb::VbError(vb::kPathFileAccessError, path_ + " was not written");
    int error = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) || ::fsync(::fileno(file_)) != 0)
        error = errno != 0 ? errno : EIO;
    if (error == 0 && std::rename(partial_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(partial_.c_str());
    // Synced before, so whole under its name whatever the close says.
    std::fclose(file_);
    file_ = nullptr;
    forgetNote();
    if (error != 0) raiseWriteError(path_, error);
}

void replaceWholeFile(const std::string& path, std::string_view bytes) {
    WholeFile file(path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        raiseWriteError(path, errno != 0 ? errno : EIO);
    file.commit();
}

}  // namespace tds::os
