// A return built from a small employer's databases, then checked, edited and
// handed over from the workbook window: the built workbook passes the checks,
// a planted fault is marked and listed and goes when the cell is typed into,
// and the hand-over exports a workbook that other readers open and starts a
// stub return preparation program with its path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "core/context.h"
#include "core/table_services.h"
#include "platform/os/clock.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_files.h"
#include "platform/ui/clipboard.h"
#include "platform/vb/date.h"
#include "platform/xls/xls_reader.h"
#include "platform/xls/xls_readers_test.h"
#include "return_support/return_validation.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_program.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/eventually.h"
#include "testing/small_disk.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

using testing::insertRow;

// A small employer with two employees and one challan, on which every test builds its own
// workbook. The amounts agree with each other, so the built return has no errors until a test
// plants one.
class Proceed : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Context& cx = testing::useTestDatabases(dbs);
        cx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        cx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        cx.ApplicationTitle = "Qelvar Tolvana - TDS 201520116";
        cx.T30Column = "DT30";
        cx.CompanyName = "Kestrel Mills";
        // The clock stands still at 15 June 2016, so nothing that asks for today's date depends on
        // the day the tests run. TearDown must give the real clock back.
        os::setClock([] { return vb::DateSerial(2016, 6, 15); });
        // Named after the running test, so that tests do not find each other's stubs and
        // workbooks.
        folder = os::privateTempFolder() + "/proceed-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        os::createFolders(folder);
        // Keeps the settings a test writes apart from those of the user who runs it.
        os::setSettingsStoreFile(folder + "/settings");
        // The hand-over folders go under the test's own folder.
        const char* tmp = std::getenv("TMPDIR");
        // An empty text stands for a variable that was not set; TearDown then removes it instead
        // of setting it to nothing.
        savedTmp = tmp ? tmp : "";
        ::setenv("TMPDIR", folder.c_str(), 1);
        const char* source = std::getenv("TDS_SOURCE_DIR");
        // The workbook template is read from here. One test points this folder elsewhere to make
        // the build fail.
        os::setComponentFolder(std::string(source ? source : ".") + "/templates");
        insertRow(*dbs.company, "Company",
                  {{"Name", "Kestrel Mills"},
                   {"TAN", "PNEK01234E"},
                   {"PAN", "AAACK1234K"},
                   {"Flat", "1 Mill Road"},
                   {"Town", "Delhi"},
                   {"State", "DELHI"},
                   {"StateCode", "9"},
                   {"PinCode", "110001"},
                   {"Email", "tax@kestrel.in"}});
        // The deposit below names bank B1, which is how the challan gets its BSR code.
        insertRow(*dbs.company, "CompanyBank", {{"CBankId", "B1"}, {"BSRCode", "0510308"}});
        // Each quarter has its own row of return particulars; the fourth is added by
        // fourthQuarter.
        returnInfo(1);
        for (const char* id : {"E1", "E2"}) {
            testing::EmployeeRow e;
            e.empId = id;
            e.pan = id == std::string("E1") ? "ABCPR1234K" : "ABCPS1234K";
            e.firstName = "Emp";
            e.lastName = id;
            testing::addEmployee(dbs, e);
        }
        // DT30 is the column named in T30Column above and holds the tax deducted in May: 10000 and
        // 5000, together the 15000 of the challan.
        testing::addPayrollMonth(dbs, "201505",
                                 {{"E1", {{"DT30", 10000}, {"GrossSalary", 90000}}},
                                  {"E2", {{"DT30", 5000}, {"GrossSalary", 60000}}}});
        // The one challan of the first quarter. Its CustomId, 101, is the number the stub program
        // later reads back from the exported workbook.
        insertRow(*dbs.tds, "DepositSalary20162017",
                  {{"DepositId", 1},
                   {"IncomeTax", 15000},
                   {"Surcharge", 0},
                   {"Ecess", 0},
                   {"InterestAmount", 0},
                   {"OtherTax", 0},
                   {"Fee_234E", 0},
                   {"GrossAmount", 15000},
                   {"InstrumentNo", "C1"},
                   {"PaidInBankId", "B1"},
                   {"DepositDate", "2015-06-07"},
                   {"CustomId", "101"}});
        // The shares of the two employees in the challan. Each amount is the sum of its parts,
        // 9709 + 291 = 10000 and 5000 + 0 = 5000, and both together make up the challan's 15000.
        for (auto [emp, amount, it, cess] :
             {std::tuple{"E1", 10000.0, 9709.0, 291.0}, std::tuple{"E2", 5000.0, 5000.0, 0.0}})
            insertRow(*dbs.tds, "DepositSalaryDetails20162017",
                      {{"DepositId", 1},
                       {"EmpId", emp},
                       {"MonthNo", 5},
                       {"Paycode", "P"},
                       {"Amount", amount},
                       {"IT", it},
                       {"Surcharge", 0},
                       {"Ecess", cess}});
    }
    void returnInfo(int quarter) {
        insertRow(*dbs.tds, "ReturnInfo20162017",
                  {{"Quarter", quarter},
                   {"Branch", "Head office"},
                   {"NameR", "R. Iyer"},
                   {"DesignationR", "Manager"},
                   {"FlatR", "1 Mill Road"},
                   {"StateCodeR", "9"},
                   {"StateR", "DELHI"},
                   {"PinCodeR", "110001"},
                   {"Place", "Delhi"},
                   {"MobileNo", "9811111111"},
                   {"PANR", "ABCPI1234K"},
                   {"IsRegularStatmentFiledEarlier", "0"},
                   {"TypeOfDeducter", "Company-K"}});
    }
    void TearDown() override {
        // Every setting that SetUp changed for the whole process is put back, or later tests would
        // run with this test's folder and clock.
        if (savedTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        os::setComponentFolder("");
        os::setSettingsStoreFile("");
        os::setClock(nullptr);
        resetContext();
        UiFixture::TearDown();
    }
    FrmQuarterlyReturn& build(int quarter = 1) {
        // Replaces the window of an earlier call, so a reference from that call must no longer be
        // used.
        w = std::make_unique<FrmQuarterlyReturn>();
        w->QuarterNo = static_cast<std::int16_t>(quarter);
        // The months follow the financial year 2015-16: April to June 2015 for the first quarter,
        // and January to March 2016 for the fourth. The two strings must name the same months.
        w->vMonthString = quarter == 4 ? "201601,201602,201603" : "201504,201505,201506";
        w->vMonthStringForInQuery = quarter == 4 ? "1,2,3" : "4,5,6";
        // Everything the build needs is set before Load, which builds the workbook.
        w->SheetChecks = ValidateReturnSheets;
        w->Load();
        return *w;
    }
    // A stub of the return preparation program: records its arguments and
    // what python3-xlrd reads of the workbook it is given.
    void installStub(const std::string& name) {
        const std::string stub = os::joinPath(folder, name);
        // The arguments are written under a temporary name and renamed at the very end, so once
        // the .args file exists the .read file is complete as well. "${1#-s}" takes the "-s" off
        // the first argument to get the path. xlrd counts from 0: sheet 2, row 1, column 12 is
        // cell M2 of the third sheet.
        os::writeText(stub,
                      "#!/bin/sh\n"
                      "printf '%s\\n' \"$@\" > \"$0.args.tmp\"\n"
                      "/usr/bin/python3 -c 'import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
                      "print(b.nsheets, b.sheet_by_index(2).cell_value(1, 12))' \"${1#-s}\" "
                      "> \"$0.read\" 2>&1\n"
                      "mv \"$0.args.tmp\" \"$0.args\"\n");
        ::chmod(stub.c_str(), 0700);
        // Makes the window look for the program in the test folder, where only the stub can be
        // found.
        setReturnProgramFolder(folder);
    }
    // Runs `steps` while the built window is shown, then closes it.
    void shown(FrmQuarterlyReturn& form, const std::function<void(FrmQuarterlyReturn&)>& steps) {
        driver->whenModal<FrmQuarterlyReturn>(
            "FrmQuarterlyReturn",
            [&](FrmQuarterlyReturn& f) {
                steps(f);
                // Hiding the window ends ShowModal and lets shown return.
                f.Hide();
            },
            1);
        form.ShowModal();
    }
    static std::string waitForFile(const std::string& path) {
        // The program runs as a process of its own, so its file may appear only after the click
        // has returned. "(none)" makes a missing file plain in the failed comparison.
        return testing::eventually([&] { return os::fileExists(path); }) ? os::readAllText(path)
                                                                         : "(none)";
    }

    // The fourth quarter's data: the year's pay head, January's payroll and
    // its challan for E1.
    void fourthQuarter() {
        // To be called before build(4), which reads what is added here.
        Context& cx = context();
        cx.DataPath = folder;
        returnInfo(4);
        os::writeText(folder + "/db201601.mdb", "");
        testing::addPayHead(dbs, {"101", "Basic", "T2-1-1"});
        CopyTableToTempDB("TDSSettings20162017");
        // In January only E1 has tax deducted. E2's small salary still makes him an employee of
        // the year.
        testing::addPayrollMonth(
            dbs, "201601",
            {{"E1", {{"101", 400000}, {"DT30", 1000}, {"GrossSalary", 400000}}},
             {"E2", {{"101", 1000}, {"GrossSalary", 1000}}}});
        // The second challan, for the 1000 deducted in January. It is numbered 2 because the first
        // quarter's deposit is in the same table.
        insertRow(*dbs.tds, "DepositSalary20162017",
                  {{"DepositId", 2},
                   {"IncomeTax", 1000},
                   {"Surcharge", 0},
                   {"Ecess", 0},
                   {"InterestAmount", 0},
                   {"OtherTax", 0},
                   {"Fee_234E", 0},
                   {"GrossAmount", 1000},
                   {"InstrumentNo", "C2"},
                   {"PaidInBankId", "B1"},
                   {"DepositDate", "2016-02-07"},
                   {"CustomId", "102"}});
        // MonthNo is the calendar month: 1 for January here, 5 for May in SetUp.
        insertRow(*dbs.tds, "DepositSalaryDetails20162017",
                  {{"DepositId", 2},
                   {"EmpId", "E1"},
                   {"MonthNo", 1},
                   {"Paycode", "P"},
                   {"Amount", 1000},
                   {"IT", 1000},
                   {"Surcharge", 0},
                   {"Ecess", 0}});
    }

    testing::TestDatabases dbs;
    std::unique_ptr<FrmQuarterlyReturn> w;
    std::string folder;
    std::string savedTmp;
};

