#include "platform/os/settings_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/os/files.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::os {
namespace {

// One stored value. The file holds one entry per line: application, section,
// key and value separated by tab characters, with "\\", "\t", "\n" and "\r"
// written as backslash escapes.
struct Entry {
    std::string app, section, key, value;
};

std::string& overriddenFile() {
    static std::string file;
    return file;
}

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += text[i];  // "\\" and anything unknown
        }
    }
    return out;
}

// Reads the entries of a store file's text; lines that are not four fields
// are ignored.
std::vector<Entry> parseStore(std::string_view text) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::string_view fields[4];
        size_t count = 0;
        while (count < 4) {
            size_t tab = line.find('\t');
            if (count == 3 || tab == std::string_view::npos) {
                fields[count++] = line;
                break;
            }
            fields[count++] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        if (count != 4 || fields[3].find('\t') != std::string_view::npos) continue;
        entries.push_back(
            {unescape(fields[0]), unescape(fields[1]), unescape(fields[2]), unescape(fields[3])});
    }
    return entries;
}

std::vector<Entry> loadStore() {
    const std::string file = settingsStoreFile();
    if (!fileExists(file)) return {};
    return parseStore(readAllText(file));
}

// Writes the store beside its final name and renames it into place, so a
// reader sees either the old or the new store, never half of one.
void saveStore(const std::vector<Entry>& entries) {
    const std::filesystem::path file = settingsStoreFile();
    createPrivateFolders(file.parent_path());
    std::string text;
    for (const auto& e : entries) {
        text += escape(e.app) + '\t' + escape(e.section) + '\t' + escape(e.key) + '\t' +
                escape(e.value) + '\n';
    }
    std::string pattern = file.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) raiseFileError(errno, true);
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            int error = errno;
            ::close(fd);
            ::unlink(name.data());
            raiseFileError(error);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(name.data(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(name.data());
        raiseFileError(error);
    }
}

auto findEntry(std::vector<Entry>& entries, std::string_view app, std::string_view section,
               std::string_view key) {
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return vb::EqualsIgnoreCase(e.app, app) && vb::EqualsIgnoreCase(e.section, section) &&
               vb::EqualsIgnoreCase(e.key, key);
    });
}

}  // namespace

// What the store keeps is nobody else's business, and a config folder is
// made so as the desktop's own rules ask.
void createPrivateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
        return;
    createPrivateFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) raiseFileError(errno, true);
}

std::string settingsStoreFile() {
    if (!overriddenFile().empty()) return overriddenFile();
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else {
        // Without $HOME the account's home is asked; the shared temporary
        // folder, where anyone could have made the folder first, is the
        // last resort of homeFolder() only.
        base = joinPath(homeFolder(), ".config");
    }
    return joinPath(joinPath(base, "kestrum"), "settings");
}

void setSettingsStoreFile(std::string path) {
    overriddenFile() = std::move(path);
}

std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    std::vector<Entry> entries;
    try {
        entries = loadStore();
    } catch (const vb::VbError&) {
        return std::string(defaultValue);
    }
    auto it = findEntry(entries, app, section, key);
    return it == entries.end() ? std::string(defaultValue) : it->value;
}

void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value) {
    std::vector<Entry> entries = loadStore();
    auto it = findEntry(entries, app, section, key);
    if (it != entries.end()) {
        it->value = std::string(value);
    } else {
        entries.push_back(
            {std::string(app), std::string(section), std::string(key), std::string(value)});
    }
    saveStore(entries);
}

void DeleteSetting(std::string_view app, std::string_view section, std::string_view key) {
    std::vector<Entry> entries = loadStore();
    auto it = findEntry(entries, app, section, key);
    if (it == entries.end()) return;
    entries.erase(it);
    saveStore(entries);
}

}  // namespace tds::os
