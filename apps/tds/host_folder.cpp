#include "apps/tds/host_folder.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tds::app {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Why the nearest part of the path that is there cannot hold the folder (a
// file, or a link to nothing), or "" when it is a folder; `nearest` gets it.
std::string inTheWay(const fs::path& folder, fs::path& nearest) {
    for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(p, ec))) continue;
        nearest = p;
        const auto status = fs::status(p, ec);
        if (!fs::exists(status))
            return quoted(p) + " is a link to " + quoted(fs::read_symlink(p, ec)) +
                   ", which does not exist";
        return fs::is_directory(status) ? "" : quoted(p) + " is a file, not a folder";
    }
    nearest = folder.root_path();
    return {};
}

// Why writing in `folder` was refused: a refused permission names whose
// folder it is ("permission denied, you may not write there: the folder
// belongs to the user 'payroll'").
std::string refusedReason(const fs::path& folder, int error) {
    const std::string why = writeFailureReason(error);
    if (error != EACCES && error != EPERM) return why;
    const std::string denied = "permission denied: ";
    const std::string owner = openFailureReason(folder.string(), error);
    return owner.rfind(denied, 0) == 0 ? why + ": " + owner.substr(denied.size()) : why;
}

constexpr const char* kWriteCheckPrefix = ".tds-write-check-";

// Creates and removes a file of our own in the folder; 0 or the errno value.
// The file a run stopped between the two left (a plain file under our name)
// goes first.
int probeWriting(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kWriteCheckPrefix, 0) == 0 &&
            name.size() == std::strlen(kWriteCheckPrefix) + 6 &&
            fs::is_regular_file(entry.symlink_status(ec)))
            fs::remove(entry.path(), ec);
    }
    std::string pattern = (folder / (std::string(kWriteCheckPrefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(name.data());
    return 0;
}

}  // namespace

void keepNewFilesPrivate() {
    ::umask(077);
}

std::string writeFailureReason(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
            return "permission denied, you may not write there";
        case EPERM:
            return "operation not permitted, you may not write there";
        case EROFS:
            return "the file system is read-only";
        case ENOSPC:
            return "no space is left on the device";
        case EDQUOT:
            return "your disk quota is used up";
        case ENOTDIR:
            return "a part of the path is a file, not a folder";
        case ENAMETOOLONG:
            return "the path is too long";
        default: {
            std::string text = std::generic_category().message(errorNumber);
            if (!text.empty())
                text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            return text;
        }
    }
}

std::string openFailureReason(const std::string& path, int errorNumber) {
    if (errorNumber != EACCES && errorNumber != EPERM) return writeFailureReason(errorNumber);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "permission denied";
    const char* kind = S_ISDIR(info.st_mode) ? "folder" : "file";
    if (info.st_uid == ::geteuid()) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return std::string("permission denied: the ") + kind + " is yours, with the mode " + mode;
    }
    std::string owner = "number " + std::to_string(info.st_uid);
    if (const passwd* entry = ::getpwuid(info.st_uid); entry && entry->pw_name)
        owner = std::string("'") + entry->pw_name + "'";
    return std::string("permission denied: the ") + kind + " belongs to the user " + owner;
}

std::string makeWritableFolder(const std::string& folder) {
    const fs::path path(folder);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::path nearest;
        if (const std::string why = inTheWay(path, nearest); !why.empty())
            return "cannot create the folder " + quoted(path) + ": " + why;
        fs::create_directories(path, ec);
        if (ec)
            return "cannot create the folder " + quoted(path) + ": " +
                   refusedReason(nearest, ec.value());
    }
    if (const int error = probeWriting(path); error != 0)
        return "cannot write in the folder " + quoted(path) + ": " + refusedReason(path, error);
    return {};
}

}  // namespace tds::app
