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

}  // namespace tds::os