TEST_F(Proceed, ABuiltWorkbookPassesAndIsHandedToTheProgram) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        ASSERT_TRUE(wb.BuildCompleted());
        installStub("DunmarelForTesting.exe");  // the first name is absent
        wb.CmdOk.click();
        // The text after << is evaluated only when the check fails, so reading the first error is
        // no problem while the list is empty.
        EXPECT_EQ(wb.markedErrors().size(), 0u) << wb.markedErrors()[0].text;
        EXPECT_TRUE(prompts().empty()) << prompts()[0];
        EXPECT_FALSE(wb.PicErrors.Visible());
        const std::string workbook = wb.exportedWorkbook();
        ASSERT_FALSE(workbook.empty());
        struct stat st {};
        ASSERT_EQ(::stat(workbook.c_str(), &st), 0);
        // The workbook holds PANs and salaries, so only its owner may read or write it, and the
        // folder around it is closed to others too.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(workbook.substr(0, workbook.rfind('/')).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The stub prints one argument to a line, so this also shows that the path came as a
        // single argument joined to "-s".
        EXPECT_EQ(waitForFile(folder + "/DunmarelForTesting.exe.args"), "-s" + workbook + "\n");
        // Five sheets, and the challan's number 101 from cell M2 of the third sheet.
        EXPECT_EQ(waitForFile(folder + "/DunmarelForTesting.exe.read"), "5 101\n");
        EXPECT_EQ(context().AssessmentYearText, "2016-2017");
        EXPECT_EQ(context().FinancialYearText, "2015-2016");

        // LibreOffice reads the same workbook.
        if (xls::xlstest::haveSoffice()) {
            // Runs only where LibreOffice is installed. Two independent readers must agree on the
            // first sheet's rows.
            const auto rows = xls::xlstest::readWithSoffice(workbook, folder);
            const auto sheets = xls::xlstest::readWithXlrd(workbook, folder);
            ASSERT_EQ(sheets.size(), 5u);
            EXPECT_EQ(rows, sheets[0].rows);
        }
    });
}

