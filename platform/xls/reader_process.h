#pragma once
// Running the reader program on one file: started with posix_spawn (a large
// desktop process is not copied, and no copy of a process with other threads
// waits on a lock one of them held), handed only the workbook's path, an
// empty input and the pipe it writes to (every other descriptor of the
// caller is closed in it), and ended at once when the caller stops waiting
// or the time limit comes. The program bounds its own memory and processor
// time (xls_read_program.cpp).
#include <chrono>
#include <functional>
#include <string>

namespace tds::xls {

struct ReaderRun {
    int startError = 0;     // the errno of a failed start (0: it started)
    bool timedOut = false;  // ended by the time limit
    std::string output;     // everything it wrote
    int status = 0;         // its wait status once it ended
};

// Starts `program` with `path` and waits, at most `limit`, until it closes
// its output and ends. `whileWaiting` runs at once and then every few
// hundredths of a second; what it throws ends the program (killed and
// waited for) and goes on to the caller.
ReaderRun runReader(const std::string& program, const std::string& path,
                    std::chrono::milliseconds limit, const std::function<void()>& whileWaiting);

}  // namespace tds::xls
