#include "projection_windows/frm_tds_summary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/frm_crystal_report_preview.h"
#include "core/report_output.h"
#include "platform/os/temp_files.h"
#include "platform/report/report.h"
#include "platform/xls/xls_readers_test.h"
#include "projection_windows/summary_grid.h"
#include "projection_windows/windows_fixture_test.h"
#include "schema/report_sample.h"
#include "testing/read_back.h"
#include "testing/small_disk.h"

namespace tds::windows_test {
namespace {

using Lines = std::vector<std::pair<std::string, double>>;

class SummaryTest : public WindowsTest {
  protected:
    // One employee's printable sheet in the Temp DB.
    void sheet(const std::string& id, const Lines& lines, double projectedMonths) {
        testing::EmployeeRow e;
        e.empId = id;
        testing::addEmployee(dbs, e);
        for (const auto& [heading, total] : lines)
            insertRow(*dbs.temp, "NewProjection1",
                      {{"Empid", id},
                       {"Heading", heading},
                       {"Total", total},
                       {"ProjectedMonth", projectedMonths}});
    }
    static Lines figures(double balance, bool perMonthLine = true) {
        Lines lines = {{"Total Income Salary", 600000},
                       {"Total Exemption", 20000},
                       {"House Property", -30000},
                       {"Other Income", 5000},
                       {"Gross Total Income", 555000},
                       {"Provident Fund (own)", 21600},
                       {"PF", 7},
                       {"Total Investments (80CCC-80U)", 150000},
                       {"Taxable Income", 405000},
                       {"Income Tax", 15500},
                       {"(+)Surcharge", 0},
                       {"(+)Education Cess", 465},
                       {"(-)TDS Deducted", 965},
                       {"Balance Tax Deductible", balance}};
        if (perMonthLine)
            lines.push_back({"Balance Tax Deductible (Per Month for 6 months)", 2500});
        return lines;
    }
    void pfHeading(const std::string& description) {
        insertRow(*dbs.temp, "ProjectionMaster",
                  {{"Empid", "E1"}, {"TblName", "T14-1-1"}, {"Description", description}});
    }
    // Shows the summary over the Temp DB and runs `script` in it.
    void inSummary(const std::function<void(frmTDSSummary&)>& script,
                   const std::string& report = "rptPROJECTION1") {
        driver->whenModal<frmTDSSummary>(
            "frmTDSSummary",
            [&](frmTDSSummary& f) {
                script(f);
                if (f.Loaded()) f.cmdClose.click();
            },
            1);
        frmTDSSummary summary;
        summary.SelectedReport(report);
        summary.ShowModal();
    }
    static std::string row(frmTDSSummary& f, int r, int from = 1, int to = 16) {
        std::string text;
        for (int c = from; c <= to; ++c) text += (c > from ? "|" : "") + f.fpGrid.GetText(c, r);
        return text;
    }
    // Months and monthly deductible of each employee row.
    static std::string months(frmTDSSummary& f) {
        std::string text;
        for (int r = kFirstEmployeeRow; r <= f.fpGrid.MaxRows(); ++r)
            text += (r > kFirstEmployeeRow ? ";" : "") + row(f, r, 15, 16);
        return text;
    }
    std::string perMonthLine(const std::string& id) {
        return rows(*dbs.temp, "SELECT Heading, Total FROM NewProjection1 WHERE Empid = '" + id +
                                   "' AND Heading LIKE 'Balance Tax Deductible (Per Month*'");
    }
    void templates() { context().ReportPath = templatesFolder(); }
};

TEST_F(SummaryTest, SixteenColumnsOneRowPerEmployeeAndTheBand) {
    pfHeading("Provident Fund (own)");
    sheet("E1", figures(15000), 6);
    sheet("E2", figures(-600, false), 0);
    context().SortKeysOnlyEmpIdName = " ORDER BY NewProjection1.Empid DESC";
    inSummary([&](frmTDSSummary& f) {
        EXPECT_EQ(f.Caption(), "Projection Summary Report");
        EXPECT_EQ(f.myEmpid(), 2);
        EXPECT_EQ(f.myMonthlyDeducible(), 16);
        EXPECT_EQ(f.fpGrid.MaxCols(), 16);
        EXPECT_EQ(row(f, 0),
                  "Click for Detail|Empid|Name|Salary Income|Exemptions|House Property "
                  "Income|Other Source Income|Gross Total|Provident Fund|Ded. 80CCC - 80U|Taxable "
                  "Income|Total Tax|Tax Already Deducted|Balance TAX|No. of Projected "
                  "Months.|Monthly Deductible");
        EXPECT_EQ(f.fpGrid.ColWidth(3), 2200);
        EXPECT_EQ(f.fpGrid.RowHeight(0), 600);
        ASSERT_EQ(f.fpGrid.MaxRows(), 4);
        // The host's order; the PF column sums the heading ProjectionMaster names.
        EXPECT_EQ(f.fpGrid.cellFormat(1, 3).buttonText, "Detail");
        EXPECT_EQ(row(f, 3, 2, 16),
                  "E2|Asha  Rao|600000|20000|-30000|5000|555000|21600|150000|"
                  "405000|15965|965|-600|0|0");
        EXPECT_EQ(row(f, 4, 2, 16),
                  "E1|Asha  Rao|600000|20000|-30000|5000|555000|21600|150000|"
                  "405000|15965|965|15000|6|2500");
        EXPECT_EQ(f.fpGrid.cellType(1, 4), grid::CellTypeButton);
        EXPECT_EQ(f.fpGrid.cellFormat(1, 4).foreColor, ui::vbBlue);
        EXPECT_EQ(f.fpGrid.cellType(14, 4), grid::CellTypeNumber);
        EXPECT_EQ(f.fpGrid.cellType(3, 4), grid::CellTypeEdit);
        // The band: Increase and Decrease in red, two joined cells, held at the top.
        EXPECT_EQ(f.fpGrid.cellFormat(13, 1).buttonText, "Increase");
        EXPECT_EQ(f.fpGrid.cellFormat(13, 2).buttonText, "Decrease");
        EXPECT_EQ(f.fpGrid.cellFormat(13, 2).foreColor, ui::vbRed);
        EXPECT_EQ(f.fpGrid.cellFormat(5, 2).backColor, ui::vbButtonFace);
        EXPECT_EQ(f.fpGrid.sheet().spanAt(7, 2)->numCols, 12);
        EXPECT_EQ(f.fpGrid.sheet().spanAt(16, 2)->numRows, 2);
        EXPECT_EQ(f.fpGrid.RowsFrozen(), 2);
    });
}

TEST_F(SummaryTest, WithoutAProvidentFundRowThePfHeadingCounts) {
    sheet("E1", figures(15000), 6);
    inSummary([&](frmTDSSummary& f) { EXPECT_EQ(f.fpGrid.GetText(9, 3), "7"); });
}

TEST_F(SummaryTest, IncreaseAndDecreaseInOrdinaryMode) {
    sheet("E1", figures(15000), 6);
    sheet("E2", figures(-600), 3);
    inSummary([&](frmTDSSummary& f) {
        const std::pair<int, std::string> steps[] = {
            {1, "7|2143;4|0"},  // 15000 / 7 = 2142.86
            {2, "6|2500;3|0"},  // back to the start, recomputed
            {2, "5|3000;2|0"},    {2, "4|3750;1|0"},   {2, "3|5000;0|0"}, {2, "2|7500;-1|0"},
            {2, "1|15000;-2|0"},  {2, "0|15000;-3|0"},  // a count of 0 or less divides by 1
            {2, "-1|15000;-4|0"},
        };
        for (const auto& [bandRow, expected] : steps) {
            f.fpGrid.clickCell(13, bandRow);
            EXPECT_EQ(months(f), expected);
        }
    });
    EXPECT_EQ(perMonthLine("E1"), "Balance Tax Deductible (Per Month for 6 months)|2500");
}

TEST_F(SummaryTest, OnSpotModeSplitsTheStepOneBalance) {
    settings("ONSPOTDED=YES\n");
    sheet("E1", figures(15000), 5);
    sheet("E2", figures(9000), 5);
    sheet("E3", figures(-50), 5);
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E1"}, {"BalanceTax", 12000.0}});
    dbs.temp->Execute(
        "UPDATE NewProjection1 SET Total = -10 WHERE Empid = 'E3' AND "
        "Heading LIKE 'Balance Tax Deductible (Per*'");
    inSummary([&](frmTDSSummary& f) {
        // Loading writes a negative monthly deductible as 0.
        EXPECT_EQ(months(f), "5|2500;5|2500;5|0");
        f.fpGrid.clickCell(13, 1);
        // E1: R = 2000, S = 12000, M = 15000 - 12000 + 2000; E2 has no step-1 row.
        EXPECT_EQ(months(f), "6|5000;6|1500;6|0");
        f.fpGrid.clickCell(13, 2);
        f.fpGrid.clickCell(13, 2);
        // E1: R = 3000, S = 12000, M = 15000 - 12000 + 3000.
        EXPECT_EQ(months(f), "4|6000;4|2250;4|0");
    });
}

TEST(MonthlyDeductible, HalfEvenPartsAndHalfAwayDivision) {
    const struct {
        double balance, months;
        std::optional<double> onSpot;
        double expected;
    } cases[] = {
        {15000, 6, 12000, 5000},
        {15000, 7, std::nullopt, 2143},
        {2500, 2, 1, 2500},
        {5, 2, std::nullopt, 3},
        {5, 2, 5, 3},
        {-100, 3, std::nullopt, 0},
        {100, 0, std::nullopt, 100},
        {100, -2, 50, 100},
        {1000, 4, 10, 1000 - 8 + 2},
        {1000, 4, 8000, 250},
        // A refund in step 1 spreads nothing: the month takes the balance due,
        // over 7 months or, after Increase, over 8.
        {296, 7, -241, 296},
        {296, 8, -241, 296},
        {-50, 8, -241, 0},
        // A count below one month: never more than the balance due.
        {1000, 0.5, 800, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monthlyDeductible(c.balance, c.months, c.onSpot), c.expected)
            << c.balance << "/" << c.months;
}

TEST_F(SummaryTest, DetailWritesTheGridsCountByTheGridsRuleAndPrintsOneEmployee) {
    templates();
    schema::fillProjectionSample(*dbs.temp, 3);
    std::vector<std::string> selections;
    std::string pdf;
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [&](FrmCrystalReportPreview& p) {
            selections.push_back(p.CRView.ReportSource()->page(1).marks.at(0));
            pdf = dbs.folder.file("detail.pdf");
            currentReport()->Export(report::ExportFormat::Pdf, 1, currentReport()->PageCount(),
                                    pdf);
            p.CmdClose.click();
        });
    inSummary([&](frmTDSSummary& f) {
        ASSERT_EQ(f.fpGrid.GetText(2, 4), "E0002");
        const std::string balance = f.fpGrid.GetText(14, 4);
        f.fpGrid.clickCell(13, 1);  // one month more for everyone
        const std::string count = f.fpGrid.GetText(15, 4);
        f.fpGrid.clickCell(1, 4);
        EXPECT_EQ(perMonthLine("E0002"), "Balance Tax Deductible (Per Month for " + count +
                                             " months)|" + f.fpGrid.GetText(16, 4));
        // Down to no months: the line divides by one, as the grid does.
        for (int i = 0; i < 20; ++i) f.fpGrid.clickCell(13, 2);
        f.fpGrid.clickCell(1, 4);
        EXPECT_EQ(perMonthLine("E0002"),
                  "Balance Tax Deductible (Per Month for 1 months)|" + balance);
    });
    EXPECT_EQ(selections, (std::vector<std::string>{"E0002", "E0002"}));
    EXPECT_NE(testing::pdfText(pdf).find("E0002"), std::string::npos);
    EXPECT_EQ(perMonthLine("E0001").find("Per Month for 1 months"), std::string::npos);
}

TEST_F(SummaryTest, TheLineWrittenFollowsTheOnSpotRuleAndATypedCountIsOnlyANumber) {
    templates();
    settings("ONSPOTDED=YES\n");
    schema::fillProjectionSample(*dbs.temp, 1);
    dbs.temp->Execute(
        "UPDATE NewProjection1 SET Total = 15000 WHERE Heading = 'Balance Tax "
        "Deductible'");
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E0001"}, {"BalanceTax", 12000.0}});
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [](FrmCrystalReportPreview& p) { p.CmdClose.click(); });
    const std::string lines = rows(*dbs.temp, "SELECT COUNT(*) FROM NewProjection1");
    inSummary([&](frmTDSSummary& f) {
        // A clerk types the count into the grid.
        ASSERT_TRUE(f.fpGrid.enterCell(15, 3, "6"));
        f.fpGrid.clickCell(1, 3);
        EXPECT_EQ(perMonthLine("E0001"), "Balance Tax Deductible (Per Month for 6 months)|5000");
        // A cell that holds text after the number: only the number counts.
        f.fpGrid.SetText(15, 3, "4') ; DELETE FROM NewProjection1; --");
        f.fpGrid.clickCell(1, 3);
    });
    // 12000 / 4 = 3000 below 15000 / 4: 15000 - 12000 + 3000.
    EXPECT_EQ(perMonthLine("E0001"), "Balance Tax Deductible (Per Month for 4 months)|6000");
    EXPECT_EQ(rows(*dbs.temp, "SELECT COUNT(*) FROM NewProjection1"), lines);
}

// The texts of a laid-out page, one item a line.
std::string pageText(const report::Page& page) {
    std::string text;
    for (const report::PageItem& item : page.items) text += item.text + "\n";
    return text;
}

// The declaration rows the statement with the declarations prints for an
// employee: what its "Investment declarations" lists, on every route that
// prints or mails it (a row's Detail, Show All, Mail), as the TDS database
// holds them at that moment; the first form prints none and copies nothing.
TEST_F(SummaryTest, EveryRoutePrintsTheEmployeesDeclarationsAsTheyStand) {
    templates();
    schema::fillProjectionSample(*dbs.temp, 2);
    auto declare = [&](const std::string& id, const std::string& head, double declared,
                       double actual) {
        insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
                  {{"Empid", id},
                   {"TDSHead", head},
                   {"TDSHeadDescription", "Declared " + head + " of " + id},
                   {"Decalartion", declared},
                   {"Actual", actual}});
    };
    declare("E0001", "T14-1-3", 15000, 0);
    declare("E0002", "T14-1-21", 0, 800);
    declare("E0002", "T14-1-24", 0, 0);  // neither declared nor paid: not printed
    const std::string sampleCopy = rows(*dbs.temp, "SELECT COUNT(*) FROM tblDeclaration");
    std::vector<std::string> previewed;
    driver->whenModal<FrmCrystalReportPreview>("FrmCrystalReportPreview",
                                               [&](FrmCrystalReportPreview& p) {
                                                   report::Report& shown = *p.CRView.ReportSource();
                                                   std::string text;
                                                   for (int n = 1; n <= shown.PageCount(); ++n)
                                                       text += pageText(shown.page(n));
                                                   previewed.push_back(text);
                                                   p.CmdClose.click();
                                               });
    auto printed = [](const std::string& text, const std::string& what) {
        return text.find(what) != std::string::npos;
    };