TEST_F(Proceed, FaultsAreMarkedListedAndGoWhenTyped) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        installStub("Dunmarel.exe");
        // Sheet chooses the sheet that SetText and GetText work on; ActiveSheet, used further
        // down, is the one the user sees.
        wb.fpSpread1.Sheet(ret::sheet::Challans);
        wb.fpSpread1.SetText(ret::challan::BsrCode, 2, "51030");  // six... five characters
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        // The second planted error lies on another sheet, so that removing one leaves the other's
        // branch of the tree in place.
        wb.fpSpread1.SetText(ret::deductee::Name, 3, "");
        wb.CmdOk.click();
        // One message covers both errors; the details are in the tree.
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(
            prompts()[0],
            "Few errors have been found while creating TDS return. Please rectify these errors. "
            "All errors have been highlighted.");
        EXPECT_TRUE(wb.PicErrors.Visible());
        EXPECT_TRUE(wb.CmdViewErrorList.Visible());
        EXPECT_TRUE(wb.exportedWorkbook().empty());
        // The key is put together from the sheet in three digits and the column and row in five
        // each: 003, 00011, 00002 is sheet 3, column 11 (K), row 2.
        ASSERT_NE(wb.TVErrors.findKey("Qelvar0030001100002"), nullptr);
        EXPECT_EQ(wb.TVErrors.findKey("Qelvar0030001100002")->Text(),
                  "Row No : 2, Col No : K : Invalid BSR Code : Must be Seven Digits.");
        ASSERT_NE(wb.TVErrors.findKey("Qelvar0040000500003"), nullptr);

        // The panel is dragged by its background with the left button, and
        // stays inside the window; moving without the button moves nothing.
        const double left = wb.PicErrors.Left(), top = wb.PicErrors.Top();
        // The first argument is the button held, and 0 means none.
        wb.PicErrors.mouseMove(0, 100, 100);
        EXPECT_EQ(wb.PicErrors.Left(), left);
        // The press at (100, 100) is the point the drag is measured from. Moving to (40, 160)
        // shifts the panel by -60 and +60, and the left edge stops at 0.
        wb.PicErrors.mouseDown(ui::vbLeftButton, 100, 100);
        wb.PicErrors.mouseMove(ui::vbLeftButton, 40, 160);
        EXPECT_EQ(wb.PicErrors.Left(), std::max(0.0, left - 60));
        EXPECT_EQ(wb.PicErrors.Top(), top + 60);
        // Far beyond the window in both directions: the panel must stop at the left edge and with
        // its lower edge on the window's.
        wb.PicErrors.mouseMove(ui::vbLeftButton, -1e6, 1e6);
        EXPECT_EQ(wb.PicErrors.Left(), 0);
        EXPECT_EQ(wb.PicErrors.Top(), wb.Height() - wb.PicErrors.Height());
        wb.PicErrors.mouseUp(ui::vbLeftButton, 0, 0);
        // The button has been released, so this move must not carry the panel along.
        wb.PicErrors.mouseMove(ui::vbLeftButton, 500, 500);
        EXPECT_EQ(wb.PicErrors.Left(), 0);

        // The tree leads to the cell; typing into it removes the mark and the node.
        wb.TVErrors.userSelect(*wb.TVErrors.findKey("Qelvar0040000500003"));
        EXPECT_EQ(wb.fpSpread1.ActiveSheet(), ret::sheet::Deductees);
        EXPECT_EQ(wb.fpSpread1.ActiveRow(), 3);
        EXPECT_EQ(wb.fpSpread1.ActiveCol(), ret::deductee::Name);
        // Protection is lifted so that the cell accepts typing whether it is locked or not.
        wb.fpSpread1.Protect(false);
        // enterCell behaves like the user's typing, and it is this entry that takes the mark away.
        ASSERT_TRUE(wb.fpSpread1.enterCell(ret::deductee::Name, 3, "Emp E2"));
        EXPECT_EQ(wb.TVErrors.findKey("Qelvar0040000500003"), nullptr);
        EXPECT_EQ(wb.TVErrors.findKey("Qelvar004"), nullptr);  // its sheet had no other fault
        // Row and Col choose the cell whose colour and note are read next.
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        wb.fpSpread1.Col(ret::deductee::Name);
        wb.fpSpread1.Row(3);
        EXPECT_EQ(wb.fpSpread1.BackColor(), kClearedBackColor);
        EXPECT_EQ(wb.fpSpread1.CellNote(), "");
        // The error on the challan sheet is still open, so the panel has to stay.
        EXPECT_TRUE(wb.PicErrors.Visible());

        // Delete on the last marked cell: the mark goes, and the panel with it.
        wb.fpSpread1.ActiveSheet(ret::sheet::Challans);
        wb.fpSpread1.Sheet(ret::sheet::Challans);
        wb.fpSpread1.Protect(false);
        wb.fpSpread1.SetActiveCell(ret::challan::BsrCode, 2);
        // Key code 46 is Delete.
        wb.fpSpread1.pressKey(46);
        EXPECT_EQ(wb.TVErrors.count(), 0);
        EXPECT_FALSE(wb.PicErrors.Visible());
        EXPECT_FALSE(wb.CmdViewErrorList.Visible());
        EXPECT_EQ(wb.fpSpread1.GetText(ret::challan::BsrCode, 2), "");

        // Corrected, the next press hands the workbook over.
        wb.fpSpread1.SetText(ret::challan::BsrCode, 2, "0510308");
        wb.CmdOk.click();
        // Still the one message of the first press: the second was accepted without a word.
        EXPECT_EQ(prompts().size(), 1u);
        EXPECT_FALSE(wb.exportedWorkbook().empty());
        EXPECT_EQ(waitForFile(folder + "/Dunmarel.exe.args"), "-s" + wb.exportedWorkbook() + "\n");
    });
}

