#include "platform/os/component_folder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace tds::os {
namespace {

std::string& overriddenFolder() {
    static std::string folder;
    return folder;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A relative folder is taken from the working folder of the moment, so the
// component keeps its folder when the working folder changes later.
std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    return withoutTrailingSlash(ec ? path : full.lexically_normal().string());
}

std::string loadedFileFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&componentFolder), &info) != 0 && info.dli_fname &&
        *info.dli_fname) {
        std::error_code ec;
        auto file = std::filesystem::canonical(info.dli_fname, ec);
        if (ec) file = std::filesystem::absolute(info.dli_fname, ec);
        if (!ec) return withoutTrailingSlash(file.parent_path().string());
    }
    // Nothing better known: the working folder.
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : withoutTrailingSlash(here.string());
}

}  // namespace

std::string componentFolder() {
    if (!overriddenFolder().empty()) return overriddenFolder();
    if (const char* fromEnvironment = std::getenv("TDS_COMPONENT_DIR");
        fromEnvironment && *fromEnvironment) {
        return withoutTrailingSlash(fromEnvironment);
    }
    static const std::string loaded = loadedFileFolder();
    return loaded;
}

void setComponentFolder(std::string path) {
    overriddenFolder() = path.empty() ? std::string() : absoluteFolder(path);
}

}  // namespace tds::os
