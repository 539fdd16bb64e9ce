#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/os/component_folder.h"
#include "platform/vb/vb_error.h"
#include "testing/vb_error_number.h"

namespace fs = std::filesystem;

namespace tds {
namespace {

// The component sits in <root>/top/mid/component; the fall-back file is in
// <root>/top, two folders up.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings_file_test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(componentDir());
        os::setComponentFolder(componentDir().string());
    }
    void TearDown() override {
        os::setComponentFolder("");
        fs::permissions(componentDir(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    fs::path componentDir() const { return root_ / "top" / "mid" / "component"; }
    fs::path firstFile() const { return componentDir() / "Qelvarpayvalues.ini"; }
    fs::path secondFile() const { return root_ / "top" / "Qelvarpayvalues.ini"; }
    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path root_;
};

TEST_F(SettingsFileTest, OnlyTheFileBesideTheComponentIsCreated) {
    // Nothing is made two folders up: a file there would change the tax
    // settings of every component below it.
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "");
    ASSERT_TRUE(fs::exists(firstFile()));
    EXPECT_EQ(fs::file_size(firstFile()), 0u);
    EXPECT_FALSE(fs::exists(secondFile()));

    // Once someone puts the fall-back there, it is read.
    write(secondFile(), "ONSPOTDED=yes\n");
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "YES");
}

TEST_F(SettingsFileTest, FallBackThatExistsButCannotBeReadRaisesAnError) {
    fs::create_directory(secondFile());  // a folder where the file should be
    EXPECT_EQ(tds::testing::vbErrorNumber([] { GetPayValue("ONSPOTDED"); }),
              vb::kPathFileAccessError);
    write(firstFile(), "ONSPOTDED=NO\n");  // the first file answers: the second is not read
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "NO");
}

TEST_F(SettingsFileTest, ReadingRulesOfOneFile) {
    write(firstFile(),
          "[General]\n"
          "; a comment\n"
          "TransportExempt=yes\n"
          "  nearestnot10-0910 = yes\n"
          "ONSPOTDED=YES \n"
          "T30Definition= dt31 \n"
          "FORMULA=A=B\n"
          "DigitalSign=Yes\n"
          "DIGITALSIGN=NO\n"
          "\tTABBED=YES\n"
          "   \n"
          "SMTPPORT=587\n"
          "\n"
          "AFTERBLANK=YES\n");
    write(secondFile(), "");
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"TransportExempt", "YES"},     // value upper-cased
        {"TRANSPORTEXEMPT", "YES"},     // keys compared without regard to case
        {"NEARESTNOT10-0910", " YES"},  // key trimmed of spaces, value not trimmed
        {"ONSPOTDED", "YES "},          // trailing blank kept: no caller takes it for YES
        {"T30Definition", " DT31 "},    //
        {"FORMULA", "A=B"},             // everything after the first "="
        {"DigitalSign", "YES"},         // the first occurrence counts
        {"TABBED", ""},                 // a tab is not trimmed from the key
        {"SMTPPORT", "587"},            // a line of blanks is not empty
        {"AFTERBLANK", ""},             // the first empty line ends the file
        {"[General]", ""},              // lines without "=" are skipped
        {" ONSPOTDED", ""},             // the wanted key is not trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(GetPayValue(c.key), c.expected) << c.key;
}

TEST_F(SettingsFileTest, SecondFileGivesWhatTheFirstDoesNot) {
    write(firstFile(), "ONSPOTDED=\nVARDHOLMHRA=no\n\nTDSMARCHTOFEB=YES\n");
    write(secondFile(), "ONSPOTDED=yes\nVARDHOLMHRA=YES\nTDSMARCHTOFEB=yes\nSMTPPORT=26\n");
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "YES");      // empty in the first file
    EXPECT_EQ(GetPayValue("VARDHOLMHRA"), "NO");     // the first file's value wins
    EXPECT_EQ(GetPayValue("TDSMARCHTOFEB"), "YES");  // after the empty line of the first file
    EXPECT_EQ(GetPayValue("SMTPPORT"), "26");        // only in the second file
    EXPECT_EQ(GetPayValue("ABSENT"), "");
}

TEST_F(SettingsFileTest, WindowsLineEndsDoNotReachTheValue) {
    write(firstFile(), "TransportExempt=YES\r\nSMTPPORT=587\r\n\r\nAFTER=YES\r\n");
    write(secondFile(), "");
    EXPECT_EQ(GetPayValue("TransportExempt"), "YES");
    EXPECT_EQ(GetPayValue("SMTPPORT"), "587");
    EXPECT_EQ(GetPayValue("AFTER"), "");  // the CR LF line is the empty line
}

TEST_F(SettingsFileTest, LastLineWithoutLineBreakAndNulBytes) {
    write(firstFile(), std::string("BIN=a\0b\n", 8) + "LAST=end");
    write(secondFile(), "");
    EXPECT_EQ(GetPayValue("LAST"), "END");
    EXPECT_EQ(GetPayValue("BIN"), std::string("A\0B", 3));
}

// Something other than a plain file under the name is refused at once, with
// the file's path in the message: a folder, a pipe (which would hold the
// reader forever) and a link to nowhere (whose target would be created
// outside the folder). A link to a plain file is read.
TEST_F(SettingsFileTest, WhatIsNotAPlainFileIsRefusedByName) {
    const fs::path outside = root_ / "outside" / "target.ini";
    fs::create_directories(outside.parent_path());
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to nowhere", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
    };
    write(secondFile(), "ONSPOTDED=YES\n");
    ::alarm(60);  // a reader held by the pipe ends the test program instead of hanging it
    for (const Case& c : cases) {
        c.plant(firstFile());
        // Someone writing into the pipe, so that a blocking read would wait.
        const int writer = fs::is_fifo(firstFile()) ? ::open(firstFile().c_str(), O_RDWR) : -1;
        try {
            GetPayValue("ONSPOTDED");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::kPathFileAccessError) << c.what;
            EXPECT_NE(e.description().find(firstFile().string()), std::string::npos)
                << c.what << ": " << e.description();
        }
        if (writer >= 0) ::close(writer);
        fs::remove(firstFile());
    }
    ::alarm(0);
    EXPECT_FALSE(fs::exists(outside));

    write(outside, "ONSPOTDED=NO\n");
    fs::create_symlink(outside, firstFile());
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "NO");
}

TEST_F(SettingsFileTest, TheFileMadeIsOwnerOnly) {
    EXPECT_EQ(GetPayValue("ONSPOTDED"), "");
    EXPECT_EQ(fs::status(firstFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsFileTest, FolderThatCannotHoldTheFileRaisesAnError) {
    os::setComponentFolder((root_ / "no" / "such" / "folder").string());
    try {
        GetPayValue("ONSPOTDED");
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kPathNotFound);
    }

    // A folder without write permission; root writes anywhere except in the
    // read-only system folder.
    std::string locked = componentDir().string();
    if (::geteuid() == 0) {
        if (!fs::is_directory("/sys")) GTEST_SKIP() << "no read-only folder for root";
        locked = "/sys";
    } else {
        fs::permissions(componentDir(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    os::setComponentFolder(locked);
    try {
        GetPayValue("ONSPOTDED");
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kPermissionDenied);
    }
}

}  // namespace
}  // namespace tds
