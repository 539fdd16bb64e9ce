/*
 * Programs are run in three ways here: spawnProcess starts a direct child with posix_spawnp,
 * programOutput does so with standard output on a pipe, and spawnDetached forks twice so that the
 * program is no child of this process. A direct child has to be collected once through
 * waitProcess, by the function itself or, after a start without waiting, by the caller. shellOpen
 * and spoolToPrinter build an argument vector on top of these. Their program overrides sit in
 * function-local statics without a lock, so they are to be set while no other thread opens or
 * prints.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tds::os {
namespace {

// A detached start hands over at most this many descriptors, moved above
// kFirstFreeFile on their way.
constexpr std::size_t kMaxHandedFiles = 16;
constexpr int kFirstFreeFile = 64;

std::vector<std::string>& spoolProgram() {
    static std::vector<std::string> program;
    return program;
}

std::vector<std::string>& shellOpenProgram() {
    static std::vector<std::string> program;
    return program;
}

// Exit code 3 gives 3; death by signal 9 gives 137, which a program exiting with 137 would give
// too.
int statusFrom(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// The pointers borrow the strings' storage, so `arguments` must outlive the result unchanged. The
// closing null is how exec finds the end of the list.
std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

SpawnResult spawnProcess(const std::vector<std::string>& arguments, const SpawnOptions& options) {
    SpawnResult result;
    if (arguments.empty() || arguments.front().empty()) {
        result.error = EINVAL;
        return result;
    }
    auto argv = argumentPointers(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.error = error;
        return result;
    }
    result.started = true;
    result.pid = pid;
    // Without waiting, exitStatus stays -1 and the ended child remains a zombie until
    // waitProcess(result.pid) is called.
    if (options.wait) result.exitStatus = waitProcess(pid);
    return result;
}

SpawnResult spawnDetached(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<int, int>>& files) {
    SpawnResult result;
    if (arguments.empty() || arguments.front().empty()) {
        result.error = EINVAL;
        return result;
    }
    // `moved` in the grandchild is a fixed array, since nothing may be allocated after the fork:
    // 16 files pass, 17 are refused before anything is started.
    if (files.size() > kMaxHandedFiles) {
        result.error = EINVAL;
        return result;
    }
    auto argv = argumentPointers(arguments);
    // The grandchild's id comes back through one pipe; a failed exec's errno
    // through the other, which closes unread when the exec succeeds.
    int idPipe[2];
    int errorPipe[2];
    if (::pipe2(idPipe, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.error = errno;
        ::close(idPipe[0]);
        ::close(idPipe[1]);
        return result;
    }
    // Only async-signal-safe calls between fork and exec: this process may
    // have other threads.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // The first child leads the new session and exits at once. The grandchild is therefore
        // adopted by the system, and, not being the session leader, does not gain a controlling
        // terminal by opening one.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // Everything moved out of the way first, so no descriptor is
            // overwritten by another's new number before it is copied.
            const int report = ::fcntl(errorPipe[1], F_DUPFD_CLOEXEC, kFirstFreeFile);
            int moved[kMaxHandedFiles];
            // With files {3, 4} and {4, 3}, a direct dup2 onto 3 would lose the old 3 before it is
            // copied. Copies at 64 and up keep both, as long as the requested numbers stay below
            // 64.
            for (std::size_t i = 0; i < files.size(); ++i)
                moved[i] = ::fcntl(files[i].second, F_DUPFD_CLOEXEC, kFirstFreeFile);
            bool handed = report >= 0;
            // dup2 leaves close-on-exec off on the new number, so the program keeps these while
            // the copies above 64 close at exec.
            for (std::size_t i = 0; handed && i < files.size(); ++i)
                handed = moved[i] >= 0 && ::dup2(moved[i], files[i].first) >= 0;
            if (handed) ::execvp(argv[0], argv.data());
            // Reached only when a descriptor could not be handed over or execvp returned, which it
            // does only on failure.
            int error = errno;
            (void)!::write(report >= 0 ? report : errorPipe[1], &error, sizeof error);
            ::_exit(127);
        }
        (void)!::write(idPipe[1], &grandchild, sizeof grandchild);
        if (grandchild < 0) {
            int error = errno;
            (void)!::write(errorPipe[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(idPipe[1]);
    ::close(errorPipe[1]);
    if (child < 0) {
        result.error = errno;
        ::close(idPipe[0]);
        ::close(errorPipe[0]);
        return result;
    }
    int status = 0;
    // The wait is short: the first child ends right after its small writes, whatever the program
    // does.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t grandchild = -1;
    while (::read(idPipe[0], &grandchild, sizeof grandchild) < 0 && errno == EINTR) {
    }
    ::close(idPipe[0]);
    int error = 0;
    ssize_t got;
    // Blocks until the grandchild execs or reports. End of file can come only because this process
    // has already closed its own write end.
    while ((got = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    result.started = got == 0 && grandchild > 0;
    // A missing program gives got == 4 and error ENOENT. ECHILD stands for no report and no id, as
    // when the first child died early.
    result.error = result.started ? 0 : (got > 0 ? error : ECHILD);
    result.pid = result.started ? grandchild : -1;
    return result;
}

int processHandle(pid_t pid) {
    // Called directly: Debian 12's C library declares pidfd_open without C linkage.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// `pid` must be positive, because waitpid takes zero and negative values as groups of children. A
// successful wait frees the id, so a second call for the same child returns -1.
int waitProcess(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) >= 0) return statusFrom(status);
        if (errno != EINTR) return -1;
    }
}

std::optional<std::string> programOutput(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty()) return std::nullopt;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 1 survives exec, while both original pipe ends close there.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto argv = argumentPointers(arguments);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (error == 0) {
        char buffer[4096];
        // Output is drained before the wait; a child with more output than the pipe holds would
        // otherwise block forever.
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(out[0]);
    // After a failed start there is no child, so the order of this test keeps waitProcess from
    // being called.
    if (error != 0 || waitProcess(pid) != 0) return std::nullopt;
    return text;
}

bool desktopOpens(const std::string& target) {
    auto trimmed = [](std::optional<std::string> text) {
        if (!text) return std::string();
        while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back())))
            text->pop_back();
        return *text;
    };
    // The newline has to go, as in "application/pdf\n", because the type becomes an argument of
    // the second query. A failed query counts as an empty answer.
    const std::string type = trimmed(programOutput({"xdg-mime", "query", "filetype", target}));
    if (type.empty()) return false;
    return !trimmed(programOutput({"xdg-mime", "query", "default", type})).empty();
}

bool shellOpen(const std::string& target) {
    // A copy, so the target appended below does not stay in the override.
    std::vector<std::string> arguments = shellOpenProgram();
    if (arguments.empty()) {
        // xdg-open starts even where nothing opens the file (and then fails
        // with nobody to see it): the desktop is asked first.
        if (!desktopOpens(target)) return false;
        arguments = {"xdg-open"};
    }
    arguments.push_back(target);
    return spawnDetached(arguments).started;
}

void setShellOpenProgram(std::vector<std::string> program) {
    shellOpenProgram() = std::move(program);
}

std::string spoolToPrinter(const std::string& pdfPath, const SpoolJob& job) {
    std::vector<std::string> arguments = spoolProgram();
    if (arguments.empty()) arguments = {"lp"};
    const std::string program = arguments.front();
    if (!job.printer.empty()) arguments.insert(arguments.end(), {"-d", job.printer});
    if (!job.title.empty()) arguments.insert(arguments.end(), {"-t", job.title});
    // Three uncollated copies add "-n 3 -o collate=false"; one copy or fewer adds neither option.
    if (job.copies > 1) {
        arguments.insert(arguments.end(), {"-n", std::to_string(job.copies)});
        arguments.insert(arguments.end(), {"-o", job.collate ? "collate=true" : "collate=false"});
    }
    if (!job.sides.empty()) arguments.insert(arguments.end(), {"-o", "sides=" + job.sides});
    if (job.reverse) arguments.insert(arguments.end(), {"-o", "outputorder=reverse"});
    // "--" ends the options, so a path starting with "-" is still taken as a file.
    arguments.insert(arguments.end(), {"--", pdfPath});
    const SpawnResult run = spawnProcess(arguments);
    if (!run.started)
        return "the print spooler (" + program +
               ") could not be started: " + std::strerror(run.error);
    // Also covers a spooler killed by a signal (128 and up) and a failed wait (-1).
    if (run.exitStatus != 0)
        return "the print spooler (" + program + ") refused the job (status " +
               std::to_string(run.exitStatus) + ")";
    return {};
}

void setSpoolProgram(std::vector<std::string> program) {
    spoolProgram() = std::move(program);
}

}  // namespace tds::os
