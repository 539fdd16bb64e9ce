#pragma once
// What the tests of tds gui share: a demo employer in a folder of the test's
// own, and where their screenshots go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"

namespace tds::app {

// Makes a new folder named after the running test and fills the demo employer
// of `employees` people into it; returns the folder and, in `months`, the
// payroll months loaded.
inline std::filesystem::path makeDemoFolder(const std::string& prefix,
                                            int employees = kDefaultDemoEmployees,
                                            std::vector<std::string>* months = nullptr) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) /
                            (prefix + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const HostFiles files = hostFiles(folder.string(), kDemoAssessmentYear);
    std::ofstream(files.settings) << demoSettingsText();
    HostDatabases dbs = createHostDatabases(files, kDemoAssessmentYear);
    std::vector<std::string> loaded = fillDemoEmployer(dbs, employees);
    if (months) *months = std::move(loaded);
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
