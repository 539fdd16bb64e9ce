#include "platform/xls/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/os/process.h"

extern char** environ;

namespace tds::xls {

namespace {

// How often a waiting window's events are let through while it waits.
constexpr int kWaitingTurnMs = 40;

// Waits until the reading process has closed its output and ended, keeping
// what it wrote; false when the time limit came first. `whileWaiting` runs
// at once and between the turns. A process that closes its output and goes
// on is waited for within the same limit.
bool waitForReader(int output, int handle, std::chrono::milliseconds limit,
                   const std::function<void()>& whileWaiting, std::string& data) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    char buffer[65536];
    bool closed = false, ended = handle < 0;
    while (!closed || !ended) {
        if (whileWaiting) whileWaiting();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        const long long turn = whileWaiting ? kWaitingTurnMs : 60000;
        pollfd p[2];
        nfds_t count = 0;
        if (!closed) p[count++] = {output, POLLIN, 0};
        if (!ended) p[count++] = {handle, POLLIN, 0};
        const int ready =
            ::poll(p, count, static_cast<int>(std::min<long long>(left.count(), turn)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;
        for (nfds_t i = 0; i < count; ++i) {
            if (p[i].revents == 0) continue;
            if (p[i].fd == handle) {
                ended = true;
                continue;
            }
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                closed = true;
            else
                data.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return true;
}

// posix_spawn's file actions and attributes, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ReaderRun runReader(const std::string& program, const std::string& path,
                    std::chrono::milliseconds limit, const std::function<void()>& whileWaiting) {
    ReaderRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.startError = errno;
        return run;
    }
    SpawnSetup setup;
    // Its input is empty, its output the pipe (a copy made by dup2 is not
    // closed on exec), its errors go where the caller's go, and every other
    // descriptor is closed: the caller's databases, sockets and files stay
    // behind, marked close-on-exec or not.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // Signals as a program started afresh has them, whatever the caller
    // blocks or ignores.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string programArgument = program, pathArgument = path;
    char* const arguments[] = {programArgument.data(), pathArgument.data(), nullptr};
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, arguments, environ);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        run.startError = error;
        return run;
    }
    // A handle that becomes readable when the program ends (none on a
    // kernel without one: its end is then waited for once its output closed).
    const int handle = os::processHandle(pid);
    auto end = [&](bool stop) {
        ::close(fds[0]);
        if (handle >= 0) ::close(handle);
        if (stop) ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    };
    bool closed = false;
    try {
        closed = waitForReader(fds[0], handle, limit, whileWaiting, run.output);
    } catch (...) {
        // What the waiting side raised (a Cancel) ends the reading at once.
        end(true);
        throw;
    }
    run.timedOut = !closed;
    run.status = end(!closed);
    return run;
}

}  // namespace tds::xls
