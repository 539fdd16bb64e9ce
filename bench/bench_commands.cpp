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
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/run_tds.h"
#include "platform/os/temp_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using Measure = tds::bench::TdsRun;
using tds::bench::runTds;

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
