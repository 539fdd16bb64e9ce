/*
 * Tries to lock the folder once, as the object is built, and turns the errno left by a failure
 * into a sentence for the user or an empty problem.
 */
#include "apps/tds/folder_lock.h"

#include <cerrno>

#include "apps/tds/host_folder.h"

namespace tds::app {

FolderLock::FolderLock(const std::string& folder) : lock_(folder) {
    const int error = lock_.error();
    if (lock_.held() || error == ENOENT || error == ENOTDIR) return;
    if (lock_.notOpened())
        problem_ = "cannot open the folder '" + folder +
                   "' to keep other runs of tds out: " + openFailureReason(folder, error);
    else if (error == EWOULDBLOCK)
        problem_ = "the folder '" + folder +
                   "' is in use by another tds (a projection running or a window open on it); "
                   "try again when it has finished";
    else
        problem_ = "cannot lock the folder '" + folder + "' against other runs of tds (" +
                   writeFailureReason(error) +
                   "); tds works only on a folder it can lock, such as one on a local disk";
}

}  // namespace tds::app