    // The first form neither prints nor copies the declarations.
    inSummary([](frmTDSSummary& f) { f.cmdShowDetail.click(); }, "rptPROJECTION1");
    EXPECT_EQ(rows(*dbs.temp, "SELECT COUNT(*) FROM tblDeclaration"), sampleCopy);

    // Detail of E0002's row: his own declarations, the one with no amount left out.
    previewed.clear();
    inSummary(
        [](frmTDSSummary& f) {
            ASSERT_EQ(f.fpGrid.GetText(2, 4), "E0002");
            f.fpGrid.clickCell(1, 4);
        },
        "RptProjection2");
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_TRUE(printed(previewed[0], "Investment declarations"));
    EXPECT_TRUE(printed(previewed[0], "Declared T14-1-21 of E0002")) << previewed[0];
    EXPECT_FALSE(printed(previewed[0], "T14-1-24"));
    EXPECT_FALSE(printed(previewed[0], "of E0001"));

    // A declaration entered since is on the next print: Show All.
    declare("E0001", "T14-1-31", 24000, 0);
    previewed.clear();
    inSummary([](frmTDSSummary& f) { f.cmdShowDetail.click(); }, "rptPROJECTION2");
    ASSERT_EQ(previewed.size(), 1u);
    for (const char* each :
         {"Declared T14-1-3 of E0001", "Declared T14-1-31 of E0001", "Declared T14-1-21 of E0002"})
        EXPECT_TRUE(printed(previewed[0], each)) << each;

