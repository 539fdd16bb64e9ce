#pragma once
// What the reader program writes to its caller, and what its exit status
// says. The output begins with a line that ties it to this library: the
// program's name, the form's number and the version of kestrum it was built
// with, so that a reader of another installation or version is named as
// such. A whole reading follows as counts and lengths (8-byte numbers) and
// bytes; a refusal as its message.
#include <optional>
#include <string>

namespace tds::xls {

// The reader program's exit statuses.
inline constexpr int kReadWhole = 0;
inline constexpr int kReadRefused = 2;
inline constexpr int kReadFailed = 3;
inline constexpr int kReadNotWritten = 4;
inline constexpr int kReadUsage = 64;

// The form of what the reader writes; a change of it changes this number.
inline constexpr int kReaderProtocol = 2;

// The first line the reader writes, with its newline.
std::string readerHeader();

// What a reader's output says of itself.
struct ReaderOutput {
    bool ours = false;     // it begins with a reader's first line
    std::string version;   // the kestrum version it names
    int protocol = 0;      // the form's number it names
    std::string body;      // what follows the first line
    bool matches() const;  // of this library's version and form
};
ReaderOutput readerOutput(const std::string& data);

}  // namespace tds::xls
