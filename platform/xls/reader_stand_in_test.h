#pragma once
// Stand-ins for the workbook reader program (XlsWorkbook::setStandInReader):
// small shell scripts in a test's folder, one that answers as a broken or
// slow reader would, and one that holds the reading until the test lets it
// go on to the package's own reader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/files.h"
#include "platform/xls/reader_place.h"

namespace tds::xls::xlstest {

// A script `name` in `folder` running `body` (sh), ready to run; its path.
inline std::string standInReader(const std::string& folder, const std::string& name,
                                 const std::string& body) {
    const std::string program = folder + "/" + name;
    os::writeText(program, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

// A reader that never ends: it writes its process id (and a newline) to
// `pidFile`, then waits on a pipe nobody writes. Only the shell's own
// commands run, so it needs no program on the PATH.
inline std::string hungReader(const std::string& folder, const std::string& pidFile) {
    const std::string never = folder + "/never-written";
    ::mkfifo(never.c_str(), 0600);
    return standInReader(folder, "hung-reader",
                         "echo $$ > '" + pidFile + "'\nread x < '" + never + "'");
}

// The process id a hung reader wrote, once it is written whole; 0 before.
inline pid_t hungReaderId(const std::string& pidFile) {
    if (!os::fileExists(pidFile)) return 0;
    const std::string text = os::readAllText(pidFile);
    return text.ends_with("\n") ? static_cast<pid_t>(std::stol(text)) : 0;
}

// A reader that waits, before the package's reader reads, until release().
class HeldReader {
  public:
    explicit HeldReader(const std::string& folder) : fifo_(folder + "/release") {
        ::mkfifo(fifo_.c_str(), 0600);
        program = standInReader(folder, "held-reader",
                                "read x < '" + fifo_ + "'\nexec '" +
                                    findReaderProgram(readingModule()).path + "' \"$@\"");
    }
    ~HeldReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldReader(const HeldReader&) = delete;
    HeldReader& operator=(const HeldReader&) = delete;
    // Lets the reading go on (the pipe stays open until the end, so the line
    // waits for the reader however late it opens its end).
    void release() const {
        if (fd_ < 0) fd_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
        (void)!::write(fd_, "x\n", 2);
    }

    std::string program;

  private:
    std::string fifo_;
    mutable int fd_ = -1;
};

}  // namespace tds::xls::xlstest
