/*
 * Exercises makeWritableFolder against a real temporary directory: folders that can be made, paths
 * blocked by a file or a dangling link, and folders that refuse writing. The wording of failures
 * is tested too, partly by handing errno values straight to the two reason functions. Some checks
 * depend on the user running them, so root and ordinary users take different branches.
 */
#include "apps/tds/host_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace tds::app {
namespace {

// Gives each test a fresh directory of its own, with paths built below it by path(), and removes
// it afterwards.
class HostFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "host_folder_test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern holds the real path only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Gives back the write permission a test took away, so that the removal can clear the
        // folder. Tests that made no such folder fail here, and the error code absorbs that.
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }

    fs::path root_;
};

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A refusal says whether a user may not write, or the system will not.
bool saysItCannotBeWritten(const std::string& message) {
    for (const char* reason : {"you may not write there", "the file system is read-only"})
        if (message.find(reason) != std::string::npos) return true;
    return false;
}

TEST_F(HostFolderTest, NewAndExistingFoldersAreReadyAndLeftEmpty) {
    EXPECT_EQ(makeWritableFolder(path("a/b/c")), "");
    EXPECT_TRUE(fs::is_directory(path("a/b/c")));
    EXPECT_EQ(makeWritableFolder(path("a/b/c")), "");
    EXPECT_TRUE(fs::is_empty(path("a/b/c")));  // the write check leaves nothing behind
}

TEST_F(HostFolderTest, AFileInTheWayIsNamed) {
    // A link to nothing is named as one, for the folder and above it.
    fs::create_symlink(path("gone"), path("dangling"));
    // In the second path the link is a parent, so the search has to climb one level before it
    // meets the link. Both messages must name the link itself as the obstacle.
    for (const std::string& folder : {path("dangling"), path("dangling/sub")})
        EXPECT_EQ(makeWritableFolder(folder), "cannot create the folder '" + folder + "': '" +
                                                  path("dangling") + "' is a link to '" +
                                                  path("gone") + "', which does not exist")
            << folder;
    // The link's target must not have been created through the link.
    EXPECT_FALSE(fs::exists(path("gone")));
    std::ofstream(path("payroll.txt")) << "keep me";
    for (const std::string& folder : {path("payroll.txt"), path("payroll.txt/sub/deeper")}) {
        EXPECT_EQ(makeWritableFolder(folder), "cannot create the folder '" + folder + "': '" +
                                                  path("payroll.txt") + "' is a file, not a folder")
            << folder;
    }
    // Reads the file back to show that the refusals did not replace or empty it.
    std::ifstream kept(path("payroll.txt"));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(HostFolderTest, AFolderTheUserCannotWriteIsReportedSo) {
    // Root writes in any folder of its own; the system's kernel folder refuses
    // even root.
    std::string locked = path("locked");
    if (::geteuid() == 0) {
        if (!fs::is_directory("/sys")) GTEST_SKIP() << "no folder that refuses root";
        locked = "/sys";
    } else {
        fs::create_directory(locked);
        // Read and search stay allowed, so the folder is still recognised as one and the failure
        // comes from the attempt to create a file. The mode is then 0500, and the message ends
        // "the folder is yours, with the mode 0500".
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string message = makeWritableFolder(locked);
    EXPECT_TRUE(startsWith(message, "cannot write in the folder '" + locked + "': ")) << message;
    EXPECT_TRUE(saysItCannotBeWritten(message)) << message;
    if (::geteuid() != 0) {
        // A missing subfolder fails earlier, while being created, so it takes the other message
        // path and must give a reason too.
        EXPECT_TRUE(saysItCannotBeWritten(makeWritableFolder(locked + "/new")))
            << makeWritableFolder(locked + "/new");
    }
}

TEST(WriteFailureReason, PermissionAndReadOnlyFailuresSaySo) {
    struct Case {
        int error;
        const char* says;
    };
    // Each text is looked for as a part of the reason, not as the whole of it. The last case takes
    // the default branch, which lowers the first letter of the system's message.
    const Case cases[] = {
        {EACCES, "permission denied, you may not write there"},
        {EPERM, "you may not write there"},
        {EROFS, "the file system is read-only"},
        {ENOSPC, "no space"},
        {ENOENT, "no such file or directory"},  // anything else: the system's words
    };
    for (const auto& c : cases)
        EXPECT_NE(writeFailureReason(c.error).find(c.says), std::string::npos)
            << c.error << ": " << writeFailureReason(c.error);
}

// A refused permission names whose file or folder it is, or the mode of the
// user's own.
TEST_F(HostFolderTest, APermissionRefusedSaysWhoseFileItIs) {
    std::ofstream(path("mine.db")) << "x";
    ::chmod(path("mine.db").c_str(), 0400);
    // The errno value is passed in and nothing is opened, so this holds for root as well, whom the
    // mode 0400 would not stop.
    EXPECT_EQ(openFailureReason(path("mine.db"), EACCES),
              "permission denied: the file is yours, with the mode 0400");
    // Errors other than a refused permission are worded without looking at the file's owner.
    EXPECT_EQ(openFailureReason(path("mine.db"), ENOSPC), "no space is left on the device");
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    fs::create_directories(path("theirs"));
    ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
    const std::string owner = openFailureReason(path("theirs"), EACCES);
    EXPECT_EQ(owner.rfind("permission denied: the folder belongs to the user ", 0), 0u) << owner;
    EXPECT_NE(owner.find("nobody"), std::string::npos) << owner;
}

}  // namespace
}  // namespace tds::app
