#include "apps/tds/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "apps/tds/host_folder.h"

namespace tds::app {

FolderLock::FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            problem_ = "cannot open the folder '" + folder +
                       "' to keep other runs of tds out: " + openFailureReason(folder, errno);
        return;
    }
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return;
    if (errno == EWOULDBLOCK)
        problem_ = "the folder '" + folder +
                   "' is in use by another tds (a projection running or a window open on it); "
                   "try again when it has finished";
    else
        problem_ = "cannot lock the folder '" + folder + "' against other runs of tds (" +
                   writeFailureReason(errno) +
                   "); tds works only on a folder it can lock, such as one on a local disk";
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tds::app
