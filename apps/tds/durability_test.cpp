// What a failing disk leaves of a projection run on the demo employer: the
// run ends in an error, every database passes SQLite's integrity check, the
// tables are as they were before the run (or, stopped between its two
// commits, the Temp DB names its results as an unfinished run), and the run
// made again prints the figures of a run that nothing interrupted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "apps/tds/demo_data.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/projection_table.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless_driver.h"
#include "projection/projection_run.h"
#include "testing/db_fixture.h"
#include "testing/failing_disk.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
using tds::testing::FailingDisk;

constexpr int kEmployees = 60;

struct RunResult {
    bool failed = false;
    std::string error;  // what ended a failed run
    std::string csv;
    long writes = 0;  // the writes of the run itself, on a counting disk
};

// One run of the host's projection on the databases of `folder`, the CSV of
// its figures when it went through. With `refreshSettings` the host first has
// the Temp DB's copy of the settings made, as after a demo is filled; with a
// `disk`, the writes of the run are counted on it.
RunResult project(const std::string& folder, bool refreshSettings = false,
                  const FailingDisk* disk = nullptr) {
    const HostFiles files = hostFiles(folder, kDemoAssessmentYear);
    os::setComponentFolder(folder);
    ui::setUserInterface(std::make_shared<ui::HeadlessDriver>());
    resetContext();
    RunResult result;
    {
        HostDatabases dbs = openHostDatabases(files);
        auto main = std::make_unique<TDSMain>();
        connectComponent(*main, files, dbs, kDemoAssessmentYear, HostSettings{});
        auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
        vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
        bool projected = true;
        try {
            if (refreshSettings) main->ShowTDSAdjustment();
            main->ShowESSModule(lbl, projected);
            if (disk) result.writes = disk->writes();
            std::ostringstream csv;
            printProjectionCsv(*dbs.company, *dbs.temp, csv);
            result.csv = csv.str();
        } catch (const std::exception& e) {
            result.failed = true;
            result.error = e.what();
        }
        main.reset();
        resetContext();
    }
    ui::setUserInterface(nullptr);
    os::setComponentFolder("");
    return result;
}

// SQLite's verdict on the whole file ("ok" for a sound one).
std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return verdict;
}

// Every row of every table of the database, table by table in row order.
std::string everyTable(const std::string& path) {
    auto db = db::Database::Open(path);
    std::string all;
    for (const auto& table : db->TableDefs().Names())
        all += table + ": " +
               tds::testing::rowsText(*db, "SELECT * FROM [" + table + "] ORDER BY rowid") + "\n";
    return all;
}

