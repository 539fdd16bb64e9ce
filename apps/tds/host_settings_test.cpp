// The stand-in host's settings file tds.ini: what it reads, what it refuses in
// words, and what the host hands the component from it.
#include "apps/tds/host_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "apps/tds/demo_folder_fixture_test.h"
#include "core/context.h"
#include "platform/os/files.h"

namespace tds::app {
namespace {

// These tests put small texts under the name tds.ini in a temporary folder and compare what
// readHostSettings returns, or the words of the error it raises, with what is expected. The first
// two tests go through read(), which writes the text and parses it in one step. The third builds a
// pipe, links and a folder under the same name and calls the reader directly. The last opens a
// demo folder, then rewrites its settings and connects again, to follow the values into the
// component's context.
class HostSettingsTest : public demotest::DemoFolderTest {
  protected:
    // Each call replaces the text of the call before, under one path. The refusal cases depend on
    // that: their messages count lines from the start of the new text.
    HostSettings read(const std::string& text) {
        const std::string path = folder.file("tds.ini");
        os::writeText(path, text);
        return readHostSettings(path);
    }
};

TEST_F(HostSettingsTest, EveryKeyIsReadAndAMissingFileGivesTheDefaults) {
    // Nothing creates absent.ini, so this takes the path where the file is missing, which must
    // return defaults and not raise.
    const HostSettings defaults = readHostSettings(folder.file("absent.ini"));
    EXPECT_FALSE(defaults.companyName);
    EXPECT_FALSE(defaults.reportPath);
    EXPECT_EQ(defaults.sortKeys, " order by EmpId");
    EXPECT_EQ(defaults.sortKeysOnlyEmpIdName, " order by Employee.EmpId");
    EXPECT_FALSE(defaults.tdsReturnDates);

    // The first line ends in CR LF and the others in LF, so both endings must parse in one file.
    // The PassedEmps text is two literals joined without a line break, hence one line of the file.
    // It puts ";", "--", "#", "(" and a lone quote inside quotes or brackets, where they must not
    // count as the clause's own punctuation, while #04/01/2015# stands outside as a real date.
    const HostSettings s = read(
        "# a comment\r\n"
        "[host]\n"
        "   ; another, after blanks\n"
        "MCOMPANYNAME =  Kestrel Mills # and Sons \n"
        "mCompanyAddress=12, MG Road, Pune\n"
        "mReportPath=reports\n"
        "PassedEmps=where EmpId in ('E1', 'E;2', 'E--3', '#') and [Emp(Id] <> \"x'\" and "
        "DateOfJoining < #04/01/2015#\n"
        "AssignSortKeys=ORDER BY EmpId DESC\n"
        "AssignSortKeysOnlyEmpIdName=order by Employee.FName\n"
        "AssignDisabledGrades=and GCode <> 'G5'\n"
        "tdscompanytype=f\n"
        "EnableTDSReturnDates=yes\n"
        "EnableModifyMonthsWhileQR=1\n");
    // A value runs to the end of its line: "#" there is no comment.
    EXPECT_EQ(s.companyName, "Kestrel Mills # and Sons");
    EXPECT_EQ(s.companyAddress, "12, MG Road, Pune");
    EXPECT_EQ(s.reportPath, "reports");
    // The fragments get the blank the component's SQL needs in front of them.
    EXPECT_EQ(s.passedEmps,
              " where EmpId in ('E1', 'E;2', 'E--3', '#') and [Emp(Id] <> \"x'\" and "
              "DateOfJoining < #04/01/2015#");
    // Only the leading blank is added: the capitals of "ORDER BY" stay as typed, although the
    // check for the opening words accepts either case.
    EXPECT_EQ(s.sortKeys, " ORDER BY EmpId DESC");
    EXPECT_EQ(s.sortKeysOnlyEmpIdName, " order by Employee.FName");
    EXPECT_EQ(s.disabledGrades, " and GCode <> 'G5'");
    // The letter is given as "f" and comes back in upper case, unlike the SQL fragments, whose
    // case is kept.
    EXPECT_EQ(s.deductorType, "F");
    EXPECT_TRUE(s.tdsReturnDates);
    EXPECT_TRUE(s.modifyMonthsWhileQR);

    // What tds demo writes reads back as it was written.
    const HostSettings demo = demoHostSettings();
    const HostSettings back = read(hostSettingsText(demo));
    // Both sides are optionals, so a name that was set must come back set, and an unset one unset.
    EXPECT_EQ(back.companyName, demo.companyName);
    EXPECT_EQ(back.passedEmps, demo.passedEmps);
    EXPECT_EQ(back.sortKeys, demo.sortKeys);
    EXPECT_EQ(back.sortKeysOnlyEmpIdName, demo.sortKeysOnlyEmpIdName);
    EXPECT_EQ(back.disabledGrades, demo.disabledGrades);
    // This and the two switches are compared with fixed values, so the test also fails if the
    // demo's own settings change.
    EXPECT_EQ(back.deductorType, "K");
    EXPECT_TRUE(back.tdsReturnDates);
    EXPECT_TRUE(back.modifyMonthsWhileQR);
}

TEST_F(HostSettingsTest, AFileThatCannotBeUsedIsRefusedWithItsLine) {
    // `words` is searched for anywhere in the message, so a case pins the line number only where
    // its words include "line N:".
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"[Host]\nEnableTDSReturnDates=maybe\n",
         "line 2: EnableTDSReturnDates takes Yes or No (or True or False, 1 or 0), not 'maybe'"},
        {"[Host]\n\nAssignSortKey=order by EmpId\n", "line 3: there is no setting 'AssignSortKey'"},
        {"AssignSortKeys=order by EmpId\n", "line 1: settings go below the line [Host]"},
        {"[Host]\n[Other]\n", "line 2: the file has one section, [Host], not [Other]"},
        {"[Host]\nEnableTDSReturnDates\n", "line 2: a setting is written Key=Value"},
        {"[Host]\nAssignSortKeys=EmpId\n",
         "AssignSortKeys must begin with 'order by', not 'EmpId'"},
        {"[Host]\nAssignDisabledGrades=GCode <> 'G5'\n",
         "AssignDisabledGrades must begin with 'and'"},
        {"[Host]\nPassedEmps=EmpId = 'E1'\n", "PassedEmps must begin with 'where'"},
        {"[Host]\ntdscompanytype=Company-K\n", "not 'Company-K'"},
        {"[Host]\nmReportPath=\n", "mReportPath names a folder"},
        // A fragment is one balanced clause: what would make the component's
        // statement fail half-way through a run is refused here.
        {"[Host]\nPassedEmps=where EmpId in ('E0001') ; note\n",
         "line 2: PassedEmps is not one clause: ';' would start a second statement"},
        {"[Host]\nPassedEmps=where EmpId in ('E0001' -- note\n", "'--' would start an SQL comment"},
        // Jet takes "#" for the start of a date.
        {"[Host]\nPassedEmps=where EmpId in ('E0001','E0002')  # the two\n",
         "line 2: PassedEmps is not one clause: '#' would start a date such as #04/01/2015#, and "
         "no date follows it"},
        {"[Host]\nAssignDisabledGrades=and GCode <> 'G5' # not # them\n", "no date follows it"},
        {"[Host]\nAssignSortKeys=order by EmpId /* by code */\n",
         "'/*' would start an SQL comment"},
        {"[Host]\nPassedEmps=where EmpId in ('E0001'\n",
         "a parenthesis ( is opened and not closed"},
        {"[Host]\nPassedEmps=where EmpId = 'E0001\n", "a quote ' is opened and not closed"},
        {"[Host]\nAssignDisabledGrades=and [GCode <> 'G5'\n",
         "a bracket [ is opened and not closed"},
        {"[Host]\nAssignDisabledGrades=and GCode <> 'G5')\n",
         "a parenthesis ) closes none that was opened"},
        {"[Host]\nmCompanyName=A\n\n# again\nMCOMPANYNAME=B\n",
         "line 5: mCompanyName is given a second time (line 2 gave it first)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            // Reached only when nothing was raised. It records the failure and lets the loop go
            // on, so one accepted text does not hide the cases after it.
            ADD_FAILURE() << "read";
        } catch (const HostSettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(folder.file("tds.ini")), std::string::npos);
        }
    }
}

