#include "core/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

// The whole text of the file. A missing file is created empty when `create`
// is set, else it reads as empty text.
std::string readFile(const std::string& path, bool create) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0 && !create && (errno == ENOENT || errno == ENOTDIR)) return {};
    if (fd < 0) os::raiseFileError(errno, true);
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            os::raiseFileError(error);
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
