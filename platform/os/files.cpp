/*
 * Wraps file and folder calls so that their failures surface as VB errors, mostly by passing errno
 * values to raiseFileError or raiseWriteError. Writing text to a file that may exist runs through
 * writePrivately, which gets a checked descriptor from openPrivateFile, writes everything and
 * cleans up after a failure; copyFile reuses this path by reading the source whole. writeNewFile
 * opens its file itself, because it must refuse whatever is already there. The functions about
 * mounts and inodes serve to word the disk-full message.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/vb/vb_error.h"

namespace fs = std::filesystem;

namespace tds::os {

void raiseFileError(int errorNumber, bool pathExpected) {
    // ENOENT alone cannot tell a missing file from a missing folder, so the caller says through
    // pathExpected which one it was looking for.
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            throw vb::VbError(pathExpected ? vb::kPathNotFound : vb::kFileNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
            throw vb::VbError(vb::kPermissionDenied);
        case EEXIST:
            throw vb::VbError(vb::kFileAlreadyExists);
        default:
            throw vb::VbError(vb::kPathFileAccessError);
    }
}

// Climbs from the file's folder while the parent is on the same device. With a disk mounted at
// /srv, /srv/pay/tds.ini starts at /srv/pay, moves to /srv and stops there because / has another
// device number. The root is its own parent, which ends the climb too. A bare file name has no
// parent folder and gives an empty string.
std::string mountPointOf(const std::string& path) {
    struct stat st {};
    fs::path at = fs::path(path).parent_path();
    if (at.empty() || ::stat(at.c_str(), &st) != 0) return {};
    for (;;) {
        const fs::path up = at.parent_path();
        struct stat above {};
        if (up == at || ::stat(up.c_str(), &above) != 0 || above.st_dev != st.st_dev)
            return at.string();
        at = up;
    }
}

// VB's "Disk full".

bool isNoRoom(int errorNumber) {
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

bool outOfInodes(const std::string& path) {
    // The folder the file is (or would be) in: the file itself may not exist.
    const fs::path folder = fs::path(path).parent_path();
    struct statvfs disk {};
    // Some file systems report a total of 0 inodes because they have no fixed number; these don't
    // count as used up. A folder that cannot be queried gives false.
    return !folder.empty() && ::statvfs(folder.c_str(), &disk) == 0 && disk.f_files > 0 &&
           disk.f_favail == 0;
}

std::string noRoomText(const std::string& path, int errorNumber) {
    const std::string mount = mountPointOf(path);
    const std::string disk = "the disk" + (mount.empty() ? "" : " mounted at '" + mount + "'");
    if (errorNumber == EDQUOT) return "your quota on " + disk + " is used up";
    return disk + " is full" +
           (outOfInodes(path) ? " (no free inodes: no new file can be made on it)" : "");
}

void raiseWriteError(const std::string& path, int errorNumber) {
    // raiseFileError does not return, so only the no-room errors reach the throw below.
    if (!isNoRoom(errorNumber)) raiseFileError(errorNumber);
    throw vb::VbError(kDiskFullError, "Disk full: " + noRoomText(path, errorNumber) + ", so '" +
                                          path + "' cannot be written");
}

namespace {

void raiseFrom(const std::error_code& ec, bool pathExpected) {
    // An error code holding 0 is treated as EIO, which raiseFileError turns into 75.
    raiseFileError(ec.value() != 0 ? ec.value() : EIO, pathExpected);
}

// Writes all of `text`; 0 or the errno value of the failed write.
int writeAll(int fd, std::string_view text) {
    const char* data = text.data();
    size_t left = text.size();
    // One write may take only part of the text: if 4 of 10 bytes go out, the next round starts at
    // byte 4 with 6 left. An interrupted write is simply repeated.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

void writePrivately(const std::string& path, std::string_view text, bool append) {
    struct stat before {};
    // Looked up before the open, which would create the file. lstat sees a link itself, so even a
    // dangling one counts as existing.
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    const int fd = openPrivateFile(path, append);
    int error = writeAll(fd, text);
    // Closing can report a write failure the system had put off, so its result counts, but an
    // earlier write error takes precedence.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return;
    // A file this call made and could not fill (a full disk) is not left
    // behind as an empty or cut-short one.
    if (!existed) ::unlink(path.c_str());
    raiseWriteError(path, error);
}

}  // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void createFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) raiseFileError(errno, true);
}

void createFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) raiseFrom(ec, true);
}

void deleteFile(const std::string& path) {
    if (!fileExists(path)) throw vb::VbError(vb::kFileNotFound);
    // unlink removes the name itself: for a link to a regular file the link goes and its target
    // stays.
    if (::unlink(path.c_str()) != 0) raiseFileError(errno);
}

void deleteFolder(const std::string& path) {
    if (!folderExists(path)) throw vb::VbError(vb::kPathNotFound);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) raiseFrom(ec, true);
}

void copyFile(const std::string& from, const std::string& to, bool overwrite) {
    if (!fileExists(from)) throw vb::VbError(vb::kFileNotFound);
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling link at the target also counts as
    // existing and gives 58.
    if (!overwrite && fs::exists(fs::symlink_status(to, ec)))
        throw vb::VbError(vb::kFileAlreadyExists);
    // The source is read completely before the target is opened and emptied, so copying a file
    // onto itself keeps its content. The whole file is held in memory meanwhile.
    writeText(to, readAllText(from));
}

void copyFolder(const std::string& from, const std::string& to) {
    if (!folderExists(from)) throw vb::VbError(vb::kPathNotFound);
    std::error_code ec;
    fs::create_directories(to, ec);
    if (!ec) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    if (ec) raiseFrom(ec, true);
}

std::vector<std::string> listFiles(const std::string& folder) {
    if (!folderExists(folder)) throw vb::VbError(vb::kPathNotFound);
    std::vector<std::string> names;
    std::error_code ec;
    // Advancing with an error code ends the loop on a failed listing, which is then raised below
    // instead of returning a partial list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be determined is left out rather than failing the whole
        // listing.
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    if (ec) raiseFrom(ec, true);
    std::sort(names.begin(), names.end());
    return names;
}

std::string readAllText(const std::string& path) {
    // npos is the largest size there is, so the limit is never met and reading goes on to the end
    // of the file.
    return readFileStart(path, std::string::npos);
}

std::string readFileStart(const std::string& path, std::size_t bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseFileError(errno);
    std::string text;
    char buffer[65536];
    while (text.size() < bytes) {
        // Asks for no more than is still wanted: for 100000 bytes the first read asks for 65536
        // and, if that is filled, the second for 34464.
        ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, bytes - text.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may change errno.
            int error = errno;
            ::close(fd);
            raiseFileError(error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

void writeNewFile(const std::string& path, std::string_view text) {
    // O_EXCL never follows a symbolic link, not even a dangling one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == ENOSPC || errno == EDQUOT)) raiseWriteError(path, errno);
    // With O_CREAT a missing file is no error, so ENOENT means that the folder is missing and
    // becomes 76 instead of 53.
    if (fd < 0) raiseFileError(errno, errno == ENOENT);
    // Exactly owner read and write, whatever the umask left.
    int error = ::fchmod(fd, 0600) != 0 ? errno : writeAll(fd, text);
    if (::close(fd) != 0 && error == 0) error = errno;
    // O_EXCL guarantees that this call made the file, so removing it cannot take away anyone's
    // earlier one.
    if (error != 0) {
        ::unlink(path.c_str());
        raiseWriteError(path, error);
    }
}

int openPrivateFile(const std::string& path, bool append) {
    // No O_TRUNC here: nothing in a file changes before it has passed the
    // checks. O_NONBLOCK keeps a pipe under the name from holding the open.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0600);
    if (fd < 0) {
        const int error = errno;
        // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a symbolic
        // link.
        if (error == ELOOP)
            throw vb::VbError(vb::kPathFileAccessError,
                              path + " is a symbolic link; a file is never written through one");
        if (error == EISDIR)
            throw vb::VbError(vb::kPathFileAccessError, path + " is a folder, not a file");
        if (error == ENOSPC || error == EDQUOT) raiseWriteError(path, error);
        raiseFileError(error, error == ENOENT);
    }
    // Closes the descriptor before throwing, since the caller never receives it. The reason is
    // built before the call, so strerror still sees the errno of the failed step.
    auto refuse = [&](int number, const std::string& why) {
        ::close(fd);
        throw vb::VbError(number, path + why);
    };
    struct stat info {};
    // The checks ask the open descriptor, not the path, so they describe the very file that will
    // be written even if the name is changed meanwhile.
    if (::fstat(fd, &info) != 0)
        refuse(vb::kPathFileAccessError, ": " + std::string(std::strerror(errno)));
    if (!S_ISREG(info.st_mode)) refuse(vb::kPathFileAccessError, " is not a plain file");
    if (info.st_uid != ::geteuid()) refuse(vb::kPermissionDenied, " belongs to another user");
    // Exactly owner read and write, whatever the umask or the file had.
    if (::fchmod(fd, 0600) != 0 || (!append && ::ftruncate(fd, 0) != 0))
        refuse(vb::kPathFileAccessError, ": " + std::string(std::strerror(errno)));
    // O_NONBLOCK was wanted only for the open; the caller gets a descriptor in ordinary blocking
    // mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void writeText(const std::string& path, std::string_view text) {
    writePrivately(path, text, false);
}

void appendText(const std::string& path, std::string_view text) {
    writePrivately(path, text, true);
}

std::string tempFolder() {
    std::string folder = "/tmp";
    if (const char* fromEnvironment = std::getenv("TMPDIR"); fromEnvironment && *fromEnvironment) {
        folder = fromEnvironment;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string homeFolder() {
    std::string folder;
    // A relative HOME is ignored, since it would point somewhere else whenever the working folder
    // changes.
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        folder = home;
    } else if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) {
        // getpwuid returns storage that later calls may overwrite, so the path is copied at once.
        folder = entry->pw_dir;
    }
    if (folder.empty()) folder = tempFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Leading slashes of the name are dropped only when there is a folder: "/srv" and "/a" give
// "/srv/a", while an empty folder leaves "/a" as it is.
std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    while (!name.empty() && name.front() == '/' && !path.empty()) name.remove_prefix(1);
    path += name;
    return path;
}

}  // namespace tds::os