// What is under the file's name is looked at before it is opened: a pipe
// would hold the open forever, and a link to nothing is no missing file.
TEST_F(HostSettingsTest, ANameThatIsNoPlainFileIsRefusedUnopened) {
    const std::string path = folder.file("tds.ini");
    // `make` is a function because each thing can be created only once the name is free, inside
    // the loop. An ASSERT in it leaves just the lambda, not the test.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* words;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "it is not a plain file (a pipe or a device)"},
        {"link to nothing", [&] { ASSERT_EQ(::symlink("gone.ini", path.c_str()), 0); },
         "it is a link to 'gone.ini', which does not exist"},
        {"folder", [&] { std::filesystem::create_directory(path); }, "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mkfifo and symlink fail on a name that exists, so the entry of the round before goes
        // first. For a link this removes the link itself, and on the first round there is nothing
        // to remove, which is no error.
        std::filesystem::remove(path);
        c.make();
        try {
            // Not through read(), which would first write a text under the name that make() has
            // just filled.
            readHostSettings(path);
            ADD_FAILURE() << "read";
        } catch (const HostSettingsError& e) {
            // The whole message is compared here, not a part of it, so the path, the quotes and
            // the reason must all match.
            EXPECT_EQ(std::string(e.what()),
                      "cannot read the host settings file '" + path + "': " + c.words);
        }
    }
    // A link to a plain file is read through.
    std::filesystem::remove(path);
    os::writeText(folder.file("real.ini"), "[Host]\nmCompanyName=Linked\n");
    // A relative link target is resolved from the link's own folder, so "real.ini" is the file
    // just written beside it.
    ASSERT_EQ(::symlink("real.ini", path.c_str()), 0);
    EXPECT_EQ(readHostSettings(path).companyName, "Linked");
}

