// The stand-in host's two heavy commands end to end, as a person runs them:
// `tds demo --employees N` (fill the demo employer and project it) and then
// `tds project <folder> --csv` on what the demo made (check the folder, run
// the projection, print the CSV), each in a process of its own. Per command
// and size: the seconds it took, employees per second, and its peak memory
// (the largest resident set the kernel saw, from wait4). At the end, for
// each command, the peak at the largest size over the peak at the smallest.
//
//   bench_commands [employees ...]   (default 10000 50000)
//
// Run it from a Release build; the folders are made in the private temp
// folder and removed afterwards. Standard output of the commands is thrown
// away; their standard error is kept and shown when a command fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/temp_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measure {
    double seconds = 0;
    long peakKb = 0;
};

// Runs the tds program with `arguments`, its output to /dev/null and its
// errors to `errors`; exits the benchmark when it fails.
Measure runTds(const std::vector<std::string>& arguments, const std::string& errors) {
    std::vector<std::string> all = {TDS_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, all[0].c_str(), &files, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", all[0].c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(errors);
        std::fprintf(stderr, "tds %s failed:\n%s\n", arguments.front().c_str(),
                     std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        std::exit(1);
    }
    return m;
}

void print(const char* command, int employees, const Measure& m) {
    std::printf("%-8s %9d %9.1f %12.0f %10.1f\n", command, employees, m.seconds,
                employees / m.seconds, m.peakKb / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 50000};
    const fs::path root = fs::path(tds::os::privateTempFolder()) / "bench-commands";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string errors = (root / "errors.txt").string();

    std::printf("%-8s %9s %9s %12s %10s\n", "command", "employees", "seconds", "employees/s",
                "peak MB");
    std::vector<Measure> demo, project;
    for (int n : sizes) {
        const std::string folder = (root / ("demo-" + std::to_string(n))).string();
        demo.push_back(runTds({"demo", folder, "--employees", std::to_string(n)}, errors));
        print("demo", n, demo.back());
        project.push_back(runTds({"project", folder, "--csv"}, errors));
        print("project", n, project.back());
        fs::remove_all(folder);
    }
    if (sizes.size() > 1) {
        std::printf("peak memory at %d / at %d: demo %.2f, project %.2f\n", sizes.back(),
                    sizes.front(), double(demo.back().peakKb) / demo.front().peakKb,
                    double(project.back().peakKb) / project.front().peakKb);
    }
    fs::remove_all(root);
    return 0;
}
