// The paper return: a return text file read into the work tables (records,
// salary groups, dates, bounds) and printed through the report to a PDF that
// pdftotext reads back.
#include "return_support/paper_return.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/report_output.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/report/report.h"
#include "return_support/frm_hard_copy.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

// A line of a return file: fields joined by "^".
std::string line(std::initializer_list<std::string> fields) {
    std::string s;
    bool first = true;
    // The first field gets no separator, since a leading "^" would shift every field number by
    // one. The flag is cleared after the comma, once it has been used: {"3", "FH"} gives "3^FH\n".
    for (const auto& f : fields) s += (first ? "" : "^") + f, first = false;
    return s + "\n";
}

// One header, one batch, one challan, two deductees and two salary rows. The blank line after
// record 7 and the lower-case "16(ii)" check that a salary group survives both, and record 12 has
// a kind that fits none of the four values. The challan's total is 15000 + 291 = 15291, and the
// first deductee's is 9709 + 291 = 10000.
const std::string kFile =
    line({"1", "FH", "NS1", "R", "14062016", "1", "D", "PNEK01234E", "1"}) +
    line({"2",
          "BH",
          "1",
          "1",
          "24Q",
          "",
          "",
          "",
          "",
          "",
          "",
          "",
          "PNEK01234E",
          "",
          "AAACK1234K",
          "201617",
          "201516",
          "Q4",
          "Kestrel Mills",
          "Head office"}) +
    line({"3", "CD", "1",   "1",     "2", "N",   "",        "",  "",
          "",  "",   "101", "",      "",  "",    "0510308", "",  "07062015",
          "",  "",   "192", "15000", "0", "291", "0",       "0", "15291"}) +
    line({"4",          "DD", "1", "1",      "1",        "O",        "",        "",      "",
          "ABCPR1234K", "",   "",  "Emp E1", "9709",     "0",        "291",     "10000", "",
          "10000",      "",   "",  "90000",  "31052015", "31052015", "07062015"}) +
    line({"5",          "DD", "1", "1",      "2",        "O",        "",        "",     "",
          "ABCPS1234K", "",   "",  "Emp E2", "5000",     "0",        "0",       "5000", "",
          "5000",       "",   "",  "60000",  "31052015", "31052015", "07062015"}) +
    line({"6", "SD", "1", "1", "A", "ABCPR1234K", "", "Emp E1", "G", "", "01042015", "31032016"}) +
    line({"7", "S16", "1", "1", "1", "16(ii)", "2500"}) + "\n" +
    line({"8", "S16", "1", "1", "2", "16(III)", "2400"}) +
    line({"9", "C6A", "1", "1", "1", "80CCE", "150000"}) +
    line({"10", "C6A", "1", "1", "2", "OTHERS", "25000"}) +
    line({"11", "S16", "1", "1", "3", "16(II)", "2600"}) +
    line({"12", "S16", "1", "1", "3", "SOMETHING", "9"}) +
    line({"13", "SD", "1", "2", "A", "ABCPS1234K", "", "Emp E2", "W", "", "", ""});

// Points the program's shared context at the test databases and the report templates, so that the
// loader and the report window run as they do in the program.
class PaperReturn : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The context outlives a single test, so it is reset before it is filled, and again in
        // TearDown.
        resetContext();
        Context& cx = context();
        cx.TempDatabase = dbs.temp;
        cx.CompanyDatabase = dbs.company;
        cx.TdsDatabase = dbs.tds;
        cx.CompanyName = "Kestrel Mills";
        cx.CompanyAddress = "1 Mill Road, , Delhi";
        // Without TDS_SOURCE_DIR the templates are looked for below the working directory, so the
        // test must then be run from the source root.
        const char* source = std::getenv("TDS_SOURCE_DIR");
        cx.ReportPath = std::string(source ? source : ".") + "/templates";
    }
    void TearDown() override {
        // Done while dbs still exists, so the context lets go of the databases before the fixture
        // destroys them.
        resetContext();
        UiFixture::TearDown();
    }
    std::string rows(const std::string& sql) { return testing::rowsText(*dbs.temp, sql); }
    testing::TestDatabases dbs;
};

