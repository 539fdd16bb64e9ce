// The certificates window and its two runs, with a scripted user on real
// databases. The runs' projection is replaced by one that writes the results
// a test needs (the projection has tests of its own).
#include "certificates/frm_certificates.h"

#include <filesystem>

#include "certificates/certificate_fixture_test.h"
#include "core/frm_crystal_report_preview.h"
#include "core/report_output.h"
#include "core/settings_file.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/report/report.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "testing/read_back.h"
#include "testing/vb_error_number.h"

namespace tds::certificates_test {
namespace {

// Each employee's salary follows the digit in his id, 100000 for E1 up to 300000 for E3, so a
// figure in a row or on a page tells whose it is. The members at the end are a test's switches:
// the fake selection and projection read them when a run asks, so a test may set them any time
// before it clicks.
class CertificatesWindowTest : public CertificateTest {
  protected:
    void SetUp() override {
        CertificateTest::SetUp();
        addDesignation();
        for (const char* id : {"E1", "E2", "E3"}) {
            addEmployee(id, std::string("Name") + id, "", "Rao", std::string("ABCPR000") + id);
            // The second character of the id as a number: "E3" gives 3 and so 300000.
            results[id] = 100000.0 * (id[1] - '0');
        }
        // A fixed day, since the window offers today as the date of issue and a test compares it.
        os::setClock([] { return vb::DateSerial(2016, 6, 2); });
    }
    // The clock is set through a free function and not held by the fixture, so it is handed back
    // here; otherwise the fixed day would carry over into later tests.
    void TearDown() override {
        os::setClock(nullptr);
        CertificateTest::TearDown();
    }

    // The window with the fake selection and projection; `act` runs while it is open.
    void open(const std::function<void(frmCertificates&)>& act) {
        // The script has to be registered before ShowModal below, which returns only once the
        // window is closed.
        driver->whenModal<frmCertificates>(
            "frmCertificates",
            [&](frmCertificates& f) {
                // Stands in for the two selection dialogs, so a run gets its filter without any
                // further window opening.
                f.chooseEmployees = [this] {
                    EmployeeSelection s;
                    s.cancelled = cancelSelection;
                    s.employees = chosen;
                    return s;
                };
                f.runProjection = [this, &f](ui::Label& label) {
                    // The run must hand over the window's own status label, and both buttons must
                    // already be disabled when the projection starts, whichever of them was
                    // clicked.
                    EXPECT_EQ(&label, &f.lblcaption);
                    EXPECT_FALSE(f.cmdProcess.Enabled());
                    EXPECT_FALSE(f.cmd12BA.Enabled());
                    ++projections;
                    // A test may start both runs in one window; without the delete the second
                    // projection would add each result row again.
                    dbs.temp->Execute("DELETE FROM ProjectionReport");
                    // Rows are written for all employees in results, chosen or not, so E2 is
                    // missing from a certificate only because the filter leaves him out.
                    for (const auto& [id, salary] : results) {
                        result(id, "T2-1-1", salary, salary);
                        result(id, "T2-1", salary, salary);
                        // The tax is a tenth of the salary, 10000 for E1. The perquisite row below
                        // has a value of 9000 with 6000 taxable, which leaves 3000 as paid by the
                        // employee.
                        result(id, "T30", salary / 10, salary / 10);
                        result(id, "T2-3-3", 9000, 6000);
                    }
                    // Clicks Close from inside the projection and then reports it as cancelled,
                    // the way the real one answers a stop.
                    if (closeDuringProjection) f.cmdClose.click();
                    return !closeDuringProjection;
                };
                act(f);
                // A test may have closed the window itself; if it did not, this click ends the
                // modal loop so that ShowModal returns.
                if (f.Loaded()) f.cmdClose.click();
            },
            1);
        frmCertificates window;
        window.ShowModal();
    }
    // The preview's pages as text, closing it.
    void expectPreview(const std::string& reportName, std::string* text) {
        // Call this before open(), as the preview comes up while the run is still inside its
        // click. The text is filled in only then, so the string behind the pointer must live until
        // open() returns.
        driver->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [=, this](FrmCrystalReportPreview& p) {
                // The handler runs after expectPreview has returned, so reportName is captured by
                // copy; a reference could dangle.
                EXPECT_EQ(p.prpFortheRptName, reportName);
                report::Report* r = p.CRView.ReportSource();
                const std::string pdf = dbs.folder.file("preview.pdf");
                r->Export(report::ExportFormat::Pdf, 1, r->PageCount(), pdf);
                *text = tds::testing::pdfText(pdf);
                p.CmdClose.click();
            },
            1);
    }
    // The message boxes shown so far, in the driver's order; an empty list means the run finished
    // without a word to the user.
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& m : driver->msgBoxes()) texts.push_back(m.prompt);
        return texts;
    }

    std::map<std::string, double> results;
    // E2 is left out on purpose: he has results, so a run that ignored the filter would show him.
    std::string chosen = " where EmpId in ( 'E1','E3')";
    bool cancelSelection = false;
    bool closeDuringProjection = false;
    // Counts the projections started; 0 shows that a run ended at the selection.
    int projections = 0;
};