TEST_F(Proceed, AnUnfinishedBuildIsNeitherSavedNorHandedOver) {
    // Without its template nothing is built.
    FrmQuarterlyReturn broken;
    broken.QuarterNo = 1;
    broken.SheetChecks = ValidateReturnSheets;
    broken.vMonthString = "201504,201505,201506";
    // The test folder holds no template.
    os::setComponentFolder(folder);
    broken.Load();
    shown(broken, [&](FrmQuarterlyReturn& wb) {
        EXPECT_FALSE(wb.BuildCompleted());
        // The program is installed, so a missing .args file can only mean that the window did not
        // start it.
        installStub("Dunmarel.exe");
        wb.CmdOk.click();
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(
            prompts()[0],
            "The return was not built completely. Close this window and build the return again "
            "before proceeding.");
        EXPECT_TRUE(wb.exportedWorkbook().empty());
        // The stored particulars keep their name: an unfinished workbook must not overwrite them.
        EXPECT_EQ(testing::rowsText(*dbs.tds, "Select NameR from ReturnInfo20162017"), "R. Iyer");
        EXPECT_FALSE(os::fileExists(folder + "/Dunmarel.exe.args"));
    });
}

TEST_F(Proceed, WithoutTheProgramTheUserIsToldWhereTheWorkbookIs) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        // A folder that does not exist stands for a computer without the program.
        setReturnProgramFolder(folder + "/nowhere");
        wb.CmdOk.click();
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(prompts()[0],
                  "The return preparation program (Dunmarel.exe or DunmarelForTesting.exe) "
                  "is not installed in " +
                      folder + "/nowhere. The return workbook has been exported to " +
                      wb.exportedWorkbook() + ".");
        // The exported workbook is kept, since the message sends the user to it.
        EXPECT_TRUE(os::fileExists(wb.exportedWorkbook()));
    });
}