TEST_F(PaperReturn, RecordsGoToTheirTablesWithTheSalaryGroups) {
    // Record 14 follows the last SD line of the sample and so belongs to record 13. "fh" is no
    // record type, because types are compared as written, and the line without a caret has a
    // single field. Records 16 and 17 end early: fields that are not in the line leave Null, while
    // record 13 has its date fields present but empty, which gives "//".
    std::istringstream in(kFile + line({"14", "C6A", "1", "1", "9", "80CCE", "1"}) +
                          line({"15", "fh", "x"}) + "no caret here\n" +
                          line({"16", "SD", "1", "3"}) + line({"17", "DD", "1", "1", "3"}));
    storeReturnRecords(*dbs.temp, readReturnFile(in));
    EXPECT_EQ(rows("Select F2, F5, F8 from NewReturnFileHeader"), "FH|14/06/2016|PNEK01234E");
    EXPECT_EQ(rows("Select F13, F19 from NewReturnBatchHeader"), "PNEK01234E|Kestrel Mills");
    EXPECT_EQ(rows("Select F4, F18, F27 from NewReturnChallanHeader"), "1|07/06/2015|15291");
    // F1 is sorted as text, so "17" comes before "4".
    EXPECT_EQ(
        rows("Select F1, F23, F24, F25 from NewReturnDeductee order by F1"),
        "17|Null|Null|Null;4|31/05/2015|31/05/2015|07/06/2015;5|31/05/2015|31/05/2015|07/06/2015");
    // The first salary row has its four values (the later 16(II) line wins),
    // the second only the 80CCE line after it, the third none.
    EXPECT_EQ(rows("Select F1, F11, F12, [16II], [16III], [80CCE], [80OTHERS] from "
                   "NewReturnSalaryDetails order by F1"),
              "13|//|//|Null|Null|1|Null;16|Null|Null|Null|Null|Null|Null;"
              "6|01/04/2015|31/03/2016|2600|2400|150000|25000");

    // A second load replaces the first.
    std::istringstream again(kFile);
    storeReturnRecords(*dbs.temp, readReturnFile(again));
    // Records 4 and 5 of the sample; record 17 of the first load is gone.
    EXPECT_EQ(rows("Select count(*) from NewReturnDeductee"), "2");
}

TEST_F(PaperReturn, LinesAndFieldsAreBounded) {
    // Fields beyond a table's columns are dropped; an over-long line is cut.
    std::string many = "1^DD";
    // Each field holds its own number, so a field stored in the wrong column would show: F50 must
    // be "50".
    for (int i = 3; i <= 2000; ++i) many += "^" + std::to_string(i);
    std::string longLine = "2^BH^" + std::string(100000, 'x') + "\n";
    std::istringstream in(many + "\n" + longLine + line({"3", "FH"}));
    const auto records = readReturnFile(in);
    // Three records also show that the cut-off part of the long line was not read as a line of its
    // own. The check must stop the test on failure, because the next lines index the records.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].fields.size(), kMaxFields);
    // The limit counts the whole line, and "2^BH^" takes 5 of its 16384 bytes, which leaves 16379
    // for the third field.
    EXPECT_EQ(records[1].fields[2].size(), kMaxLineLength - 5);
    storeReturnRecords(*dbs.temp, records);
    EXPECT_EQ(rows("Select F50 from NewReturnDeductee"), "50");
    EXPECT_EQ(rows("Select F2 from NewReturnFileHeader"), "FH");
}

