#pragma once
// One tds at a time on a data folder. A projection, the window and the demo
// take an exclusive lock on the folder itself (the kernel's flock on the
// folder: no file is made in it, and the lock goes with the program however
// it ends). A second tds on the same folder is told that the folder is in use
// instead of reading databases another run is writing.
#include <string>

namespace tds::app {

class FolderLock {
  public:
    // Takes the lock on `folder` when no other tds holds it. A folder that
    // cannot be opened, or a file system without such locks, is left to the
    // checks that follow: the lock is then not held and nothing is refused.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // "" unless another tds holds the folder; then the sentence that says so.
    const std::string& problem() const { return problem_; }

  private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace tds::app