TEST_F(CertificatesWindowTest, OpensWithTheStoredTextsTodayAndTheDefaults) {
    storeCertificateInfo();
    // With two rows stored for the year the window must show the first, so this name may not
    // appear.
    insertRow(*dbs.tds, dbs.yearTable("CertificateInfo"), {{"Name", "A second row"}});
    open([](frmCertificates& f) {
        EXPECT_EQ(f.Caption(), "Issue Certificates");
        EXPECT_EQ(f.dtpDateofIssue.date(), vb::DateSerial(2016, 6, 2));
        // The blanks at both ends belong to the stored text and reach the box untrimmed.
        EXPECT_EQ(f.txtSignatory.Text(), " Meera Kulkarni ");
        EXPECT_EQ(f.txtCITAddress.Text(), "O'Hara Bhavan, Baner Road");
        EXPECT_EQ(f.txt24QQ4.Text(), "QQAAB1004");
        EXPECT_EQ(f.chkIssueOnlyPartB.Value(), ui::vbChecked);
        EXPECT_EQ(f.chkDigitalSign.Value(), ui::vbUnchecked);
        EXPECT_FALSE(f.chkDigitalSign.Visible());
        EXPECT_FALSE(f.txtExportPath.Visible());
        EXPECT_EQ(f.txtExportPath.Text(), defaultCertificateExportFolder());
        EXPECT_EQ(f.lblversion.Caption(), TDS_VERSION);
        EXPECT_EQ(f.txt24QQ1.MaxLength(), 15);
        EXPECT_EQ(f.txtCITAddress.MaxLength(), 255);
        EXPECT_EQ(f.txtCITPincode.MaxLength(), 50);
        // A MaxLength of 0 means no limit, as in the VB text box.
        EXPECT_EQ(f.txtPlace.MaxLength(), 0);
        EXPECT_EQ(f.cmdProcess.Caption(), "Process 16");
        EXPECT_EQ(f.cmd12BA.Caption(), "Process 12BA");
    });
}

// The word is compared without regard to case but with its blanks: "yes" shows the boxes, "YES "
// does not. The settings file is rewritten and a new window opened for every case.
TEST_F(CertificatesWindowTest, TheExportBoxesShowOnlyWhenDigitalSignIsYes) {
    struct Case {
        const char* line;
        bool shown;
    } cases[] = {{"", false},
                 {"DigitalSign=\n", false},
                 {"DigitalSign=NO\n", false},
                 {"DigitalSign=YES \n", false},
                 {"DigitalSign=yes\n", true}};
    for (const Case& c : cases) {
        os::writeText(os::joinPath(dbs.folder.path(), kSettingsFileName), c.line);
        open([&](frmCertificates& f) {
            EXPECT_EQ(f.chkDigitalSign.Visible(), c.shown) << c.line;
            EXPECT_EQ(f.txtExportPath.Visible(), c.shown) << c.line;
        });
    }
}

TEST_F(CertificatesWindowTest, CloseAsksRunsToStopAndUnloads) {
    open([](frmCertificates& f) {
        f.cmdClose.click();
        EXPECT_FALSE(f.Loaded());
    });
    // The request to stop travels through a flag in the shared context, and Close sets it even
    // when no run is going.
    EXPECT_TRUE(context().ProjectionCancelled);
}