// On a full disk "Save as Excel File" and the hand-over say so, naming the
// disk's mount and the workbook, and nothing of the workbook is left there.
TEST_F(Proceed, OnAFullDiskTheSaveAndTheHandOverNameTheDisk) {
    const std::string mount = folder + "/small";
    tds::testing::SmallDisk disk(mount, "256k");
    // Mounting needs rights that a build machine may not give, so the test is then skipped and not
    // failed.
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    ::setenv("TMPDIR", mount.c_str(), 1);
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        // The build has to finish while there is still room; the disk is filled only afterwards,
        // so the failures come from writing the workbook.
        ASSERT_TRUE(wb.BuildCompleted());
        installStub("DunmarelForTesting.exe");
        disk.fillLeaving(0);
        const std::string saved = mount + "/return.xls";
        // The answer waits for the dialog that CmdSave opens.
        driver->answerFileDialog(saved);
        wb.CmdSave.click();
        wb.CmdOk.click();
        const auto told = prompts();
        // One message for each button, in the order they were pressed. The check ends the steps on
        // failure, because both messages are indexed below.
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], "The workbook could not be saved to " + saved +
                               ": Disk full: the disk mounted at '" + mount + "' is full, so '" +
                               saved + "' cannot be written");
        // rfind with position 0 tests whether the message begins with this text. The end of the
        // file name is not known here, so the whole message cannot be compared.
        EXPECT_EQ(told[1].rfind("The return workbook could not be exported to " + mount +
                                    "/tolvana-AY2016-2017-",
                                0),
                  0u)
            << told[1];
        EXPECT_NE(told[1].find(": Disk full: the disk mounted at '" + mount + "' is full"),
                  std::string::npos)
            << told[1];
        // The message already gives the cause, so it must not send the user to the log.
        EXPECT_EQ(told[1].find("See the export log"), std::string::npos) << told[1];
        // A file cut short by the full disk has to be removed again.
        EXPECT_FALSE(os::fileExists(saved));
    });
}

