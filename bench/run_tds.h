// Runs the stand-in host program as a benchmark's child process.
#pragma once

#include <string>
#include <vector>

namespace tds::bench {

// What one run of a child program cost.
struct TdsRun {
    double seconds = 0;      // wall time
    double cpuSeconds = 0;   // user and system time of the child
    long peakKb = 0;         // the largest resident set the kernel saw
    bool succeeded = false;  // it exited with status 0
};

// Runs `argv` (the program first) with its standard output written to
// `output` and its standard error to `errors` (each thrown away when empty),
// and waits for it. A program that cannot be started ends the benchmark.
TdsRun runChild(const std::vector<std::string>& argv, const std::string& output,
                const std::string& errors);

// Runs TDS_PROGRAM with `arguments`, its standard output thrown away and its
// standard error written to `errors` (thrown away when empty). A run that
// fails ends the benchmark, showing what the program wrote to `errors`.
TdsRun runTds(const std::vector<std::string>& arguments, const std::string& errors = "");

}  // namespace tds::bench
