#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

// A file error with the settings file's full path: a person must learn
// which file is in the way.
vb::VbError naming(const vb::VbError& e, const std::string& path) {
    return vb::VbError(e.number(), e.description() + ": " + path);
}

[[noreturn]] void raiseFor(const std::string& path, int errorNumber) {
    try {
        os::raiseFileError(errorNumber, true);
    } catch (const vb::VbError& e) {
        throw naming(e, path);
    }
}

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
    throw vb::VbError(vb::kPathFileAccessError, "The settings file " + path + " " + what);
}

// The whole text of the file. A missing file is created empty (owner-only,
// never through a link) when `create` is set, else it reads as empty text.
// Only a regular file is read: a folder, a pipe or a device under the name is
// refused by name, and the open never waits (a pipe would hold it forever).
std::string readFile(const std::string& path, bool create) {
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) break;
        const int error = errno;
        if (error == ENOTDIR && !create) return {};
        if (error != ENOENT || attempt > 0) raiseFor(path, error);
        if (!create) return {};
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            refuse(path, "is a link to a file that does not exist; no file is made through a link");
        try {
            os::writeNewFile(path, "");
            return {};
        } catch (const vb::VbError& e) {
            // Made by someone else in the meantime: read what is there now.
            if (e.number() != vb::kFileAlreadyExists) throw naming(e, path);
        }
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        raiseFor(path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse(path, S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                           : "is not a plain file (a pipe or a device)");
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            raiseFor(path, error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string payValueInText(std::string_view text, std::string_view key) {
    const std::string wanted = vb::UCase(key);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A file written on Windows ends its lines with CR LF; the CR is part
        // of the line break, not of the value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;  // the first empty line ends the settings
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (vb::UCase(trimSpaces(line.substr(0, equals))) == wanted) {
            return vb::UCase(line.substr(equals + 1));
        }
    }
    return {};
}

std::string GetPayValue(std::string_view key) {
    const std::string folder = os::componentFolder();
    std::string result =
        payValueInText(readFile(os::joinPath(folder, kSettingsFileName), true), key);
    if (result.empty()) {
        // The shared file two folders up is read when someone put it there, but
        // never made: a file outside the component's folder is not ours to create.
        result = payValueInText(
            readFile(os::joinPath(os::joinPath(folder, "../.."), kSettingsFileName), false), key);
    }
    return result;
}

}  // namespace tds