TEST_F(Proceed, TickedRowsAreDeletedWithoutRenumbering) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        installStub("Dunmarel.exe");
        wb.ChkDeleteAllowed.Visible(true);
        // Ticking the box puts a column of tick boxes before the others. While it is there each
        // column is one further right, which is why the code below adds 1 to the column numbers.
        wb.ChkDeleteAllowed.Value(ui::vbChecked);
        EXPECT_TRUE(wb.CmdMarkNoPAN.Visible());
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        EXPECT_EQ(wb.fpSpread1.cellType(1, 2), grid::CellTypeCheckBox);
        EXPECT_EQ(wb.fpSpread1.GetText(ret::deductee::Name + 1, 2), "Emp E1");
        // E1's PAN made a placeholder: the button ticks his row only.
        wb.fpSpread1.SetText(ret::deductee::Pan + 1, 2, "PANNOTAVBL");
        wb.CmdMarkNoPAN.click();
        // The sheet is chosen again after the click, because the window's own code may have left
        // another one current.
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        EXPECT_EQ(wb.fpSpread1.GetText(1, 2), "1");
        EXPECT_NE(wb.fpSpread1.GetText(1, 3), "1");
        // Proceed deletes the ticked rows and takes the tick box column away, so the column
        // numbers below are used without the extra 1.
        wb.CmdOk.click();
        EXPECT_EQ(wb.ChkDeleteAllowed.Value(), ui::vbUnchecked);
        EXPECT_FALSE(wb.CmdSave.Visible());
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        // The heading row and E2, who has moved up from row 3 to row 2.
        EXPECT_EQ(wb.fpSpread1.MaxRows(), 2);
        EXPECT_EQ(wb.fpSpread1.GetText(ret::deductee::Name, 2), "Emp E2");
        // E2's row still refers to challan 1, as it did before the row above it was deleted.
        EXPECT_EQ(wb.fpSpread1.GetText(ret::deductee::ChallanSerial, 2), "1");
    });
}

// The button marks only the rows without a PAN: an empty PAN cell or a
// placeholder. A PAN keyed in wrongly is still a PAN: its row stays unmarked
// (deleting it would drop the deductee's tax from the return), and the clerk
// corrects it instead.
TEST_F(Proceed, OnlyRowsWithoutAPanAreMarkedForDeletion) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        wb.ChkDeleteAllowed.Visible(true);
        wb.ChkDeleteAllowed.Value(ui::vbChecked);
        grid::Spread& g = wb.fpSpread1;
        g.Sheet(ret::sheet::Deductees);
        // E1's PAN as built is the starting point for the shortened case and for the valid one at
        // the end of the list.
        const std::string pan = g.GetText(ret::deductee::Pan + 1, 2);
        // Only a PAN of the full ten letters makes the first nine a case of one letter short.
        ASSERT_EQ(pan.size(), 10u);
        const std::pair<std::string, bool> cases[] = {
            {"", true},
            {"   ", true},
            {"PANNOTAVBL", true},
            {" PANAPPLIED ", true},
            {"PANINVALID", true},
            {pan.substr(0, 9), false},  // a letter short
            {"ABCDE1234F", false},      // D is no holder's letter
            {"pannotavbl", false},      // the placeholders are compared as written
            {pan, false}};
        for (const auto& [text, marked] : cases) {
            // Names the case in a failure message, since all cases share the same checks.
            SCOPED_TRACE("PAN '" + text + "'");
            g.Sheet(ret::sheet::Deductees);
            // The tick of the case before is taken off first, or a row marked once would seem
            // marked in every later case.
            g.SetText(1, 2, "0");
            g.SetText(ret::deductee::Pan + 1, 2, text);
            wb.CmdMarkNoPAN.click();
            g.Sheet(ret::sheet::Deductees);
            EXPECT_EQ(g.GetText(1, 2) == "1", marked);
            EXPECT_NE(g.GetText(1, 3), "1");  // the other deductee keeps his PAN
        }
    });
}

