#include "certificates/certificate_export_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/os/files.h"

namespace tds::certificate_export {
namespace {

// The private folder's name before its six random characters.
constexpr std::string_view kStagingStem = ".signing-export";

// Whether `name` ends in `stem`, a dot and six random letters or digits: the
// partial file a whole file is written as for a name ending in `stem`, or a
// private folder (kStagingStem).
bool partialOf(const std::string& name, std::string_view stem) {
    constexpr std::size_t kRandom = 6;
    if (name.size() < stem.size() + 1 + kRandom) return false;
    const std::size_t dot = name.size() - kRandom - 1;
    if (name[dot] != '.' ||
        name.compare(dot - stem.size(), stem.size(), stem.data(), stem.size()) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool stagingFolderName(const std::string& name) {
    return name.size() == kStagingStem.size() + 7 && partialOf(name, kStagingStem);
}

// Removes the plain files of this user's in `folder` and then the folder
// when it is left empty.
void removeStagingFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string path = entry.path().string();
        if (leftByThisUser(path)) ::unlink(path.c_str());
    }
    ::rmdir(folder.c_str());
}

}  // namespace

bool leftByThisUser(const std::string& path, bool folder) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 &&
           (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) && info.st_uid == ::geteuid();
}

void removeKilledRunsLeftovers(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string path = entry.path().string();
        if (stagingFolderName(name)) {
            if (leftByThisUser(path, true)) removeStagingFolder(path);
        } else if (partialOf(name, "_Form16.PDF") || partialOf(name, "_Form12BA.PDF") ||
                   partialOf(name, kSigningList)) {
            if (leftByThisUser(path)) ::unlink(path.c_str());
        }
    }
}

StagingFolder::StagingFolder(const std::string& exportPath)
    : path_(os::joinPath(exportPath, std::string(kStagingStem) + ".XXXXXX")) {
    if (!::mkdtemp(path_.data())) {
        const int error = errno;
        if (os::isNoRoom(error)) os::raiseWriteError(path_, error);
        os::raiseFileError(error, true);
    }
}

StagingFolder::~StagingFolder() {
    removeStagingFolder(path_);
}

std::string StagingFolder::file(const std::string& name) const {
    return os::joinPath(path_, name);
}

}  // namespace tds::certificate_export
