#pragma once
// A small file system of its own (a tmpfs) mounted at a folder while the
// object lives, where the system lets the test mount one; the folder alone
// where it does not (a case then skips). For the failures of a full disk as
// the system gives them: no free block, no free inode.
#include <cstdint>
#include <string>

namespace tds::testing {

class SmallDisk {
  public:
    // `size` as mount takes it ("256k"); `more`: further mount options, such
    // as ",nr_inodes=3".
    SmallDisk(const std::string& path, const char* size, const std::string& more = "");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Fills the disk with a file of its own until `leave` bytes are free.
    void fillLeaving(std::uintmax_t leave) const;

  private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace tds::testing
