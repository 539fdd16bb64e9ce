#include "core/run_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "core/message_recorder_test.h"
#include "platform/db/database.h"
#include "testing/context_fixture.h"

namespace tds {
namespace {

class RunWatchTest : public testing::ContextTest {
  protected:
    void SetUp() override {
        testing::ContextTest::SetUp();
        ui = testing_support::recordMessages();
    }
    std::shared_ptr<ui::HeadlessDriver> ui;
};

// A routine's trap inside a watched run goes on as it is written to, but
// tells nothing on its own: the run notes it, where it stood, and fails.
// Outside a run the trap shows its message as ever.
TEST_F(RunWatchTest, ATrapInsideARunIsNotedWhereTheRunStoodNotShown) {
    const TrapSite site{.procedure = "ReturnTotalAndTaxable", .module = "Module1"};
    int runs = 0;
    {
        const RunWatch watch;
        const RunPlace place("E0003", 201508);
        EXPECT_FALSE(retryStatement(
            [&] {
                ++runs;
                throw vb::VbError(13, "Type mismatch");
            },
            site, 70));
        // Nobody confirms the message, so the statement is not run again.
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(ui->msgBoxes().empty());
        EXPECT_TRUE(watch.failed());
        EXPECT_EQ(runFailureLines(watch.failures()),
                  std::vector<std::string>{"For E0003 in August 2015: Error 13 (Type mismatch) "
                                           "in procedure ReturnTotalAndTaxable of Module Module1 "
                                           "at Line 70"});
    }
    showTrappedError(vb::VbError(13, "Type mismatch"), site, 70);
    EXPECT_EQ(ui->msgBoxes().size(), 1u);
}

// A statement the database refused, or whose row it set aside without an
// error, is noted with its table and which of the host's databases; one it
// could not run names the table read or written, and each database its
// file. What names no employee comes first, then each by its employee.
TEST_F(RunWatchTest, ADatabasesFailureNamesTheTableAndTheDatabase) {
    dbs.temp->ExecuteScript(
        "CREATE TABLE Refusing (EmpId TEXT); CREATE TRIGGER refuse BEFORE INSERT ON Refusing "
        "BEGIN SELECT RAISE(ABORT, 'not this one'); END;"
        "CREATE TABLE Ignoring (EmpId TEXT); CREATE TRIGGER ignore BEFORE INSERT ON Ignoring "
        "BEGIN SELECT RAISE(IGNORE); END;");
    const RunWatch watch;
    for (const char* id : {"E1", "E2"}) {
        const RunPlace place(id);
        try {
            dbs.temp->Execute("INSERT INTO [Refusing] (EmpId) VALUES (?)", id);
        } catch (const std::exception& e) {
            noteRunFailure(e);
        }
    }
    try {
        dbs.tds->OpenRecordset("SELECT * FROM Missing20162017");
    } catch (const std::exception& e) {
        noteRunFailure(e);
    }
    {
        const RunPlace place("E3");
        try {
            dbs.company->Execute("UPDATE tblTdsInformation SET NoSuchColumn = 1");
        } catch (const std::exception& e) {
            noteRunFailure(e);
        }
    }
    {
        const RunPlace place("E4", 201508);
        try {
            dbs.temp->Execute("INSERT INTO Ignoring (EmpId) VALUES (?)", "E4");
        } catch (const std::exception& e) {
            noteRunFailure(e);
        }
    }
    const std::vector<std::string> lines = runFailureLines(watch.failures());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3],
              "The Temp DB refused the Ignoring row of E4 for August 2015: set aside without an "
              "error");
    EXPECT_EQ(lines[1],
              "The Temp DB refused the Refusing rows of E1 and E2: One or more values are "
              "prohibited (not this one).");
    EXPECT_EQ(lines[0].rfind("Reading the table Missing20162017 of the TDS database failed: "
                             "Cannot find the input table or query 'Missing20162017'",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[2].rfind("Writing the table tblTdsInformation of the company database failed "
                             "for E3: Too few parameters",
                             0),
              0u)
        << lines[2];
    // Each database named by its role is named by its file too, once.
    EXPECT_EQ(runDatabaseFileLines(watch.failures()),
              (std::vector<std::string>{
                  "The Temp DB is the file " + dbs.temp->Name() + ".",
                  "The TDS database is the file " + dbs.tds->Name() + ".",
                  "The company database is the file " + dbs.company->Name() + "."}));
}

// Failures alike but for their employees share a line; the employees are
// listed by code whatever order they failed in, every one of them, twenty to
// a line of text; an employee's months are listed in order; every failure
// of the run is told.
TEST(RunFailureLines, SayWhoWhenWhereAndWhyOnceEach) {
    auto refused = [](const std::string& emp, long month) {
        return RunFailure{.empId = emp,
                          .month = month,
                          .database = "Temp DB",
                          .table = "ProjectionMaster",
                          .writes = true,
                          .refused = true,
                          .reason = "No."};
    };
    EXPECT_EQ(runFailureLines({refused("E2", 201508), refused("E1", 201506), refused("E2", 201506),
                               refused("E1", 201508)}),
              std::vector<std::string>{"The Temp DB refused the ProjectionMaster rows of E1 and "
                                       "E2 for June 2015 and August 2015: No."});
    EXPECT_EQ(runFailureLines({refused("E1", 0), refused("E2", 201506)}),
              (std::vector<std::string>{"The Temp DB refused the ProjectionMaster row of E1: No.",
                                        "The Temp DB refused the ProjectionMaster row of E2 for "
                                        "June 2015: No."}));
    EXPECT_EQ(runFailureLines({RunFailure{.reason = "The TDS database has no table X."}}),
              std::vector<std::string>{"The TDS database has no table X."});

    auto code = [](int i) {
        const std::string digits = std::to_string(i);
        return "E" + std::string(4 - digits.size(), '0') + digits;
    };
    std::vector<RunFailure> many;
    for (int i = 41; i >= 1; --i) many.push_back(refused(code(i), 0));
    const std::vector<std::string> one = runFailureLines(many);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].substr(0, one[0].find('\n')),
              "The Temp DB refused the ProjectionMaster rows of E0001, E0002, E0003, E0004, E0005, "
              "E0006, E0007, E0008, E0009, E0010, E0011, E0012, E0013, E0014, E0015, E0016, E0017, "
              "E0018, E0019, E0020,");
    EXPECT_EQ(one[0].substr(one[0].rfind('\n') + 1), "E0041: No.");
    EXPECT_EQ(std::count(one[0].begin(), one[0].end(), '\n'), 2);
    EXPECT_NE(one[0].find("E0039, E0040 and\nE0041"), std::string::npos) << one[0];

    std::vector<RunFailure> manyKinds;
    for (int i = 1; i <= 35; ++i)
        manyKinds.push_back(RunFailure{.reason = "Failure " + std::to_string(i) + "."});
    const std::vector<std::string> told = runFailureLines(manyKinds);
    ASSERT_EQ(told.size(), 35u);
    EXPECT_EQ(told.back(), "Failure 35.");
}

}  // namespace
}  // namespace tds
