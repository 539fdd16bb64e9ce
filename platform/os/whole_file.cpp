#include "platform/os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::os {

WholeFile::WholeFile(std::string path) : path_(std::move(path)) {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError,
                              path_ + " is a symbolic link; a file is never written through one");
        if (S_ISDIR(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError, path_ + " is a folder, not a file");
        if (!S_ISREG(info.st_mode))
            throw vb::VbError(vb::kPathFileAccessError, path_ + " is not a plain file");
        if (info.st_uid != ::geteuid())
            throw vb::VbError(vb::kPermissionDenied, path_ + " belongs to another user");
    } else if (errno != ENOENT) {
        raiseFileError(errno, true);
    }
    partial_ = path_ + ".XXXXXX";
    const int fd = ::mkostemp(partial_.data(), O_CLOEXEC);
    if (fd < 0 && (errno == ENOSPC || errno == EDQUOT)) raiseWriteError(path_, errno);
    if (fd < 0) raiseFileError(errno, true);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        ::unlink(partial_.c_str());
        raiseFileError(error);
    }
}

WholeFile::~WholeFile() {
    discard();
}

void WholeFile::discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(partial_.c_str());
}

void WholeFile::commit() {
    if (!file_) throw vb::VbError(vb::kPathFileAccessError, path_ + " was not written");
    int error = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) || ::fsync(::fileno(file_)) != 0)
        error = errno != 0 ? errno : EIO;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (error == 0 && !closed) error = errno;
    if (error == 0 && std::rename(partial_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(partial_.c_str());
        raiseWriteError(path_, error);
    }
}

void replaceWholeFile(const std::string& path, std::string_view bytes) {
    WholeFile file(path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        raiseWriteError(path, errno != 0 ? errno : EIO);
    file.commit();
}

WholeLines::WholeLines(std::string path)
    : path_(std::move(path)), fd_(openPrivateFile(path_, true)) {}

WholeLines::~WholeLines() {
    ::close(fd_);
}

void WholeLines::add(std::string_view line) {
    struct stat before {};
    if (::fstat(fd_, &before) != 0) raiseWriteError(path_, errno);
    std::size_t done = 0;
    int error = 0;
    // One write of the whole line; a write cut short by a signal goes on
    // with the rest, and one cut short by a full disk fails with the next.
    while (done < line.size() && error == 0) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0) return;
    // The part of the line that found room goes again: the file ends where
    // it ended, on a whole line.
    if (done > 0 && ::ftruncate(fd_, before.st_size) != 0) raiseWriteError(path_, errno);
    raiseWriteError(path_, error);
}

}  // namespace tds::os