TEST_F(PaperReturn, PrintPreviewsTheReturnAndPrintsItToPdf) {
    const std::string path = dbs.folder.file("24Q.txt");
    os::writeText(path, kFile);
    const std::string pdf = dbs.folder.file("24Q.pdf");
    // The steps are registered before ShowModal, because that call returns only once the window
    // has closed.
    driver->whenModal<frmHardCopy>("frmHardCopy", [&](frmHardCopy& f) {
        EXPECT_EQ(f.Caption(), "Prepare Paper Return");
        f.cmdPrint.click();  // no file chosen: nothing at all
        // The answer is set before the click, since the file dialog opens and closes within it.
        driver->answerFileDialog(dbs.folder.file("missing.txt"));
        f.cmdShow.click();
        f.cmdPrint.click();  // a file that does not exist: nothing either
        driver->answerFileDialog(path);
        f.cmdShow.click();
        EXPECT_EQ(f.txtFileName.Text(), path);
        f.cmdPrint.click();
        f.cmdClose.click();
    });
    // Counts the preview windows: of the three presses of Print only the last, with an existing
    // file, may open one.
    int previews = 0;
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [&](FrmCrystalReportPreview& p) {
            ++previews;
            report::Report* r = currentReport();
            ASSERT_NE(r, nullptr);
            r->Export(report::ExportFormat::Pdf, 1, r->PageCount(), pdf);
            // Writes page 1 as a picture for viewing when TDS_PAPER_RETURN_PNG names a file;
            // nothing is checked on it.
            if (const char* out = std::getenv("TDS_PAPER_RETURN_PNG")) r->RenderPng(1, out, 60);
            p.CmdClose.click();
        });
    frmHardCopy window;
    window.ShowModal();
    EXPECT_EQ(previews, 1);
    // An empty choice and a missing file are passed over without a message.
    EXPECT_TRUE(prompts().empty());
    const std::string txt = dbs.folder.file("24Q-text.txt");
    // Needs the pdftotext program on the path; -layout keeps the columns of the page in the text.
    auto run = os::spawnProcess({"pdftotext", "-layout", pdf, txt});
    ASSERT_TRUE(run.started && run.exitStatus == 0);
    const std::string text = os::readAllText(txt);
    // The texts come from different records, such as the challan's bank code and date, the
    // deductees' PAN and name, the salary row's last day and the 80CCE amount, so a table that did
    // not reach the report would be noticed.
    for (const char* expected : {"Kestrel Mills", "FORM NO. 24Q", "PNEK01234E", "0510308",
                                 "07/06/2015", "ABCPR1234K", "Emp E2", "31/03/2016", "150000"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(PaperReturn, AThousandDeducteesPrintEveryRowUnderItsHeadings) {
    // The return file is Windows ANSI text: the first deductee's name holds an
    // accented letter and a typographic apostrophe (0xE9, 0x92).
    constexpr int kDeductees = 1000;
    // Keeps the header, batch and challan of the sample and replaces all that follows. The new
    // records are numbered from 4, hence n + 3 below.
    std::string file = kFile.substr(0, kFile.find("4^DD"));
    char name[32], pan[16];
    for (int n = 1; n <= kDeductees; ++n) {
        // The literal is split after \xE9 because a hex escape takes every hex digit that follows,
        // and the "e" would become part of it.
        std::snprintf(name, sizeof name,
                      n == 1 ? "Ren\xE9"
                               "e D\x92Souza"
                             : "Deductee %04d",
                      n);
        // Four digits keep every PAN ten characters long and different, so a search for one cannot
        // match part of another.
        std::snprintf(pan, sizeof pan, "ABCDE%04dK", n);
        file += line({std::to_string(n + 3),
                      "DD",
                      "1",
                      "1",
                      std::to_string(n),
                      "O",
                      "",
                      "",
                      "",
                      pan,
                      "",
                      "",
                      name,
                      "100",
                      "0",
                      "3",
                      "103",
                      "",
                      "103",
                      "",
                      "",
                      "5000",
                      "31052015",
                      "31052015",
                      "07062015"});
    }
    const std::string path = dbs.folder.file("24Q-1000.txt");
    os::writeText(path, file);
    const std::string pdf = dbs.folder.file("24Q-1000.pdf");
    // Both windows' steps are registered first, because the preview opens inside the click on
    // Print, while this window is still shown.
    driver->whenModal<frmHardCopy>("frmHardCopy", [&](frmHardCopy& f) {
        f.txtFileName.Text(path);
        f.cmdPrint.click();
        f.cmdClose.click();
    });
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [&](FrmCrystalReportPreview& p) {
            report::Report* r = currentReport();
            r->Export(report::ExportFormat::Pdf, 1, r->PageCount(), pdf);
            p.CmdClose.click();
        });
    frmHardCopy window;
    window.ShowModal();
    EXPECT_TRUE(prompts().empty());
    const std::string text = testing::pdfText(pdf);
    std::size_t pagesWithRows = 0, pagesWithHeadings = 0, start = 0;
    while (start < text.size()) {
        // Pages are separated by form feeds. After the last one find returns npos, the largest
        // value, and min turns it into the end of the text.
        const std::size_t end = std::min(text.find('\f', start), text.size());
        const std::string page = text.substr(start, end - start);
        if (page.find("ABCDE") != std::string::npos) {
            ++pagesWithRows;
            const std::size_t heading = page.find("Name of the employee");
            // Adds 1 when the heading is on the page and stands before the page's first PAN; a
            // heading below the rows does not count.
            pagesWithHeadings += heading != std::string::npos && heading < page.find("ABCDE");
        }
        // Steps over the form feed. After the last page start is past the size, which ends the
        // loop.
        start = end + 1;
    }
    // Keeps the next comparison from passing with no pages on either side, and shows that the rows
    // really run over many pages.
    EXPECT_GT(pagesWithRows, 20u);
    EXPECT_EQ(pagesWithHeadings, pagesWithRows);
    // Byte 0xE9 has become U+00E9 and 0x92 the apostrophe U+2019, as code page 1252 defines them.
    EXPECT_NE(text.find("Ren\u00E9e D\u2019Souza"), std::string::npos);
    for (int n = 1; n <= kDeductees; ++n) {
        std::snprintf(pan, sizeof pan, "ABCDE%04dK", n);
        const std::size_t at = text.find(pan);
        ASSERT_NE(at, std::string::npos) << pan;
        // The second search starts one character after the first hit, so it finds only a repeated
        // row.
        EXPECT_EQ(text.find(pan, at + 1), std::string::npos) << pan << " printed twice";
        // The first deductee has the accented name, which is checked above.
        if (n > 1) {
            std::snprintf(name, sizeof name, "Deductee %04d", n);
            EXPECT_NE(text.find(name), std::string::npos) << name;
        }
    }
}

}  // namespace
}  // namespace tds