    // Mail: each employee's own page (as the mail run reads it) carries his
    // declarations.
    declare("E0002", "T11-2(OwnMediclaim)", 12000, 0);
    struct Pages : ReportMailer {
        void SendReportMails(const std::string& prefix) override {
            for (int n = 1; n <= 2; ++n)
                texts.push_back(os::readAllText(
                    os::joinPath(reportMailFolder(), prefix + std::to_string(n) + ".rtf")));
        }
        std::vector<std::string> texts;
    } mailed;
    registerReportMailer(&mailed);
    inSummary([](frmTDSSummary& f) { f.CmdMailAllProjections.click(); }, "rptPROJECTION2");
    registerReportMailer(nullptr);
    ASSERT_EQ(mailed.texts.size(), 2u);
    EXPECT_TRUE(printed(mailed.texts[0], "Declared T14-1-31 of E0001")) << mailed.texts[0];
    EXPECT_FALSE(printed(mailed.texts[0], "of E0002"));
    EXPECT_TRUE(printed(mailed.texts[1], "Declared T11-2(OwnMediclaim) of E0002"))
        << mailed.texts[1];
    EXPECT_FALSE(printed(mailed.texts[1], "of E0001"));
}

class RecordingMailer : public ReportMailer {
  public:
    void SendReportMails(const std::string& prefix) override { prefixes.push_back(prefix); }
    std::vector<std::string> prefixes;
};