TEST_F(CertificatesWindowTest, Form16RunStoresTheTextsBuildsEachEmployeeAndPreviews) {
    storeCertificateInfo();
    // A second row to show that storing leaves one row for the year: the query below must return a
    // single line.
    insertRow(*dbs.tds, dbs.yearTable("CertificateInfo"), {{"Name", "A second row"}});
    std::string preview;
    expectPreview("newRPTForm16_2017", &preview);
    open([&](frmCertificates& f) {
        f.txtSignatory.Text("Ravi Menon");
        // The apostrophe would end a quoted SQL text early; it must be stored as typed.
        f.txt24QQ2.Text("QQ'2");
        f.cmdProcess.click();
        EXPECT_TRUE(f.cmdProcess.Enabled());
        EXPECT_TRUE(f.cmd12BA.Enabled());
        EXPECT_EQ(f.lblcaption.Caption(), "");
    });
    // Signatory and Q2 come from the edited boxes; Place was not touched and is written back as it
    // was loaded.
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Name, Q2, Place FROM " + dbs.yearTable("CertificateInfo")),
              "Ravi Menon|QQ'2|Pune");
    EXPECT_EQ(context().PassedEmpsFilter, chosen);
    // ReportId counts the certificates of the run and not the employees, so E3 gets 2. His f1a is
    // the salary of 300000 and f16 the tax of 30000.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT ReportId, empid, f1a, f16 FROM form16 ORDER BY ReportId"),
              "1|E1|100000|10000;2|E3|300000|30000");
    // Every employee on his own pages, the receipt numbers as typed.
    EXPECT_NE(preview.find("ABCPR000E1"), std::string::npos);
    // Amounts are grouped the Indian way: the last three digits, then pairs, so 300000 prints as
    // 3,00,000.00.
    EXPECT_NE(preview.find("3,00,000.00"), std::string::npos);
    EXPECT_EQ(preview.find("ABCPR000E2"), std::string::npos);
    EXPECT_EQ(prompts(), std::vector<std::string>{});
}

TEST_F(CertificatesWindowTest, TheFullFormAndTheFallBackTemplate) {
    open([&](frmCertificates& f) {
        EXPECT_EQ(f.form16ReportName(true), "newRPTForm16_2017");
        EXPECT_EQ(f.form16ReportName(false), "newRPTForm16_2017Full");
        // A report folder holding nothing but the plain 2014 template makes the name fall back.
        // "Full" is still added although no such file is there, so the choice of the year rests on
        // the plain template.
        const std::string only2014 = dbs.folder.file("reports");
        os::createFolder(only2014);
        os::copyFile(context().ReportPath + "/newRPTForm16_2014.rpt",
                     only2014 + "/newRPTForm16_2014.rpt");
        context().ReportPath = only2014;
        EXPECT_EQ(f.form16ReportName(true), "newRPTForm16_2014");
        EXPECT_EQ(f.form16ReportName(false), "newRPTForm16_2014Full");
        context().AssessmentYear = "2016/../x";  // never part of a file name
        // 5 is VB's "Invalid procedure call or argument": a year text of the wrong shape is
        // refused instead of being built into a path.
        EXPECT_EQ(tds::testing::vbErrorNumber([&] { f.form16ReportName(true); }), 5);
    });
}

TEST_F(CertificatesWindowTest, CancelledSelectionStoresTheTextsAndChangesNothingElse) {
    // A row left by an earlier run; it must survive, so the table may be emptied only after the
    // employees are chosen.
    insertRow(*dbs.temp, "form16", {{"ReportId", 1}, {"empid", "earlier run"}});
    context().PassedEmpsFilter = " where EmpId in ( 'E2')";
    cancelSelection = true;
    // Both runs are cancelled in one window. The place is stored all the same, because Process 16
    // saves the texts before it asks for employees.
    open([&](frmCertificates& f) {
        f.txtPlace.Text("Mumbai");
        f.cmdProcess.click();
        f.cmd12BA.click();
    });
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Place FROM " + dbs.yearTable("CertificateInfo")),
              "Mumbai");
    EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'E2')");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT empid FROM form16"), "earlier run");
    EXPECT_EQ(projections, 0);
    // No preview was opened: the certificates window is the only modal window of the test.
    EXPECT_EQ(driver->modalWindows(), std::vector<std::string>{"frmCertificates"});
}

