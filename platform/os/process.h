#pragma once
// Starting other programs: always with an argument vector, never through a
// shell, so no argument is ever read as shell syntax.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tds::os {

struct SpawnOptions {
    bool wait = true;              // wait for the program and report its exit status
    std::string workingDirectory;  // empty: the current one
};

struct SpawnResult {
    bool started = false;  // false when the program could not be started
    int error = 0;         // the errno of a failed start
    pid_t pid = -1;        // the child's id (also when waited for)
    int exitStatus = -1;   // when waited for: the exit code, or 128 + signal number
};

// Starts arguments[0] (looked up on PATH when it holds no "/") with the whole
// vector as its arguments. An empty vector does not start anything.
SpawnResult spawnProcess(const std::vector<std::string>& arguments,
                         const SpawnOptions& options = {});

// Starts arguments[0] in a session of its own, as a grandchild whose parent
// ends at once: the program outlives this process, a terminal's interrupt
// does not reach it, and nothing is left for this process to wait for.
// `files` hands open descriptors over as {number in the program, descriptor
// here}; every other descriptor of this process that is marked close-on-exec
// stays behind. `started` tells whether the program itself was started (its
// `error` the errno of a failed start); `pid` is its id.
SpawnResult spawnDetached(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<int, int>>& files = {});

// A handle on a running process (a pidfd, closed by the caller) that becomes
// readable when the process ends and never refers to another process that
// is later given the same id; -1 when there is none.
int processHandle(pid_t pid);

// Waits for a child started without waiting; its exit status as above, -1
// when there is no such child.
int waitProcess(pid_t pid);

// Runs a program to its end and returns what it wrote to its standard
// output; nothing when it could not be started or did not end with status 0.
std::optional<std::string> programOutput(const std::vector<std::string>& arguments);

// Whether the desktop has a program that opens the file: the file's type
// (xdg-mime) has a default application.
bool desktopOpens(const std::string& target);

// Opens a file, folder or address with the desktop's program for it
// (xdg-open). Does not wait for that program; returns whether it started,
// false also when the desktop has no program for such a file (the person is
// then to be told where the file is). The opener program is replaceable for
// tests; one set is started without that question.
bool shellOpen(const std::string& target);
void setShellOpenProgram(std::vector<std::string> program);  // empty: xdg-open

// A print job handed to the system's print spooler.
struct SpoolJob {
    std::string printer;  // "" the default printer
    std::string title;    // the job's name
    int copies = 1;
    bool collate = true;   // copies of the whole document one after another
    std::string sides;     // "" as the printer is set, or "one-sided",
                           // "two-sided-long-edge", "two-sided-short-edge"
    bool reverse = false;  // the last page printed first
};

// Hands a PDF file to the print spooler (CUPS's lp) and waits until it has
// taken its copy of the file. Empty when it did; else why not, in words a
// person can read. The spooler program is replaceable for tests: the
// arguments follow it, the file's path last.
std::string spoolToPrinter(const std::string& pdfPath, const SpoolJob& job);
void setSpoolProgram(std::vector<std::string> program);  // empty: lp

}  // namespace tds::os