TEST_F(SummaryTest, MailWritesEveryCountAndReachesTheMailDelivery) {
    templates();
    schema::fillProjectionSample(*dbs.temp, 2);
    inSummary([](frmTDSSummary& f) {
        f.fpGrid.clickCell(13, 1);
        f.CmdMailAllProjections.click();
    });
    // Without a delivery the mail fails with its clear error; the counts were written.
    EXPECT_EQ(prompts(), std::vector<std::string>{"mail delivery is not available"});
    EXPECT_NE(perMonthLine("E0001").find("Per Month for "), std::string::npos);
    RecordingMailer mailer;
    registerReportMailer(&mailer);
    inSummary([](frmTDSSummary& f) { f.CmdMailAllProjections.click(); });
    registerReportMailer(nullptr);
    EXPECT_EQ(mailer.prefixes, std::vector<std::string>{"Projection Serial "});
    EXPECT_TRUE(os::fileExists(os::joinPath(reportMailFolder(), "Projection Serial 2.rtf.pdf")));
}

TEST_F(SummaryTest, ExportWritesTheCaptionRowAndTheRowsAndGivesTheGridBack) {
    recordOpens();
    sheet("E1", figures(15000), 6);
    sheet("E2", figures(9000), 3);
    std::vector<std::string> before, after;
    std::vector<double> widths;  // twips, by column from 1
    inSummary([&](frmTDSSummary& f) {
        for (int r = 0; r <= f.fpGrid.MaxRows(); ++r) before.push_back(row(f, r));
        for (int c = 1; c <= f.fpGrid.MaxCols(); ++c) widths.push_back(f.fpGrid.ColWidth(c));
        const double band = f.fpGrid.RowHeight(1);
        f.CmdExportToExcel.click();
        for (int r = 0; r <= f.fpGrid.MaxRows(); ++r) after.push_back(row(f, r));
        EXPECT_EQ(f.fpGrid.RowHeight(1), band);
        EXPECT_EQ(f.fpGrid.sheet().spanAt(16, 2)->numRows, 2);
        EXPECT_TRUE(f.fpGrid.ReDraw());
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(driver->mousePointer(), ui::vbDefault);
    const auto opened = openedPaths(1);
    ASSERT_EQ(opened.size(), 1u);
    const std::string& workbook = opened[0];
    EXPECT_EQ(workbook.substr(workbook.size() - 8, 8), ".tmp.xls");
    EXPECT_NE(workbook.find("/xls"), std::string::npos);
    const auto sheets = xls::xlstest::readWithXlrd(workbook, dbs.folder.path());
    ASSERT_EQ(sheets.size(), 1u);
    const auto& cells = sheets[0].rows;
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(cells[0][1], "Empid");
    EXPECT_EQ(cells[0][15], "Monthly Deductible");
    EXPECT_EQ(cells[3][1], "E1");
    EXPECT_EQ(cells[3][13], "15000");
    EXPECT_EQ(cells[4][15], "2500");
    // The band (Increase, Decrease) is in the workbook but hidden; the caption
    // row and the employees' rows show.
    EXPECT_EQ(cells[1][12], "Increase");
    EXPECT_EQ(cells[2][12], "Decrease");
    const auto looks = xls::xlstest::readRowLooksWithXlrd(workbook, dbs.folder.path());
    ASSERT_GE(looks.size(), 5u);
    for (std::size_t r : {0u, 3u, 4u})
        EXPECT_EQ(looks[r].find("hidden"), std::string::npos)
            << "row " << r + 1 << ": " << looks[r];
    EXPECT_EQ(looks[1], "0 hidden");
    EXPECT_EQ(looks[2], "0 hidden");
    // The caption row as the grid's headings show it: each caption wrapped,
    // centred, on white; and every column as wide as in the grid (widths in
    // 1/256 of a digit of 105 twips).
    const auto captions = xls::xlstest::readLooksWithXlrd(workbook, dbs.folder.path(), 0);
    ASSERT_EQ(captions.cells.size(), 16u);
    for (const std::string& look : captions.cells)
        EXPECT_EQ(look, "centre centre wrap fill FFFFFF");
    ASSERT_EQ(captions.columns.size(), widths.size());
    for (std::size_t c = 0; c < widths.size(); ++c) {
        ASSERT_FALSE(captions.columns[c].empty()) << "column " << c + 1 << " has no width";
        EXPECT_NEAR(std::stod(captions.columns[c]) * 105 / 256, widths[c], 1) << "column " << c + 1;
    }
    if (xls::xlstest::haveSoffice()) {
        const auto lo = xls::xlstest::readWithSoffice(workbook, dbs.folder.path());
        ASSERT_GE(lo.size(), 5u);
        EXPECT_EQ(lo[0][2], "Name");
        EXPECT_EQ(lo[4][1], "E2");
    }
}

// Where no program of the desktop opens the workbook, the person is told
// where it is, and it is kept beyond the run (out of the run's private folder,
// which goes when the run ends).
TEST_F(SummaryTest, AnExportNothingOpensIsKeptAndThePersonIsToldWhere) {
    os::setShellOpenProgram({"no-such-opener-kestrum"});
    sheet("E1", figures(15000), 6);
    inSummary([&](frmTDSSummary& f) {
        // While the message is up, the grid behind it shows its own rows
        // again, not the caption row the export put above them.
        const std::string firstRow = f.fpGrid.GetText(2, 1);
        const int rows = f.fpGrid.MaxRows();
        driver->whileMsgBoxIsUp([&](const std::string&) {
            EXPECT_EQ(f.fpGrid.GetText(2, 1), firstRow);
            EXPECT_EQ(f.fpGrid.MaxRows(), rows);
        });
        f.CmdExportToExcel.click();
        driver->whileMsgBoxIsUp({});
    });
    os::setShellOpenProgram({});
    ASSERT_EQ(prompts().size(), 1u);
    const std::string told = "No program on this computer opens the file. It is kept as\r\n";
    ASSERT_EQ(prompts()[0].rfind(told, 0), 0u) << prompts()[0];
    const std::string kept = prompts()[0].substr(told.size());
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbInformation);
    EXPECT_TRUE(os::fileExists(kept));
    EXPECT_EQ(std::filesystem::path(kept).parent_path(),
              std::filesystem::path(os::privateTempFolder()).parent_path());
    EXPECT_EQ(kept.substr(kept.size() - 4), ".xls");
    const auto sheets = xls::xlstest::readWithXlrd(kept, dbs.folder.path());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows[3][1], "E1");
    // The export's log goes with the workbook and names it where it now is.
    const std::string log = kept + ".log";
    ASSERT_TRUE(os::fileExists(log));
    EXPECT_EQ(os::readAllText(log).rfind("Export to " + kept + "\r\n", 0), 0u)
        << os::readAllText(log);
    std::filesystem::remove(kept);
    std::filesystem::remove(log);
}

