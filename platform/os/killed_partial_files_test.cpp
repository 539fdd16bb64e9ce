// What a run killed while it writes a whole file leaves, and who removes it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/os/whole_file.h"

namespace fs = std::filesystem;

namespace tds::os {
namespace {

class KilledPartialFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "partials_test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setSettingsStoreFile((dir_ / "config" / "settings").string());
    }
    void TearDown() override {
        setSettingsStoreFile("");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The files of the test's folder, the notes' folder apart.
    std::vector<std::string> files() const { return listFiles(dir_.string()); }

    fs::path dir_;
};

// A child process that starts writing `path` as a whole file, writes a
// megabyte of it and is killed there, as a person's export killed half-way.
void killedWhileWriting(const std::string& path) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        WholeFile file(path);
        const std::string block(1 << 20, 'x');
        std::fwrite(block.data(), 1, block.size(), file.stream());
        std::fflush(file.stream());
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// A killed writer's partial file lies beside the file it would have replaced
// until the next sweep removes it; the file itself, a partial a live writer
// holds and a file of the same shape that no run of the component made stay.
TEST_F(KilledPartialFilesTest, TheNextSweepRemovesOnlyAKilledWritersPartial) {
    const std::string cert = path("cert.pdf");
    writeText(cert, "the export before");
    writeText(path("notes.pdf.Ab12Cd"), "the user's own");
    killedWhileWriting(cert);
    std::vector<std::string> left = files();
    ASSERT_EQ(left.size(), 3u);
    const std::string killed = left[1];
    EXPECT_EQ(killed.rfind("cert.pdf.", 0), 0u) << killed;
    EXPECT_EQ(fs::file_size(path(killed)), 1u << 20);

    WholeFile live(path("live.pdf"));
    std::fputs("half of it", live.stream());
    removeKilledRunsPartialFiles();
    left = files();
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), killed), 0);
    EXPECT_EQ(readAllText(cert), "the export before");
    EXPECT_EQ(readAllText(path("notes.pdf.Ab12Cd")), "the user's own");

    // The live writer finishes under its name, its partial not taken away.
    std::fputs(" and the rest", live.stream());
    live.commit();
    EXPECT_EQ(readAllText(path("live.pdf")), "half of it and the rest");
    EXPECT_EQ(files(), (std::vector<std::string>{"cert.pdf", "live.pdf", "notes.pdf.Ab12Cd"}));
    // No note is left of the files whose writers are done.
    EXPECT_TRUE(fs::is_empty(dir_ / "config" / "unfinished-files"));
}

}  // namespace
}  // namespace tds::os