class FailingDiskTest : public ::testing::Test {
  protected:
    // The demo employer with the results of a first run, and salaries raised
    // since, so a run that went through would change every result; the CSV
    // of such a run and the number of writes it makes.
    static void SetUpTestSuite() {
        folder_ = new tds::testing::TempFolder();
        const HostFiles files = hostFiles(pristine(), kDemoAssessmentYear);
        fs::create_directories(pristine());
        os::writeText(files.settings, demoSettingsText());
        {
            HostDatabases dbs = createHostDatabases(files, kDemoAssessmentYear);
            fillDemoEmployer(dbs, kEmployees);
        }
        const RunResult first = project(pristine(), /*refreshSettings=*/true);
        ASSERT_FALSE(first.failed) << first.error;
        db::Database::Open(files.temp, db::Durability::Working)
            ->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 5000");
        const std::string run = copyOfPristine("reference");
        FailingDisk disk;
        reference_ = project(run, false, &disk);
        ASSERT_FALSE(reference_.failed) << reference_.error;
        writes_ = reference_.writes;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::string pristine() { return folder_->file("pristine"); }
    static std::string copyOfPristine(const std::string& name) {
        const std::string copy = folder_->file(name);
        fs::remove_all(copy);
        fs::copy(pristine(), copy, fs::copy_options::recursive);
        return copy;
    }

    static tds::testing::TempFolder* folder_;
    static RunResult reference_;
    static long writes_;
};

tds::testing::TempFolder* FailingDiskTest::folder_ = nullptr;
RunResult FailingDiskTest::reference_;
long FailingDiskTest::writes_ = 0;

bool unfinished(const std::string& tempPath) {
    return projectionRunUnfinished(*db::Database::Open(tempPath));
}

TEST_F(FailingDiskTest, AFailedWriteLeavesSoundDatabasesAndTheRunAgainGivesTheSameFigures) {
    ASSERT_GT(writes_, 20);
    // Writes before the Temp DB's commit: nothing of the run stays.
    const struct {
        double at;  // the failing write's place among the run's writes
        FailingDisk::Failure failure;
    } cases[] = {{0, FailingDisk::Failure::DiskFull},
                 {0.1, FailingDisk::Failure::IoError},
                 {0.5, FailingDisk::Failure::DiskFull},
                 {0.9, FailingDisk::Failure::IoError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const std::string run = copyOfPristine("run");
        const HostFiles files = hostFiles(run, kDemoAssessmentYear);
        const std::string temp = everyTable(files.temp), company = everyTable(files.company);
        {
            FailingDisk disk;
            disk.failWrite(std::max(1L, static_cast<long>(c.at * static_cast<double>(writes_))),
                           c.failure);
            EXPECT_TRUE(project(run).failed);
            EXPECT_TRUE(disk.failed());
        }
        for (const auto& path : {files.company, files.tds, files.temp})
            EXPECT_EQ(integrity(path), "ok") << path;
        EXPECT_EQ(everyTable(files.temp), temp);
        EXPECT_EQ(everyTable(files.company), company);
        const RunResult again = project(run);
        EXPECT_FALSE(again.failed) << again.error;
        EXPECT_EQ(again.csv, reference_.csv);
    }
}

// The two files cannot be committed as one: a run stopped after the Temp DB's
// commit leaves its results there, named as an unfinished run until a run
// goes through, which the next one does.
TEST_F(FailingDiskTest, ARunStoppedBetweenItsCommitsIsNamedUnfinishedUntilTheNextRun) {
    const struct {
        const char* what;
        const char* file;  // the file whose next write fails
        FailingDisk::Failure failure;
        bool companyAsBefore;
    } cases[] = {
        {"the company database's commit, on a full disk", "company.db-wal",
         FailingDisk::Failure::DiskFull, true},
        {"killed at the company database's commit", "company.db-wal", FailingDisk::Failure::Kill,
         true},
        // Both files have committed; the mark could not be cleared.
        {"the Temp DB's mark cleared after both commits", "temp.db-wal",
         FailingDisk::Failure::IoError, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string run = copyOfPristine("run");
        const HostFiles files = hostFiles(run, kDemoAssessmentYear);
        const std::string company = everyTable(files.company);
        ASSERT_FALSE(unfinished(files.temp));
        if (c.failure == FailingDisk::Failure::Kill) {
            const pid_t pid = fork();
            ASSERT_NE(pid, -1);
            if (pid == 0) {
                FailingDisk disk;
                disk.failWriteTo(c.file, c.failure);
                project(run);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            // The Temp DB's own writes come first: its clearing write is
            // the last of the run, after the company database's commit.
            FailingDisk disk;
            if (std::string(c.file) == "temp.db-wal")
                disk.failWrite(writes_, c.failure);
            else
                disk.failWriteTo(c.file, c.failure);
            const RunResult failed = project(run);
            EXPECT_TRUE(disk.failed());
            EXPECT_TRUE(failed.failed);
            EXPECT_NE(failed.error.find("marked as an unfinished run"), std::string::npos)
                << failed.error;
            // One sentence: the error's own full stop does not end it early.
            EXPECT_EQ(failed.error.find(".;"), std::string::npos) << failed.error;
        }
        for (const auto& path : {files.company, files.tds, files.temp})
            EXPECT_EQ(integrity(path), "ok") << path;
        EXPECT_EQ(everyTable(files.company) == company, c.companyAsBefore);
        EXPECT_TRUE(unfinished(files.temp));
        const RunResult again = project(run);
        EXPECT_FALSE(again.failed) << again.error;
        EXPECT_EQ(again.csv, reference_.csv);
        EXPECT_FALSE(unfinished(files.temp));
    }
}

}  // namespace
}  // namespace tds::app
