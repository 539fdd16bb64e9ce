// tds init's folder: made whole or left as it was, never written through a
// link, and told truly what was placed and what was kept.
#include "apps/tds/folder_init.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "apps/tds/host_connection.h"
#include "testing/db_fixture.h"
#include "testing/failing_disk.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;

class FolderInitTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder.file(name); }
    HostFiles filesOf(const std::string& name) const {
        return hostFiles(path(name), kDemoAssessmentYear);
    }
    // Every name under the folder, with a file's size or a link's target.
    std::set<std::string> contents(const std::string& name) const {
        std::set<std::string> found;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path(name), ec))) return found;
        for (const auto& entry : fs::recursive_directory_iterator(path(name))) {
            std::string what = entry.path().lexically_relative(path(name)).string();
            if (entry.is_symlink())
                what += " -> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                what += ": " + std::to_string(entry.file_size()) + " bytes";
            found.insert(what);
        }
        return found;
    }
    std::string refusal(const std::string& name) {
        try {
            initFolder(filesOf(name), kDemoAssessmentYear);
        } catch (const HostFolderError& e) {
            return e.what();
        }
        ADD_FAILURE() << name << " was made";
        return "";
    }

    tds::testing::TempFolder folder;
};

// A disk that fails while the databases are made: the run takes back the
// files and the folders it made, and the folder is as it was; the same
// command then makes it whole. So does a disk that fills at the run's last
// writes, where the databases' logs are folded back into their files.
TEST_F(FolderInitTest, AFailureHalfWayLeavesTheFolderAsItWas) {
    long writes = 0;
    {
        tds::testing::FailingDisk disk;
        initFolder(filesOf("counted"), kDemoAssessmentYear);
        writes = disk.writes();
    }
    ASSERT_GT(writes, 3);
    fs::create_directories(path("mine"));
    std::ofstream(path("mine/payroll.txt")) << "the user's own";
    // The first write, writes well inside the making of the databases, and
    // the last, which folds the logs back into the files.
    for (const long at : {1L, writes / 4, writes / 2, writes}) {
        SCOPED_TRACE(at);
        const std::set<std::string> before = contents("mine");
        for (const char* name : {"mine", "new/deeper"}) {
            tds::testing::FailingDisk disk;
            disk.failWrite(at, tds::testing::FailingDisk::Failure::DiskFull);
            const std::string message = refusal(name);
            EXPECT_NE(message.find("the folder was left as it was"), std::string::npos) << message;
            EXPECT_TRUE(disk.failed()) << name;
        }
        EXPECT_EQ(contents("mine"), before);
        EXPECT_FALSE(fs::exists(path("new")));  // the folders it made went too
    }
    const auto made = initFolder(filesOf("mine"), kDemoAssessmentYear);
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(contents("mine").count("payroll.txt: 14 bytes"), 1u);
}

// What is under a name the run would write is looked at first: anything in
// the way of a database, and a folder or a link to nowhere where the settings
// file or the template goes, is refused before anything is made, and nothing
// is made through a link.
TEST_F(FolderInitTest, WhatIsInTheWayIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        const char* in;  // relative name of what is planted
        const char* kind;
        const char* words;
    } cases[] = {
        {"dangling-db", "company.db", "link", "holds files in the way of its databases"},
        {"left-log", "temp.db-wal", "file", "holds files in the way of its databases"},
        {"template-folder", "FormatQ4.ss7", "folder",
         "FormatQ4.ss7' is a folder, not the return workbook template"},
        {"settings-link", "Qelvarpayvalues.ini", "link", "Qelvarpayvalues.ini' is a link to '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(path(c.name));
        const std::string planted = path(c.name) + "/" + c.in;
        const std::string nowhere = path(std::string(c.name) + "-target");
        if (std::string(c.kind) == "link")
            fs::create_symlink(nowhere, planted);
        else if (std::string(c.kind) == "folder")
            fs::create_directories(planted);
        else
            std::ofstream(planted) << "left behind";
        const std::set<std::string> before = contents(c.name);
        const std::string message = refusal(c.name);
        EXPECT_NE(message.find(c.words), std::string::npos) << message;
        EXPECT_NE(message.find("nothing was changed"), std::string::npos) << message;
        EXPECT_EQ(contents(c.name), before);
        EXPECT_FALSE(fs::exists(nowhere)) << "written through the link";
    }
}

// A settings file and a template already in the folder (a plain file, or a
// link to one) are kept and said to be kept; what the run makes is said to
// be made.
TEST_F(FolderInitTest, WhatWasPlacedAndWhatWasKeptIsToldTruly) {
    fs::create_directories(path("kept"));
    std::ofstream(path("settings.ini")) << "TDSMARCHTOFEB=YES\n";
    fs::create_symlink(path("settings.ini"), path("kept/Qelvarpayvalues.ini"));
    std::ofstream(path("kept/FormatQ4.ss7")) << "the office's own template";
    const auto kept = initFolder(filesOf("kept"), kDemoAssessmentYear);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[3].what,
              "the settings file, kept as it was (a link to '" + path("settings.ini") + "')");
    EXPECT_EQ(kept[4].what, "the return workbook template, kept as it was");
    EXPECT_EQ(contents("kept").count("FormatQ4.ss7: 25 bytes"), 1u);

    const auto made = initFolder(filesOf("new"), kDemoAssessmentYear);
    EXPECT_EQ(made[3].what, "the settings file, new and empty");
    EXPECT_EQ(made[4].what, "the return workbook template, placed");
    for (const auto& file : {made[3], made[4]})
        EXPECT_EQ(fs::status(file.path).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << file.path;
}

}  // namespace
}  // namespace tds::app
