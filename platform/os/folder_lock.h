#pragma once
// An exclusive lock on a folder itself: the kernel's flock on the folder (no
// file is made in it), taken without waiting and gone with the program
// however it ends. Two runs that lock one folder never work in it at once.
#include <string>

namespace tds::os {

class FolderLock {
  public:
    // Takes the lock on `folder` when nobody else holds it.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why it is not held: ENOENT or ENOTDIR when there is no such folder,
    // EWOULDBLOCK when another run holds the lock, else the error that kept
    // the folder from being opened or locked (0 while held).
    int error() const { return error_; }
    // Whether the folder could not even be opened (error() says why).
    bool notOpened() const { return notOpened_; }

  private:
    int fd_ = -1;
    int error_ = 0;
    bool notOpened_ = false;
};

}  // namespace tds::os