// The two runs differ in when they empty their table. Form 16 keeps the earlier rows when the
// projection is cancelled, while 12BA has cleared Perks12BA by then, hence the count of 0.
TEST_F(CertificatesWindowTest, CloseDuringTheProjectionEndsBothRunsWithNothingShown) {
    insertRow(*dbs.temp, "form16", {{"ReportId", 1}, {"empid", "earlier run"}});
    insertRow(*dbs.temp, "Perks12BA", {{"empid", "earlier run"}});
    closeDuringProjection = true;
    open([&](frmCertificates& f) { f.cmdProcess.click(); });
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT empid FROM form16"), "earlier run");
    open([&](frmCertificates& f) { f.cmd12BA.click(); });
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM Perks12BA"), "0");
    EXPECT_EQ(projections, 2);
    EXPECT_EQ(driver->modalWindows(),
              (std::vector<std::string>{"frmCertificates", "frmCertificates"}));
}

TEST_F(CertificatesWindowTest, CloseDuringTheRecordsKeepsThoseBuiltAndShowsNothing) {
    chosen = " ";  // nothing ticked: every employee
    open([&](frmCertificates& f) {
        // Queued before the run starts, since the click on Process 16 returns only when the run is
        // over. The event is delivered while the records are built, and two of the three employees
        // are in the table when the run stops.
        driver->injectEvent([&] { f.cmdClose.click(); }, 1);
        f.cmdProcess.click();
    });
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT ReportId, empid FROM form16 ORDER BY ReportId"),
              "1|E1;2|E2");
    EXPECT_EQ(driver->modalWindows(), std::vector<std::string>{"frmCertificates"});
}

TEST_F(CertificatesWindowTest, Form12BARunBuildsTheStatementsAndPreviews) {
    storeCertificateInfo();
    // Only E3 gets a row here; E1 has none and must come out as not a director.
    insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
              {{"Empid", "E3"}, {"IsDirector", true}});
    std::string preview;
    expectPreview("rptPerks12BA", &preview);
    open([&](frmCertificates& f) {
        // The 12BA run takes the signatory from the stored row and leaves that row alone, so this
        // text must appear neither in the statement nor in the table afterwards. The date of issue
        // below is different: it is taken from the box.
        f.txtSignatory.Text("Not saved by 12BA");
        f.dtpDateofIssue.Value(vb::DateSerial(2016, 5, 20));
        f.cmd12BA.click();
        EXPECT_TRUE(f.cmd12BA.Enabled());
    });
    // 9000 is the full value of item 2, not the taxable 6000. The blanks around the signatory's
    // name are kept as stored.
    EXPECT_EQ(
        rowsText(*dbs.temp,
                 "SELECT empid, AddressEmployer, FinancialYear, SalaryIncome, TaxDeduFromSal, "
                 "ISEMPDIRECTOR, [2ValueOfPerq], declartionname, DateOfIssue FROM Perks12BA "
                 "ORDER BY empid"),
        "E1|Plot 7, MG Road, Pune, Maharashtra|2015-2016|100000|10000|False|9000| Meera "
        "Kulkarni |2016-05-20;"
        "E3|Plot 7, MG Road, Pune, Maharashtra|2015-2016|300000|30000|True|9000| Meera "
        "Kulkarni |2016-05-20");
    EXPECT_NE(preview.find("FORM NO. 12BA"), std::string::npos);
    EXPECT_NE(preview.find("3,00,000.00"), std::string::npos);
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Name FROM " + dbs.yearTable("CertificateInfo")),
              " Meera Kulkarni ");
}

