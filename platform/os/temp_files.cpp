#include "platform/os/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::os {
namespace {

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

// The folders this process made. When the process ends (exit or return from
// main) they go with everything in them; a folder that is no longer ours
// (replaced by a link or someone else's folder) is left alone. A forked child
// inherits the list but removes nothing of its parent's.
class PrivateFolders {
  public:
    ~PrivateFolders() {
        if (::getpid() != owner_) return;
        for (const auto& folder : made_) {
            if (!isPrivateFolder(folder)) continue;
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
    // The folder in use by this process, "" when it has none yet.
    std::string current() const {
        return ::getpid() == owner_ && !made_.empty() ? made_.back() : std::string();
    }
    void add(std::string folder) {
        if (::getpid() != owner_) {  // a forked child starts a list of its own
            made_.clear();
            owner_ = ::getpid();
        }
        made_.push_back(std::move(folder));
    }

  private:
    pid_t owner_ = ::getpid();
    std::vector<std::string> made_;
};

PrivateFolders& privateFolders() {
    static PrivateFolders folders;
    return folders;
}

}  // namespace

std::string privateTempFolder() {
    PrivateFolders& folders = privateFolders();
    if (std::string folder = folders.current(); !folder.empty() && isPrivateFolder(folder))
        return folder;
    std::string pattern = joinPath(tempFolder(), "kestrum-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw vb::VbError(vb::kPathFileAccessError);
    folders.add(buffer.data());
    return buffer.data();
}

std::optional<std::string> createTempFile(std::string_view prefix, std::string_view extension) {
    std::string folder;
    try {
        folder = privateTempFolder();
    } catch (const vb::VbError&) {
        return std::nullopt;
    }
    std::string pattern = joinPath(folder, std::string(prefix) + "XXXXXX" + std::string(extension));
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600.
    int fd = ::mkstemps(buffer.data(), static_cast<int>(extension.size()));
    if (fd < 0) return std::nullopt;
    ::fchmod(fd, 0600);
    ::close(fd);
    return std::string(buffer.data());
}

}  // namespace tds::os
