#pragma once
// A small file system of its own (a tmpfs), for tests of what a full disk
// does: mounted where the system lets the test's process mount one (as root
// with the right to mount); otherwise the folder alone, and mounted() says so.
#include <cstdint>
#include <string>

namespace tds::testing {

class SmallDisk {
  public:
    // `size` as mount takes it ("256k").
    SmallDisk(const std::string& path, const char* size);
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