TEST_F(CertificatesWindowTest, LongNamesAddressesAndCroreAmountsPrintWhole) {
    const std::string employee =
        "Venkata Lakshmi Narasimha Subrahmanya Chandrasekhara Ramakrishnan Iyer";
    const std::string employer =
        "Sri Venkateswara Engineering, Forgings and Precision Castings Pvt Ltd.";
    const std::string flat = "Survey No. 1234/5A, Plot 67, Gat No. 89, Building C-Wing";
    const std::string premise = "Shree Ganesh Industrial and Commercial Premises Co-op Society";
    const std::string road = "Old Mumbai-Pune Highway, Near Kasarwadi Railway Crossing";
    const std::string area = "Pimpri-Chinchwad Industrial Area";
    // These lengths are what the test is about; with shorter texts it would pass without proving
    // that long ones fit.
    ASSERT_EQ(employee.size(), 70u);
    ASSERT_EQ(employer.size(), 70u);
    ASSERT_GE((flat + " " + premise + " " + road + " " + area).size(), 200u);
    storeCertificateInfo();
    // The whole name goes into FName and LName is emptied, so nothing is added to the 70
    // characters.
    dbs.company->Execute("UPDATE Employee SET FName = ?, LName = '' WHERE EmpId = 'E1'", employee);
    dbs.company->Execute("UPDATE Company SET Name = ?, Flat = ?, Premise = ?, Road = ?, Area = ?",
                         employer, flat, premise, road, area);
    // Replaces the fixture's results, so the projection writes rows for E1 alone, with a salary of
    // more than twelve crore.
    results = {{"E1", 123456789.0}};
    chosen = " where EmpId in ( 'E1')";
    challan(1, vb::DateSerial(2015, 5, 7), "0", "00001");
    share(1, "E1", 4, 12345678.9);

    // Every text of every page shows whole; the PDF holds what was written.
    auto whole = [this](const std::string& reportName, std::string* text) {
        driver->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [=, this](FrmCrystalReportPreview& p) {
                EXPECT_EQ(p.prpFortheRptName, reportName);
                report::Report* r = p.CRView.ReportSource();
                // Report pages are numbered from 1.
                for (long n = 1; n <= r->PageCount(); ++n)
                    for (const report::PageItem& it : r->page(n).items)
                        EXPECT_TRUE(report::showsWhole(it))
                            << reportName << " page " << n << ": " << it.text;
                const std::string pdf = dbs.folder.file(reportName + ".pdf");
                r->Export(report::ExportFormat::Pdf, 1, r->PageCount(), pdf);
                *text = tds::testing::pdfText(pdf);
                p.CmdClose.click();
            },
            1);
    };
    std::string form16, perks;
    // One handler for each run, registered in the order in which the buttons are clicked below.
    whole("newRPTForm16_2017Full", &form16);
    whole("rptPerks12BA", &perks);
    open([&](frmCertificates& f) {
        // Unticking "only Part B" selects the full form, the one with Part A and its deposits.
        f.chkIssueOnlyPartB.Value(ui::vbUnchecked);
        f.cmdProcess.click();
        f.cmd12BA.click();
    });
    for (const std::string* text : {&form16, &perks}) {
        // Single words are looked for, since a long text may wrap and its words then stand on
        // different lines of the PDF.
        for (const char* word : {"Venkata", "Chandrasekhara", "Iyer", "Venkateswara", "Castings",
                                 "1234/5A", "Ganesh", "Kasarwadi", "Industrial Area"})
            EXPECT_NE(text->find(word), std::string::npos) << word << "\n" << *text;
    }
    // Part A: the deposit of more than a crore, in figures and in words.
    EXPECT_NE(form16.find("1,23,45,678.90"), std::string::npos);
    EXPECT_NE(form16.find("Paisas ONLY (in words)"), std::string::npos) << form16;
    // The share of 12345678.9 is one crore (10000000) and 2345678.90 more.
    EXPECT_NE(form16.find("One Crore"), std::string::npos) << form16;
    EXPECT_NE(perks.find("true and correct."), std::string::npos) << perks;
}