TEST_F(Proceed, PasteDeleteF2AndEnter) {
    shown(build(), [&](FrmQuarterlyReturn& wb) {
        grid::Spread& g = wb.fpSpread1;
        g.ActiveSheet(ret::sheet::Deductees);
        g.Sheet(ret::sheet::Deductees);
        // A lock counts only while the sheet is protected.
        g.Protect(true);
        g.Col(ret::deductee::Code);
        g.Row(3);
        g.Lock(true);
        // A single value into every unlocked cell of the block, marks removed.
        SubTDSValidation v(g, wb);
        // P2 lies in the block that is about to be pasted over, so the paste has to remove this
        // mark.
        v.AddValidationError("P2", "Deductee", "x");
        g.ClearSelection();
        g.AddSelection(ret::deductee::Code, 2, ret::deductee::Reason, 3);
        ui::setClipboardText("C");
        // Key code 86 with Ctrl is the paste shortcut.
        g.pressKey(86, ui::vbCtrlMask);
        g.Sheet(ret::sheet::Deductees);
        EXPECT_EQ(g.GetText(ret::deductee::Reason, 2), "C");
        EXPECT_EQ(g.GetText(ret::deductee::Code, 2), "C");
        // The lock on row 3 keeps its "2" while the cell above it, in the same block, takes the
        // "C".
        EXPECT_EQ(g.GetText(ret::deductee::Code, 3), "2");  // locked
        EXPECT_EQ(wb.TVErrors.count(), 0);

        // Delete on the locked marked cell: the text stays, the mark goes.
        g.ClearSelection();
        // C3 is the Code cell of row 3, the one locked above.
        v.AddValidationError("C3", "Deductee", "x");
        g.SetActiveCell(ret::deductee::Code, 3);
        g.pressKey(46);
        g.Sheet(ret::sheet::Deductees);
        EXPECT_EQ(g.GetText(ret::deductee::Code, 3), "2");
        EXPECT_EQ(wb.TVErrors.count(), 0);

        // F2 does not edit a locked cell; Enter moves down, and right in the last row.
        g.pressKey(113);
        EXPECT_FALSE(g.EditMode());
        g.SetActiveCell(ret::deductee::Name, 2);
        // Key code 13 is Enter. From row 2 there is one row left below.
        g.pressKey(13);
        EXPECT_EQ(g.ActiveRow(), 3);
        // The current row is framed in red; the row left has black lines again.
        g.Sheet(ret::sheet::Deductees);
        EXPECT_EQ(g.cellBorder(ret::deductee::Name, 3, grid::SideTop).color, 255);
        EXPECT_EQ(g.cellBorder(ret::deductee::Name, 2, grid::SideTop).color, 0);
        EXPECT_EQ(g.cellBorder(ret::deductee::Name, 2, grid::SideTop).style, 11);
        // Row 3 is the last: a heading and two deductees. With no row below, the cell to the right
        // becomes active.
        g.pressKey(13);
        EXPECT_EQ(g.ActiveRow(), 3);
        EXPECT_EQ(g.ActiveCol(), ret::deductee::Name + 1);

        // A choice from a drop-down list advances like Enter.
        g.ActiveSheet(ret::sheet::Deductor);
        g.Sheet(ret::sheet::Deductor);
        // The arguments are the column and then the row; the rows of the deductor sheet are
        // numbered by ret::deductor.
        ASSERT_TRUE(g.chooseComboItem(3, ret::deductor::DeductorType, "Firm-F"));
        EXPECT_EQ(g.ActiveRow(), ret::deductor::DeductorType + 1);
    });
}

// The fourth quarter: the year's employees are projected, each deductee row
// carries its employee's salary row, and the workbook passes the checks. A
// cancelled projection leaves an unfinished build that is never handed over.
TEST_F(Proceed, FourthQuarterWithItsSalaryRows) {
    fourthQuarter();
    installStub("Dunmarel.exe");
    // The data is added before this line, because build(4) runs first and its window is then
    // handed to shown.
    shown(build(4), [&](FrmQuarterlyReturn& wb) {
        ASSERT_TRUE(wb.BuildCompleted());
        wb.fpSpread1.Sheet(ret::sheet::Salaries);
        // Row 5 is where the first employee stands on the salary sheet; the rows above it are not
        // employees.
        EXPECT_EQ(wb.fpSpread1.GetText(ret::salary::Name, 5), "Emp E1");
        wb.fpSpread1.Sheet(ret::sheet::Deductees);
        // The deductee's serial points to the first salary row, which is E1's.
        EXPECT_EQ(wb.fpSpread1.GetText(ret::deductee::EmployeeSerial, 2), "1");
        wb.CmdOk.click();
        EXPECT_EQ(wb.markedErrors().size(), 0u) << wb.markedErrors()[0].text;
        EXPECT_FALSE(wb.exportedWorkbook().empty());
    });

    // Set up before the second build, so that the event runs while that build is working and
    // cancels its projection halfway.
    driver->injectEvent([] { context().ProjectionCancelled = true; });
    shown(build(4), [&](FrmQuarterlyReturn& wb) {
        EXPECT_FALSE(wb.BuildCompleted());
        wb.fpSpread1.Sheet(ret::sheet::Deductor);
        // Typed in after the cancelled build to see whether Proceed saves the sheet: the last
        // check of this test looks for the old name in the stored particulars.
        wb.fpSpread1.SetText(3, 30, "Not saved");
        wb.CmdOk.click();
        // Only the latest message is compared, whatever the build itself may have shown.
        EXPECT_EQ(prompts().back(),
                  "The return was not built completely. Close this window and build the return "
                  "again before proceeding.");
        EXPECT_TRUE(wb.exportedWorkbook().empty());
    });
    EXPECT_EQ(testing::rowsText(*dbs.tds, "Select NameR from ReturnInfo20162017 where Quarter=4"),
              "R. Iyer");
}

