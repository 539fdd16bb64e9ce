#include "platform/os/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::os {
namespace {

constexpr std::string_view kFolderPrefix = "kestrum-";

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

// Six characters no one can guess, for a new name.
std::string randomPart() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw vb::VbError(vb::kPathFileAccessError);
        got += static_cast<std::size_t>(n);
    }
    std::string part;
    for (unsigned char b : bytes) part += kChars[b % (sizeof kChars - 1)];
    return part;
}

// The process id in a private folder's name ("kestrum-<pid>-XXXXXX"), 0 when
// the name is not of that form.
pid_t ownerOf(std::string_view name) {
    if (name.substr(0, kFolderPrefix.size()) != kFolderPrefix) return 0;
    name.remove_prefix(kFolderPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() - dash - 1 != 6)
        return 0;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

bool processAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the private folders of this user's runs that ended without removing
// their own (a killed run). A folder goes only when its process is gone and
// nobody holds its lock; it is removed while this process holds the lock, so
// two runs cleaning up at once do not meet inside one folder.
void removeLeftoverFolders(const std::string& tempRoot) {
    DIR* dir = ::opendir(tempRoot.c_str());
    if (!dir) return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = ownerOf(entry->d_name);
        if (pid > 0 && pid != ::getpid() && !processAlive(pid)) candidates.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : candidates) {
        const std::string path = joinPath(tempRoot, name);
        if (!isPrivateFolder(path)) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            held.st_uid == ::geteuid() && (held.st_mode & 0077) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        ::close(fd);
    }
}

// The folders this process made, each held locked while the process lives.
// When the process ends (exit or return from main) they go with everything in
// them; a folder that is no longer ours (replaced by a link or someone else's
// folder) is left alone. A forked child inherits the list but removes nothing
// of its parent's.
class PrivateFolders {
  public:
    ~PrivateFolders() {
        if (::getpid() != owner_) return;
        for (const auto& folder : made_) {
            if (isPrivateFolder(folder.path)) {
                std::error_code ec;
                std::filesystem::remove_all(folder.path, ec);
            }
            ::close(folder.lock);
        }
    }
    // The folder in use by this process, "" when it has none yet.
    std::string current() const {
        return ::getpid() == owner_ && !made_.empty() ? made_.back().path : std::string();
    }
    void add(std::string folder, int lock) {
        if (::getpid() != owner_) {  // a forked child starts a list of its own
            made_.clear();
            owner_ = ::getpid();
        }
        made_.push_back({std::move(folder), lock});
    }

  private:
    struct Made {
        std::string path;
        int lock;
    };
    pid_t owner_ = ::getpid();
    std::vector<Made> made_;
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
    const std::string tempRoot = tempFolder();
    removeLeftoverFolders(tempRoot);
    std::string pattern =
        joinPath(tempRoot, std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw vb::VbError(vb::kPathFileAccessError);
    const int lock = ::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (lock >= 0) ::close(lock);
        ::rmdir(buffer.data());
        throw vb::VbError(vb::kPathFileAccessError);
    }
    folders.add(buffer.data(), lock);
    return buffer.data();
}

std::optional<std::string> createTempFile(std::string_view prefix, std::string_view extension,
                                          std::string_view contents) {
    try {
        const std::string folder = privateTempFolder();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path =
                joinPath(folder, std::string(prefix) + randomPart() + std::string(extension));
            try {
                writeNewFile(path, contents);
                return path;
            } catch (const vb::VbError& e) {
                if (e.number() != vb::kFileAlreadyExists) return std::nullopt;
            }
        }
    } catch (const vb::VbError&) {
    }
    return std::nullopt;
}

std::optional<std::string> keepTempFile(const std::string& path) {
    const std::filesystem::path from(path);
    const std::string stem = from.stem().string(), extension = from.extension().string();
    // The folder the private folder stands in: the same file system, so the
    // file is moved by a link, never copied.
    const std::string root = from.parent_path().parent_path().string();
    try {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name =
                attempt == 0 ? from.filename().string() : stem + "-" + randomPart() + extension;
            const std::string target = joinPath(root, name);
            // A link is made only where no file of that name is: nothing is replaced.
            if (::link(path.c_str(), target.c_str()) == 0) {
                ::unlink(path.c_str());
                return target;
            }
            if (errno != EEXIST) return std::nullopt;
        }
    } catch (const vb::VbError&) {
    }
    return std::nullopt;
}

}  // namespace tds::os
