#pragma once
// What the tests of tds gui share: the demo folder in a folder of the test's
// own, and where their screenshots go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/tds/demo_folder_fixture_test.h"

namespace tds::app {

// A copy of the folder tds demo makes (its employer of 40 people, or
// `employees`, `months` payroll months processed), in a new folder named
// after the running test.
inline std::filesystem::path makeDemoFolder(const std::string& prefix,
                                            int months = kDefaultDemoMonths,
                                            int employees = demotest::kEmployees) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) /
                            (prefix + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    demotest::copyDemoFolder(months, folder.string(), employees);
    return folder;
}

// A PNG file for a screenshot: in the folder TDS_SCREENSHOTS names, else the
// temporary folder.
inline std::string screenshotFile(const std::string& name) {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("TDS_SCREENSHOTS");
    const fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
    fs::create_directories(out);
    return (out / (name + ".png")).string();
}

}  // namespace tds::app
