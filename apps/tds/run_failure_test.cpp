// A projection run on the demo employer, asked for by the host, is whole or
// keeps nothing: whatever fails in it, in any table it writes and any month,
// the host's call fails once naming who, when, where and why, and every
// table of the three databases is as the last run that went through left
// it; a table of the host's the run needs and cannot find is named before
// the run writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/demo_folder_fixture_test.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/ui/label.h"
#include "projection/projection_run.h"
#include "testing/read_back.h"

namespace tds::app {
namespace {

class RunFailureOnTheDemo : public demotest::DemoFolderTest {
  protected:
    // The host's projection; the failure it ends with, "" when it went through.
    std::string project() {
        auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
        vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
        bool projected = true;
        try {
            main->ShowESSModule(label, projected);
        } catch (const ReportedFailure& e) {
            EXPECT_EQ(e.messages().size(), 1u) << e.description();
            return e.description();
        }
        return "";
    }
    // Every row of every table of the three databases.
    std::string everyTable() {
        std::string all;
        for (db::Database* db : {opened.databases.company.get(), opened.databases.tds.get(),
                                 opened.databases.temp.get()})
            for (const std::string& table : db->TableDefs().Names())
                all += table + ": " +
                       tds::testing::rowsText(*db, "SELECT * FROM [" + table + "] ORDER BY rowid") +
                       "\n";
        return all;
    }
    db::Database& database(char which) {
        return which == 'T'   ? *opened.databases.temp
               : which == 'C' ? *opened.databases.company
                              : *opened.databases.tds;
    }
    // What a run gives: the results and the tax information the payroll
    // deducts from.
    std::string results() {
        std::string all;
        for (const char* table : {"ProjectionReport", "ProjDetail", "NewProjection1"})
            all += tds::testing::rowsText(
                *opened.databases.temp, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        return all + tds::testing::rowsText(*opened.databases.company,
                                            "SELECT * FROM tblTdsInformation ORDER BY rowid");
    }
    // The demo afresh in a folder of its own, as tds gui opens it, the
    // settings copied as the host does before a projection.
    void openAfresh(const std::string& name) {
        main.reset();
        opened = {};
        resetContext();
        data = folder.file(name);
        demotest::copyDemoFolder(12, data);
        os::setComponentFolder(data);
        opened = openDataFolder(data);
        main = std::make_unique<TDSMain>();
        connectComponent(*main, opened);
        main->ShowTDSAdjustment();
    }

    // Each table of one database dropped in turn, but the payroll months'
    // (whose absence a run names as it reads them): the run either gives
    // what it gives with the table, or names the table and the database
    // before it writes anything and keeps nothing. No table is read in a way
    // that would give other figures without a word.
    void dropEachTableOf(char which, const std::string& name) {
        openAfresh("reference");
        ASSERT_EQ(project(), "");
        const std::string reference = results();
        std::vector<std::string> silent, unnamed, changed;
        for (const std::string& table : database(which).TableDefs().Names()) {
            if (table.rfind("PayMaster", 0) == 0 || table.rfind("PayDetails", 0) == 0 ||
                table.rfind("sqlite_", 0) == 0)
                continue;
            openAfresh("without-" + table);
            database(which).ExecuteScript("DROP TABLE [" + table + "]");
            const std::string before = everyTable();
            const std::string failure = project();
            if (failure.empty()) {
                if (results() != reference) silent.push_back(table);
                continue;
            }
            if (failure.find(table) == std::string::npos || failure.find(name) == std::string::npos)
                unnamed.push_back(table + ": " + failure);
            if (everyTable() != before) changed.push_back(table);
        }
        EXPECT_EQ(silent, std::vector<std::string>{});
        EXPECT_EQ(unnamed, std::vector<std::string>{});
        EXPECT_EQ(changed, std::vector<std::string>{});
    }
};

// Triggers on `table` for each of `verbs` that end a row matching `when`
// with `raise`: ABORT refuses it, IGNORE sets it aside without an error.
std::string refusing(const std::string& table, const std::string& when,
                     const std::vector<std::string>& verbs, const std::string& raise) {
    std::string sql;
    for (const std::string& verb : verbs)
        sql += "CREATE TRIGGER refuse" + verb + " BEFORE " + verb + " ON " + table + " WHEN " +
               when + " BEGIN SELECT RAISE(" + raise + "); END;";
    return sql;
}

// Each table the run writes, refused for one employee (or two) by INSERT or
// UPDATE, in his first month or a later one, or set aside without an error.
TEST_F(RunFailureOnTheDemo, ARowRefusedInAnyTableKeepsNothingAndIsNamedOnce) {
    openDemo(12);
    main->ShowTDSAdjustment();
    ASSERT_EQ(project(), "");
    const std::vector<std::string> both = {"INSERT", "UPDATE"}, insert = {"INSERT"},
                                   update = {"UPDATE"};
    const std::string abort = "ABORT, 'refused'", ignore = "IGNORE";
    const std::string setAside = ": set aside without an error";
    const struct {
        char database;  // 'T' the Temp DB, 'C' the company database
        std::string table, when;
        std::vector<std::string> verbs;
        std::string raise;
        std::vector<std::string> line;  // what one line of the failure says
        std::string first = "";         // run on the database before
    } cases[] = {
        {'T',
         "ProjectionMaster",
         "NEW.EmpId = 'E0003' AND NEW.[8] IS NOT NULL",
         both,
         abort,
         {"The Temp DB refused the ProjectionMaster rows of E0003 for August 2015: "}},
        {'T',
         "ProjectionMaster",
         "NEW.EmpId IN ('E0003', 'E0030')",
         both,
         abort,
         {"The Temp DB refused the ProjectionMaster rows of E0003 and E0030 for April 2015, "}},
        {'T',
         "ProjDetail",
         "NEW.Empid = 'E0003'",
         both,
         abort,
         {"The Temp DB refused the ProjDetail row of E0003: "}},
        {'T',
         "ProjectionReport",
         "NEW.EmpId = 'E0003'",
         both,
         abort,
         {"The Temp DB refused the ProjectionReport row of E0003: "}},
        {'T',
         "NewProjection1",
         "NEW.Empid = 'E0003'",
         both,
         abort,
         {"The Temp DB refused the NewProjection1 row of E0003: "}},
        {'T',
         "tblTemp_ProjectionNotes",
         "NEW.Emp_fid = 'E0003'",
         both,
         abort,
         {"The Temp DB refused the tblTemp_ProjectionNotes row of E0003: "}},
        {'C',
         "tblTdsInformation",
         "NEW.empid = 'E0003'",
         both,
         abort,
         {"The company database refused the tblTdsInformation row of E0003: "}},
        {'T',
         "ProjectionMaster",
         "NEW.EmpId = 'E0007' AND NEW.[8] IS NOT NULL",
         both,
         ignore,
         {"The Temp DB refused the ProjectionMaster row", " of E0007 for August 2015", setAside}},
        {'T',
         "ProjectionMaster",
         "NEW.EmpId = 'E0007'",
         insert,
         ignore,
         {"The Temp DB refused the ProjectionMaster row", " of E0007 for April 2015", setAside}},
        {'T',
         "ProjDetail",
         "NEW.Empid = 'E0007'",
         insert,
         ignore,
         {"The Temp DB refused the ProjDetail row of E0007", setAside}},
        {'T',
         "ProjectionReport",
         "NEW.EmpId = 'E0007'",
         insert,
         ignore,
         {"The Temp DB refused the ProjectionReport row of E0007", setAside}},
        {'T',
         "NewProjection1",
         "NEW.Empid = 'E0007'",
         insert,
         ignore,
         {"The Temp DB refused the NewProjection1 row", " of E0007", setAside}},
        {'T',
         "tblTemp_ProjectionNotes",
         "NEW.Emp_fid = 'E0007'",
         insert,
         ignore,
         {"The Temp DB refused the tblTemp_ProjectionNotes row of E0007", setAside}},
        {'C',
         "tblTdsInformation",
         "NEW.empid = 'E0007'",
         update,
         ignore,
         {"The company database refused the tblTdsInformation row of E0007", setAside}},
        {'C',
         "tblTdsInformation",
         "NEW.empid = 'E0007'",
         insert,
         ignore,
         {"The company database refused the tblTdsInformation row of E0007", setAside},
         "DELETE FROM tblTdsInformation WHERE empid = 'E0007'"},
    };
    // A run that went through would change the figures.
    opened.databases.temp->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 1000");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + " " + c.raise + " " + c.verbs[0] + " " + c.when);
        if (!c.first.empty()) database(c.database).Execute(c.first);
        database(c.database).ExecuteScript(refusing(c.table, c.when, c.verbs, c.raise));
        const std::string before = everyTable();
        const std::string failure = project();
        bool named = false;
        for (size_t from = 0; from < failure.size() && !named;) {
            const size_t end = std::min(failure.find('\n', from), failure.size());
            const std::string line = failure.substr(from, end - from);
            named = line.rfind(c.line[0], 0) == 0;
            for (const std::string& part : c.line)
                named = named && line.find(part) != std::string::npos;
            from = end + 1;
        }
        EXPECT_TRUE(named) << failure;
        EXPECT_EQ(failure.substr(failure.rfind('\n') + 1), kRunNotSavedText);
        EXPECT_TRUE(everyTable() == before);
        for (const std::string& verb : c.verbs)
            database(c.database).ExecuteScript("DROP TRIGGER refuse" + verb);
    }
}

}  // namespace
}  // namespace tds::app

namespace tds::app {
namespace {

TEST_F(RunFailureOnTheDemo, EachTableOfTheTempDBMissing) {
    dropEachTableOf('T', "Temp DB");
}
TEST_F(RunFailureOnTheDemo, EachTableOfTheCompanyDatabaseMissing) {
    dropEachTableOf('C', "company database");
}
TEST_F(RunFailureOnTheDemo, EachTableOfTheTdsDatabaseMissing) {
    dropEachTableOf('D', "TDS database");
}

}  // namespace
}  // namespace tds::app
