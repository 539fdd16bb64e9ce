/*
 * Starts a child process, waits for it and measures its wall time, CPU time and peak memory. The
 * general runner hands a failed exit back to its caller; the one for TDS_PROGRAM builds on it and
 * ends the benchmark instead, first printing what the child left in the errors file. That text is
 * available only when a file was named, since otherwise it went to /dev/null.
 */
#include "bench/run_tds.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace tds::bench {

namespace {
double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}
}  // namespace

TdsRun runChild(const std::vector<std::string>& arguments, const std::string& output,
                const std::string& errors) {
    std::vector<std::string> all = arguments;
    // These pointers lead into the strings of the local copy, which must therefore stay unchanged
    // until the spawn.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO,
                                     output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO,
                                     errors.empty() ? "/dev/null" : errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, all[0].c_str(), &files, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", all[0].c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone, whereas getrusage with RUSAGE_CHILDREN would mix
    // in earlier runs.
    wait4(pid, &status, 0, &usage);
    TdsRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    // A child killed by a signal has no exit status, so it counts as failed too.
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

TdsRun runTds(const std::vector<std::string>& arguments, const std::string& errors) {
    std::vector<std::string> all = {TDS_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const TdsRun run = runChild(all, "", errors);
    if (!run.succeeded) {
        std::string written;
        if (!errors.empty()) {
            std::ifstream in(errors);
            written = std::string(std::istreambuf_iterator<char>(in), {});
        }
        std::fprintf(stderr, "tds %s failed:\n%s\n", arguments.front().c_str(), written.c_str());
        std::exit(1);
    }
    return run;
}

}  // namespace tds::bench
