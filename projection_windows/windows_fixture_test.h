#pragma once
// The projection windows' tests: a year's three databases handed to the
// component's context, the data folder whose db<month>.mdb files mark the
// payroll months, a settings file of the test's own, and a headless user.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/context.h"
#include "core/settings_file.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/eventually.h"
#include "testing/ui_fixture.h"

namespace tds::windows_test {

using tds::testing::insertRow;

class WindowsTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        initComponent();
        Context& ctx = tds::testing::useTestDatabases(dbs);
        ctx.ApplicationTitle = kApplicationTitle;
        ctx.DataPath = dbs.folder.file("data");
        ctx.ReportPath = dbs.folder.file("reports");
        os::createFolder(ctx.DataPath);
        os::createFolder(ctx.ReportPath);
        os::createFolder(dbs.folder.file("a"));
        os::createFolder(dbs.folder.file("a/b"));
        // The component folder sits two levels down so that the fall-back
        // settings file two folders up is the test's own too.
        componentFolder = dbs.folder.file("a/b");
        os::setComponentFolder(componentFolder);
        settings("");
    }
    void TearDown() override {
        os::setShellOpenProgram({});
        os::setComponentFolder("");
        resetContext();
        UiFixture::TearDown();
    }

    // The settings file beside the component.
    void settings(const std::string& text) {
        os::writeText(os::joinPath(componentFolder, kSettingsFileName), text);
    }
    // A processed payroll month whose data file exists (or not).
    void payrollMonth(const std::string& yyyymm, const std::vector<testing::PayLine>& lines,
                      bool dataFile = true) {
        testing::addPayrollMonth(dbs, yyyymm, lines);
        if (dataFile) os::writeText(payrollMonthFile(context().DataPath, yyyymm), "");
    }
    void employee(const std::string& id, const std::string& pan) {
        testing::EmployeeRow row;
        row.empId = id;
        row.pan = pan;
        testing::addEmployee(dbs, row);
    }
    void higherRate(const std::string& id, bool marked) {
        insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
                  {{"Empid", id}, {"customisedtaxrate", marked}});
    }
    // The report templates of the source tree: ctest names the tree in
    // TDS_SOURCE_DIR; the test program run by hand reads the tree it was
    // built from.
    static std::string templatesFolder() {
        const char* source = std::getenv("TDS_SOURCE_DIR");
        return std::string(source && *source ? source : TDS_SOURCE_TREE) + "/templates";
    }
    std::string rows(db::Database& db, const std::string& sql) {
        return testing::rowsText(db, sql);
    }

    // The desktop's opener replaced by one that writes each path it is given
    // as a line of a file of the test's own.
    void recordOpens() {
        openedFile = dbs.folder.file("opened.txt");
        os::setShellOpenProgram({"/bin/sh", "-c", "printf '%s\\n' \"$0\" >> '" + openedFile + "'"});
    }
    // The paths the opener was asked to open so far.
    std::vector<std::string> openedSoFar() const {
        std::vector<std::string> lines;
        if (!os::fileExists(openedFile)) return lines;
        std::string line;
        for (char ch : os::readAllText(openedFile)) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += ch;
            }
        }
        return lines;
    }
    // The paths opened, once there are `expected` of them: the opener runs
    // detached.
    std::vector<std::string> openedPaths(std::size_t expected) const {
        testing::eventually([&] { return openedSoFar().size() >= expected; });
        return openedSoFar();
    }

    testing::TestDatabases dbs;
    std::string openedFile;
    std::string componentFolder;
};

}  // namespace tds::windows_test