// A PAN or the TAN in lower case, whether built from the stored particulars,
// typed or pasted, is shown in capitals, passes the checks and goes to the
// return program, and back into the stored particulars, in capitals.
TEST_F(Proceed, PansGoOverInCapitals) {
    // The stored particulars are in lower case before the build, so the capitals on the sheet must
    // come from the build.
    dbs.company->Execute("UPDATE Company SET PAN = 'aaack1234k', TAN = 'pned01234e'");
    // The fourth quarter is used because its workbook has a salary sheet with PANs of its own.
    fourthQuarter();
    setReturnProgramFolder(folder + "/nowhere");  // the workbook is kept for reading
    shown(build(4), [&](FrmQuarterlyReturn& wb) {
        grid::Spread& g = wb.fpSpread1;
        ASSERT_TRUE(wb.BuildCompleted());
        g.Sheet(ret::sheet::Deductor);
        EXPECT_EQ(g.GetText(ret::deductor::ValueCol, ret::deductor::Tan), "PNED01234E");
        EXPECT_EQ(g.GetText(ret::deductor::ValueCol, ret::deductor::Pan), "AAACK1234K");
        g.ActiveSheet(ret::sheet::Deductor);
        // The same TAN again in lower case, this time by the way of typing; the PAN of the
        // responsible person follows.
        ASSERT_TRUE(g.enterCell(ret::deductor::ValueCol, ret::deductor::Tan, "pned01234e"));
        ASSERT_TRUE(
            g.enterCell(ret::deductor::ValueCol, ret::deductor::ResponsiblePan, "abcpi1234k"));
        g.ActiveSheet(ret::sheet::Salaries);
        ASSERT_TRUE(g.enterCell(ret::salary::Pan, 5, "abcpr1234k"));
        g.ActiveSheet(ret::sheet::Deductees);
        g.Sheet(ret::sheet::Deductees);
        g.ClearSelection();
        g.SetActiveCell(ret::deductee::Pan, 2);
        // The deductee's PAN takes the third way in, by the clipboard.
        ui::setClipboardText("abcpr1234k");
        g.pressKey(86, ui::vbCtrlMask);
        g.Sheet(ret::sheet::Deductees);
        // The pasted text is still in lower case here, so the capitals in the exported workbook
        // must come from the press of Proceed.
        ASSERT_EQ(g.GetText(ret::deductee::Pan, 2), "abcpr1234k");

        wb.CmdOk.click();
        EXPECT_EQ(wb.markedErrors().size(), 0u) << wb.markedErrors()[0].text;
        ASSERT_FALSE(wb.exportedWorkbook().empty());
        const xls::XlsWorkbook book = xls::XlsWorkbook::open(wb.exportedWorkbook());
        // The sheets of ret::sheet count from 1 and those of the reader from 0, hence the 1 taken
        // off. Rows and columns are passed on unchanged, row first, while the grid takes the
        // column first.
        auto handedOver = [&](int sheet, int row, int col) {
            return book.cell(sheet - 1, row, col).toString();
        };
        EXPECT_EQ(handedOver(ret::sheet::Deductor, ret::deductor::Pan, ret::deductor::ValueCol),
                  "AAACK1234K");
        EXPECT_EQ(handedOver(ret::sheet::Deductor, ret::deductor::Tan, ret::deductor::ValueCol),
                  "PNED01234E");
        EXPECT_EQ(handedOver(ret::sheet::Deductor, ret::deductor::ResponsiblePan,
                             ret::deductor::ValueCol),
                  "ABCPI1234K");
        EXPECT_EQ(handedOver(ret::sheet::Deductees, 2, ret::deductee::Pan), "ABCPR1234K");
        EXPECT_EQ(handedOver(ret::sheet::Salaries, 5, ret::salary::Pan), "ABCPR1234K");
    });
    // Proceed has also written the deductor's PAN and TAN back, replacing the lower-case texts set
    // at the start.
    EXPECT_EQ(testing::rowsText(*dbs.company, "Select PAN, TAN from Company"),
              "AAACK1234K|PNED01234E");
    // The responsible person's PAN goes back to the row of its own quarter.
    EXPECT_EQ(testing::rowsText(*dbs.tds, "Select PANR from ReturnInfo20162017 where Quarter=4"),
              "ABCPI1234K");
}

}  // namespace
}  // namespace tds
