#pragma once
// One tds at a time on a data folder. A projection, the window and the demo
// take an exclusive lock on the folder itself (the kernel's flock on the
// folder: no file is made in it, and the lock goes with the program however
// it ends). A second tds on the same folder is told that the folder is in use
// instead of reading databases another run is writing.
#include <string>

#include "platform/os/folder_lock.h"

namespace tds::app {

class FolderLock {
  public:
    // Takes the lock on `folder` when no other tds holds it. A folder that
    // is not there (or is a file) is left to the checks that follow, which
    // refuse it in their own words; any other failure to open or lock the
    // folder (permission denied, a file system without locks) is a problem:
    // the run does not go on unlocked.
    explicit FolderLock(const std::string& folder);

    // "" when the lock is held (or the folder is not there); else the
    // sentence that says why the run cannot go on.
    const std::string& problem() const { return problem_; }

  private:
    os::FolderLock lock_;
    std::string problem_;
};

}  // namespace tds::app
