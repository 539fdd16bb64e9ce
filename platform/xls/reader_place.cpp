#include "platform/xls/reader_place.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tds::xls {

namespace {

namespace fs = std::filesystem;

constexpr const char* kReaderName = "kestrum-xls-read";

// A marker of this file's code, to find the program or library it was
// linked into.
void whereThisCodeLies() {}

// Whether `folder` is the install folder `installed` of some installation:
// its last folders are those `installed` names (or it is that folder, when
// the build was given it whole).
bool isInstallFolder(const fs::path& folder, const fs::path& installed) {
    if (installed.empty()) return false;
    if (installed.is_absolute()) return folder == installed.lexically_normal();
    std::vector<fs::path> wanted(installed.begin(), installed.end());
    std::vector<fs::path> have(folder.begin(), folder.end());
    // The installation's top is a folder of its own, never "/" itself.
    if (have.size() <= wanted.size() + 1) return false;
    return std::equal(wanted.rbegin(), wanted.rend(), have.rbegin());
}

// Whether `module` lies inside `tree`.
bool liesIn(const fs::path& module, const fs::path& tree) {
    auto [end, at] = std::mismatch(tree.begin(), tree.end(), module.begin(), module.end());
    return end == tree.end() && at != module.end();
}

}  // namespace

InstallFolders installFolders() {
    return {TDS_XLS_LIBDIR, TDS_XLS_BINDIR, TDS_XLS_LIBEXECDIR};
}

std::vector<std::string> readerProgramPlaces(const std::string& module) {
    const fs::path file = fs::path(module).lexically_normal();
    const fs::path folder = file.parent_path();
    std::vector<std::string> places;
    if (isInstallFolder(folder, TDS_XLS_LIBDIR))
        places.push_back((folder / TDS_XLS_READER_FROM_LIB).lexically_normal().string());
    else if (isInstallFolder(folder, TDS_XLS_BINDIR))
        places.push_back((folder / TDS_XLS_READER_FROM_BIN).lexically_normal().string());
    // The build tree's own, for code that lies in it (its place as the build
    // made it, resolved as the module's path is).
    std::error_code ec;
    const fs::path tree = fs::weakly_canonical(readerBuildTree(), ec);
    if (!ec && liesIn(file, tree)) {
        const std::string built = (tree / TDS_XLS_LIBEXECDIR / kReaderName).string();
        if (std::find(places.begin(), places.end(), built) == places.end()) places.push_back(built);
    }
    return places;
}

std::string readingModule() {
    std::error_code ec;
    fs::path module;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&whereThisCodeLies), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/')
        module = info.dli_fname;
    else
        module = fs::read_symlink("/proc/self/exe", ec);
    return fs::weakly_canonical(module, ec).string();
}

ReaderProgram findReaderProgram(const std::string& module) {
    ReaderProgram found;
    const std::vector<std::string> places = readerProgramPlaces(module);
    for (const std::string& place : places) {
        std::error_code ec;
        const fs::file_status status = fs::status(place, ec);
        if (!fs::exists(status)) continue;
        // The first file there is the one: a reader present but not fit to
        // run is named as such, not passed over for another.
        found.path = place;
        if (!fs::is_regular_file(status))
            found.unusable = "it is not a program file";
        else if (::access(place.c_str(), X_OK) != 0)
            found.unusable = std::strerror(errno);
        return found;
    }
    if (places.empty()) {
        const InstallFolders folders = installFolders();
        found.lookedFor = "the code reading it (" + module + ") lies neither in the " +
                          folders.lib + " or " + folders.bin +
                          " folder of an installation, whose " + folders.libexec +
                          " holds the reader, nor in the build tree " + readerBuildTree();
    } else {
        found.lookedFor = places.size() == 1
                              ? "there is no " + places[0]
                              : "there is neither " + places[0] + " nor " + places[1];
    }
    return found;
}

}  // namespace tds::xls
