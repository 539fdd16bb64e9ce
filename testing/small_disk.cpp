/*
 * Mounts a size-limited tmpfs over a folder for the object's lifetime; a refused mount is only
 * remembered, and the folder stays usable.
 */
#include "testing/small_disk.h"

#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tds::testing {

SmallDisk::SmallDisk(const std::string& path, const char* size) : path_(path) {
    std::filesystem::create_directories(path_);
    const std::string options = std::string("size=") + size + ",mode=0700";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH succeeds even while files there are still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void SmallDisk::fillLeaving(std::uintmax_t leave) const {
    const std::uintmax_t free = std::filesystem::space(path_).available;
    std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
    if (!f) return;
    const std::vector<char> block(4096, 'x');
    // Adding `leave` instead of subtracting it keeps the unsigned arithmetic from wrapping when
    // less than that is free.
    for (std::uintmax_t n = 0; n + leave < free; n += block.size())
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) break;
    std::fclose(f);
}

}  // namespace tds::testing
