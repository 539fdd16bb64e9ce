#include "platform/os/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::os {
namespace {

std::string& rememberedFolder() {
    static std::string folder;
    return folder;
}

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

}  // namespace

std::string privateTempFolder() {
    std::string& folder = rememberedFolder();
    if (!folder.empty() && isPrivateFolder(folder)) return folder;
    std::string pattern = joinPath(tempFolder(), "kestrum-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw vb::VbError(vb::kPathFileAccessError);
    folder.assign(buffer.data());
    return folder;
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