TEST_F(SummaryTest, AFailedExportOpensTheLogAndLeavesTheRowsWhereTheyWere) {
    recordOpens();
    sheet("E1", figures(15000), 6);
    inSummary([&](frmTDSSummary& f) {
        // More rows than a workbook sheet holds: the export refuses the grid.
        f.fpGrid.MaxRows(70000);
        f.fpGrid.SetText(3, 70000, "far down");
        f.CmdExportToExcel.click();
        EXPECT_EQ(f.fpGrid.GetText(2, 3), "E1");
        EXPECT_EQ(f.fpGrid.GetText(3, 70000), "far down");
        EXPECT_EQ(f.fpGrid.MaxRows(), 70000);
    });
    const auto opened = openedPaths(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].substr(opened[0].size() - 8), ".xls.log");
}

// The export on a full disk: the message says so, naming the disk's mount
// and the workbook (its log, in the private folder on the same disk, finds
// no room either), and the grid is as it was.
TEST_F(SummaryTest, AnExportOnAFullDiskSaysTheDiskIsFull) {
    recordOpens();
    sheet("E1", figures(15000), 6);
    const std::string mount = os::privateTempFolder();
    tds::testing::SmallDisk disk(mount, "256k");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    disk.fillLeaving(0);
    inSummary([&](frmTDSSummary& f) {
        const int rows = f.fpGrid.MaxRows();
        f.CmdExportToExcel.click();
        EXPECT_EQ(f.fpGrid.GetText(2, 3), "E1");
        EXPECT_EQ(f.fpGrid.MaxRows(), rows);
    });
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(
        prompts()[0].starts_with("The workbook could not be exported: Disk full: the disk "
                                 "mounted at '" +
                                 mount + "' is full, so '" + mount + "/xls"))
        << prompts()[0];
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbCritical);
    EXPECT_EQ(openedSoFar(), std::vector<std::string>{});
}

TEST_F(SummaryTest, TransferReadsTheMonthlyDeductibleTheGridShows) {
    sheet("E1", figures(15000), 6);
    testing::addPayrollMonth(dbs, "201510", {{"E1", {{"DT30", 500}}}});
    driver->answerMsgBox(ui::vbYes, "TDS Setting");
    insertRow(*dbs.company, "CalculationTabledetails",
              {{"CalculationTableId", 1}, {"EarningHead", "T30"}, {"EarningFormula", "7"}});
    driver->whenModal<FrmTDSTransferToMonth>("FrmTDSTransferToMonth", [](FrmTDSTransferToMonth& t) {
        t.CmbMonth.userSelect("201510");
        t.CmdTransferToTDSSetting.click();
    });
    inSummary([](frmTDSSummary& f) {
        f.fpGrid.clickCell(13, 2);  // five months: 3000
        f.CmdTransfer.click();
    });
    EXPECT_EQ(rows(*dbs.temp, "SELECT EmpId, S7 FROM PayMaster201510"), "E1|3000");
}

}  // namespace
}  // namespace tds::windows_test