TEST_F(CertificatesWindowTest, BothRunsExportForDigitalSigning) {
    // Written before the window opens, because the setting decides there whether the export boxes
    // are shown.
    os::writeText(os::joinPath(dbs.folder.path(), kSettingsFileName), "DigitalSign=YES\n");
    const std::string folder = dbs.folder.file("signing/2016");
    open([&](frmCertificates& f) {
        f.chkDigitalSign.Value(ui::vbChecked);
        f.txtExportPath.Text(folder);
        f.chkIssueOnlyPartB.Value(ui::vbUnchecked);
        f.cmdProcess.click();
        // The file name is made of PAN, id, name and form. The two blanks before "Rao" come from
        // the empty middle name given in SetUp.
        EXPECT_EQ(f.lastExport.written,
                  (std::vector<std::string>{"ABCPR000E1_E1-NameE1  Rao_Form16.PDF",
                                            "ABCPR000E3_E3-NameE3  Rao_Form16.PDF"}));
        f.cmd12BA.click();
        // lastExport now describes the 12BA run; each export replaces the summary of the one
        // before.
        EXPECT_EQ(f.lastExport.written.size(), 2u);
    });
    // One certificate to a file: E3's holds his own 3,00,000.00 and must not hold E1's
    // 1,00,000.00.
    const std::string e3 = tds::testing::pdfText(folder + "/ABCPR000E3_E3-NameE3  Rao_Form16.PDF");
    EXPECT_NE(e3.find("PART A"), std::string::npos);
    EXPECT_NE(e3.find("3,00,000.00"), std::string::npos);
    EXPECT_EQ(e3.find("1,00,000.00"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "/ABCPR000E1_E1-NameE1  Rao_Form12BA.PDF"));
    // The list names the files of the latest export only: the Form 16 lines of the first run are
    // gone, though both runs wrote to the same folder.
    EXPECT_EQ(os::readAllText(folder + "/DigitalSignEmail.txt"),
              ",ABCPR000E1_E1-NameE1  Rao_Form12BA.PDF,\r\n,ABCPR000E3_E3-NameE3  Rao_Form12BA.PDF,"
              "\r\n");
    EXPECT_EQ(prompts().size(), 2u);  // the two summaries
}

// Close clicked between two certificates stops the export there, which then
// publishes nothing; the window is gone by the time the summary is shown,
// and the summary still names the folder.
TEST_F(CertificatesWindowTest, CloseDuringTheExportStopsItAndTheSummaryNamesTheFolder) {
    os::writeText(os::joinPath(dbs.folder.path(), kSettingsFileName), "DigitalSign=YES\n");
    const std::string folder = dbs.folder.file("signing/2016");
    open([&](frmCertificates& f) {
        f.chkDigitalSign.Value(ui::vbChecked);
        f.txtExportPath.Text(folder);
        // An event that puts itself back in the queue until the status line has reached the second
        // certificate, and then clicks Close. It refers to itself by reference, which holds
        // because the run ends before this variable goes out of scope.
        std::function<void()> closeAtTheSecond = [&] {
            if (f.lblcaption.Caption().rfind("Exporting 2 of", 0) == 0)
                f.cmdClose.click();
            else
                driver->injectEvent(closeAtTheSecond);
        };
        driver->injectEvent(closeAtTheSecond);
        f.cmdProcess.click();
        // The window is unloaded by now, but the object lives until open() returns, so its summary
        // can still be read.
        EXPECT_TRUE(f.lastExport.stopped);
        EXPECT_TRUE(f.lastExport.written.empty());
    });
    // Must be an ASSERT: back() on an empty list would be undefined.
    ASSERT_FALSE(prompts().empty());
    // Only the beginning of the message is compared; the total and what follows are left open.
    EXPECT_EQ(prompts().back().rfind("Nothing was published in " + folder +
                                         ": the folder and its DigitalSignEmail.txt are as they "
                                         "were before this export.\nThe export was stopped "
                                         "before certificate 2 of ",
                                     0),
              0u)
        << prompts().back();
}

// Does not use open(), which would replace chooseEmployees; here the default choice has to bring
// up the real constraint dialog. Cancelling it must end the run before a second dialog or a
// preview opens.
TEST_F(CertificatesWindowTest, TheRealDialogsOpenAndCancelEndsTheRun) {
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& d) { d.CmdCancel.click(); }, 1);
    driver->whenModal<frmCertificates>(
        "frmCertificates",
        [](frmCertificates& f) {
            f.cmd12BA.click();
            f.cmdClose.click();
        },
        1);
    frmCertificates window;
    window.ShowModal();
    EXPECT_EQ(driver->modalWindows(),
              (std::vector<std::string>{"frmCertificates", "FrmSelectConstraints"}));
}

}  // namespace
}  // namespace tds::certificates_test
