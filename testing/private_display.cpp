#include "testing/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace tds::testing {

XServer::XServer(bool resets) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = "cannot make a pipe for Xvfb";
        return;
    }
    std::vector<std::string> args = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                     "1280x1024x24", "-nolisten",  "tcp", "-dpi",    "96"};
    if (!resets) args.push_back("-noreset");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Neither of the test's own outputs: were the test to die, its runner
    // would otherwise wait on the server, which still held them, instead of
    // reporting the death.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed) {
        ::close(fds[0]);
        pid_ = 0;
        problem_ = "cannot start Xvfb (is the xvfb package installed?)";
        return;
    }
    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start";
        stop();
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() {
    stop();
}

void XServer::stopAnswering() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void XServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);  // a stopped server ends once it runs again
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
}

std::string startPrivateDisplay() {
    static const std::string result = [] {
        // Ended as the process ends.
        static XServer server;
        if (!server.problem().empty()) return server.problem();
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        return std::string();
    }();
    return result;
}

}  // namespace tds::testing
