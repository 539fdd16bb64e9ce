// The folder check's record of the databases a command left: a file that
// still holds the recorded bytes is taken as sound without a second look,
// and anything else about it brings the full look back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/tds/demo_folder_fixture_test.h"
#include "apps/tds/host_check.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnsound = "is not a sound SQLite database";

// Writes `bytes` over the file from `offset` on.
void overwrite(const std::string& path, std::streamoff offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(RecordedDatabases, OnlyTheRecordedBytesSkipTheFullLook) {
    testing::TempFolder temp;
    const std::string folder = temp.file("folder");
    demotest::copyDemoFolder(1, folder);
    const HostFiles files = hostFiles(folder, kDemoAssessmentYear);
    const fs::path record = fs::path(folder) / kCheckedDatabasesRecord;
    EXPECT_EQ(checkHostFolder(folder, "").problem, "");

    // A page of the Temp DB's tables overwritten with rubbish, the file's
    // size unchanged: the full look finds it.
    constexpr std::streamoff kPage = 4096;
    overwrite(files.temp, 5 * kPage, std::string(kPage, 'Z'));
    EXPECT_NE(checkHostFolder(folder, "").problem.find(kUnsound), std::string::npos);

    // Recorded as a command of this program would have left it, the file is
    // taken as it was recorded: the record is what spares the second look.
    recordSoundDatabases(files);
    ASSERT_EQ(checkHostFolder(folder, "").problem, "");
    const std::string recorded = readFile(record);

    struct Case {
        const char* name;
        std::function<void()> spoil, undo;
    };
    const std::vector<Case> cases = {
        {"one byte of the file differs", [&] { overwrite(files.temp, 5 * kPage, "Y"); },
         [&] { overwrite(files.temp, 5 * kPage, "Z"); }},
        {"a write-ahead log lies beside it",
         [&] { writeFile(files.temp + "-wal", std::string(32, '\0')); },
         [&] {
             // With the -shm file the look with the log made.
             fs::remove(files.temp + "-wal");
             fs::remove(files.temp + "-shm");
         }},
        {"the record holds another digest",
         [&] {
             std::string other = recorded;
             const size_t at = other.find("temp.db ");
             other[other.find('\n', at) - 1] ^= 1;
             writeFile(record, other);
         },
         [&] { writeFile(record, recorded); }},
        {"the record lacks the file",
         [&] { writeFile(record, recorded.substr(0, recorded.find("temp.db "))); },
         [&] { writeFile(record, recorded); }},
        {"the record has a line that is not one",
         [&] { writeFile(record, recorded + "temp.db 12\n"); },
         [&] { writeFile(record, recorded); }},
        {"the record is a link to a record",
         [&] {
             fs::rename(record, temp.file("elsewhere"));
             fs::create_symlink(temp.file("elsewhere"), record);
         },
         [&] {
             fs::remove(record);
             fs::rename(temp.file("elsewhere"), record);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        EXPECT_NE(checkHostFolder(folder, "").problem.find(kUnsound), std::string::npos);
        c.undo();
        EXPECT_EQ(checkHostFolder(folder, "").problem, "");
    }

    // A file another program has open is left out of the next record.
    writeFile(files.temp + "-shm", "");
    recordSoundDatabases(files);
    EXPECT_EQ(readFile(record).find("temp.db "), std::string::npos);
    EXPECT_NE(readFile(record).find("company.db "), std::string::npos);
}

}  // namespace
}  // namespace tds::app
