#include "platform/os/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tds::os {
namespace {

std::vector<std::string>& shellOpenProgram() {
    static std::vector<std::string> program;
    return program;
}

int statusFrom(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program as a grandchild whose parent ends at once, so nothing is
// left for this process to wait for; a pipe closed on exec tells whether the
// start succeeded.
SpawnResult startDetached(const std::vector<std::string>& arguments) {
    SpawnResult result;
    auto argv = argumentPointers(arguments);
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    pid_t child = ::fork();
    if (child < 0) {
        result.error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return result;
    }
    if (child == 0) {
        ::close(errorPipe[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execvp(argv[0], argv.data());
            int error = errno;
            (void)!::write(errorPipe[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            int error = errno;
            (void)!::write(errorPipe[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    result.started = got == 0;
    result.error = got == 0 ? 0 : error;
    return result;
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
    int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.error = error;
        return result;
    }
    result.started = true;
    result.pid = pid;
    if (options.wait) result.exitStatus = waitProcess(pid);
    return result;
}

int waitProcess(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) >= 0) return statusFrom(status);
        if (errno != EINTR) return -1;
    }
}

bool shellOpen(const std::string& target) {
    std::vector<std::string> arguments = shellOpenProgram();
    if (arguments.empty()) arguments = {"xdg-open"};
    arguments.push_back(target);
    return startDetached(arguments).started;
}

void setShellOpenProgram(std::vector<std::string> program) {
    shellOpenProgram() = std::move(program);
}

}  // namespace tds::os