// The host hands the component what the folder's tds.ini says.
TEST_F(HostSettingsTest, TheHostHandsTheComponentTheFoldersSettings) {
    openDemo();
    EXPECT_TRUE(context().TdsReturnDatesEnabled);
    EXPECT_TRUE(context().ModifyMonthsWhileQrEnabled);
    EXPECT_EQ(context().DeductorType, "K");
    EXPECT_EQ(context().CompanyName, kDemoCompanyName);
    EXPECT_EQ(context().ReportPath, shippedTemplateFolder());
    EXPECT_EQ(context().DataPath, data);

    os::writeText(os::joinPath(data, kHostSettingsFile),
                  "[Host]\nmCompanyName=Kestrel Mills\nmReportPath=reports\n"
                  "AssignDisabledGrades=and GCode <> 'G5'\nEnableTDSReturnDates=No\n");
    // The folder is opened again after the file is rewritten, and the context is reset before
    // connecting, so the values checked below come from the new text and not from openDemo().
    const OpenedFolder again = openDataFolder(data);
    resetContext();
    connectComponent(*main, again);
    EXPECT_EQ(context().CompanyName, "Kestrel Mills");
    // The new file gives no mCompanyAddress, so the address found on opening the folder is used.
    EXPECT_EQ(context().CompanyAddress, again.companyAddress);
    EXPECT_EQ(context().ReportPath, os::joinPath(data, "reports"));
    EXPECT_EQ(context().DisabledGradesFilter, " and GCode <> 'G5'");
    EXPECT_FALSE(context().TdsReturnDatesEnabled);
    // AssignSortKeys is left out of the new file, so the built-in default applies.
    EXPECT_EQ(context().SortKeys, " order by EmpId");
}

}  // namespace
}  // namespace tds::app
