// The printed challan's work tables: the form's row, the total in words by
// digit groups, the colour question.
#include "challans/challan_print.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"
#include "core/frm_crystal_report_preview.h"
#include "platform/report/report.h"
#include "testing/read_back.h"

namespace tds::challantest {
namespace {

// Covers both the padded head of longer totals and the zero-filled short ones. In 1000500 the
// zeros after Ten are spelled out while the empty crores stay "-"; 1030.5 is rounded to 1031
// before it is split, so its units read One.
TEST(ChallanDigitWords, GroupsOfTheTotal) {
    using Words = std::array<std::string, 6>;
    const std::pair<double, Words> cases[] = {
        {1234567, {"-", "Twelve", "Thirty Four", "Five", "Six", "Seven"}},
        {1000500, {"-", "Ten", "zero", "Five", "ZERO", "ZERO"}},
        {1234, {"-", "-", "One", "Two", "Three", "Four"}},
        {500, {"-", "-", "-", "Five", "ZERO", "ZERO"}},
        {0, {"-", "-", "-", "-", "-", "-"}},
        {999999999, {"Ninety Nine", "Ninety Nine", "Ninety Nine", "Nine", "Nine", "Nine"}},
        {100000000, {"Ten", "zero", "zero", "ZERO", "ZERO", "ZERO"}},
        {1030.5, {"-", "-", "One", "ZERO", "Three", "One"}},  // whole rupees
        {5, {"-", "-", "-", "-", "-", "Five"}},
    };
    for (const auto& [total, words] : cases) EXPECT_EQ(ChallanDigitWords(total), words) << total;
}

// Adds a way to store challans through the real SaveChallan, so the print reads rows written the
// way the program writes them.
class ChallanPrintTest : public ChallanTest {
  protected:
    // Returns the id SaveChallan allots, 1 for the first challan of a test. The bank ids are
    // Variants, so a test can name a bank that does not exist.
    std::int32_t addChallan(double gross, vb::Variant drawnOn, vb::Variant paidIn,
                            double ecess = 0) {
        ChallanHeader h;
        h.chequeDateText = "15/01/2016";
        h.depositDateText = "20/01/2016";
        h.instrumentNo = "445566";
        h.drawnOnBankId = drawnOn;
        h.paidInBankId = paidIn;
        // Income tax is what remains after the cess, so the two lines add up to the gross: 1030.50
        // with a cess of 30 leaves 1000.50.
        h.incomeTax = gross - ecess;
        h.ecess = ecess;
        h.grossAmount = gross;
        // Saved as a new challan, so the id 0 passed here is replaced; the empty list means no
        // employee details.
        return SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h, {});
    }
};

// The first challan is there to show that only the chosen one is copied: DepositSalary must hold
// id 2 alone. No bank has the id 77, so the name of the bank paid into is empty. The date of
// payment is empty too, as SaveChallan does not store DateOfIncomePayment.
TEST_F(ChallanPrintTest, TheFormRowAndTheCopyOfTheChallan) {
    addChallan(100, "01", "02");
    const std::int32_t id = addChallan(1234567, "01", "77");
    EXPECT_EQ(PrepareChallanPrint(id), "Challan281");
    EXPECT_EQ(rowsText(*dbs.temp, "Select * from [269]"),
              "C-271|PNED01234F|2016-2017|Null|DEMO ENGINEERING WORKS|Plot 4|Udyog Bhavan|Karve "
              "Road|Kothrud|Pune|MAHARASHTRA|411038|AAACD1234F|Salary|92B|192||1234567|0|0|0|0|0|"
              "1234567|-|Twelve|Thirty Four|Five|Six|Seven|445566|15/01/2016|Main Branch||20/01/"
              "2016|No");
    EXPECT_EQ(rowsText(*dbs.temp, "Select DepositId, GrossAmount from DepositSalary"), "2|1234567");
    // The print leaves the year text in the context, not just in the form's row.
    EXPECT_EQ(context().AssessmentYearText, "2016-2017");
    // An assertion that stops the test, since the next lines read the first entry.
    ASSERT_EQ(driver->inputBoxes().size(), 1u);
    EXPECT_EQ(driver->inputBoxes()[0].prompt, "To print Color Challan enter 1, other wise enter 0");
    EXPECT_EQ(driver->inputBoxes()[0].title, "Challan Type");
    EXPECT_EQ(driver->inputBoxes()[0].defaultText, "0");
}

// The table covers whole answers, an empty answer, Cancel and fractions. An ended print returns
// nothing but has already written its rows.
TEST_F(ChallanPrintTest, TheColourAnswerChoosesTheReportAndOtherAnswersEndThePrintQuietly) {
    const std::int32_t id = addChallan(500, 0, "02");
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"1", "Challan281Color"},     {"", "Challan281"},
        {std::nullopt, "Challan281"}, {"0.6", "Challan281Color"},  // read as 1
        {"2", std::nullopt},          {"1.5", std::nullopt},       // 1.5 rounds to 2
    };
    for (const auto& [answer, report] : cases) {
        SCOPED_TRACE(answer.value_or("(Cancel)"));
        // The driver's lists keep growing over the loop, so each round compares with the counts
        // taken before its own call.
        const std::size_t asked = driver->inputBoxes().size();
        const std::size_t told = prompts().size();
        // The answer has to be waiting before the call, because the question is asked inside it.
        driver->answerInputBox(answer);
        EXPECT_EQ(PrepareChallanPrint(id), report);
        EXPECT_EQ(driver->inputBoxes().size(), asked + 1) << "the question is asked once";
        EXPECT_EQ(prompts().size(), told) << "no message";
        // One row after each round shows that the row of the round before was cleared, also when
        // that print ended without a report.
        EXPECT_EQ(rowsText(*dbs.temp, "Select count(*) from [269]"), "1");
        EXPECT_EQ(rowsText(*dbs.temp, "Select DepositId from DepositSalary"), std::to_string(id));
    }
}

// 1000000000 is the smallest whole total with ten digits. The empty form table and the unasked
// question show that the refusal comes before the writes and before the colour choice.
TEST_F(ChallanPrintTest, ATotalOfMoreThanNineDigitsIsRefusedBeforeAnythingIsWritten) {
    const std::int32_t id = addChallan(1000000000, 0, "02");
    EXPECT_EQ(PrepareChallanPrint(id), std::nullopt);
    // at(0) throws when no message was shown, so a silent refusal fails the test as well.
    EXPECT_NE(prompts().at(0).find("more than nine digits"), std::string::npos);
    EXPECT_EQ(rowsText(*dbs.temp, "Select count(*) from [269]"), "0");
    EXPECT_TRUE(driver->inputBoxes().empty());
}

// Runs the whole path from the stored challan through the preview window to an exported PDF, once
// for each report, and then once more for a total with paise.
TEST_F(ChallanPrintTest, ThePrintedChallanReadsBackFromItsPdf) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "the tests run from ctest, which names the source folder";
    // The reports are loaded from the source folder's templates, so the path must be set before
    // the first preview.
    context().ReportPath = std::string(source) + "/templates";
    context().CompanyName = "Demo Engineering Works";
    const std::int32_t id = addChallan(1000500, "01", "02");
    // Paise in the lines: the total is the stored gross, only its words are whole rupees.
    const std::int32_t paise = addChallan(1030.50, "01", "02", 30);
    // Checks the work row first: 1030.50 is stored as it is, while its words come from 1031, One
    // ZERO Three One.
    EXPECT_EQ(PrepareChallanPrint(paise), "Challan281");
    EXPECT_EQ(
        rowsText(*dbs.temp, "Select IT, ECess, Total, Thousands, Hundreds, Tens, Units from [269]"),
        "1000.5|30|1030.5|One|ZERO|Three|One");
    for (const char* answer : {"0", "1"}) {
        SCOPED_TRACE(answer);
        const std::string pdf = dbs.folder.file(std::string("challan") + answer + ".pdf");
        driver->answerInputBox(answer);
        // The handler is set up before PrintChallan because it acts while the preview is open. It
        // exports the PDF from the window's own report and then closes the window so that the call
        // can return.
        driver->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                EXPECT_EQ(f.prpFortheRptName,
                          std::string(answer) == "1" ? "Challan281Color" : "Challan281");
                auto* report = f.CRView.ReportSource();
                ASSERT_NE(report, nullptr);
                EXPECT_EQ(report->PageCount(), 1);
                // Every caption and value of the form is printed whole.
                for (const report::PageItem& it : report->page(1).items)
                    EXPECT_TRUE(report::showsWhole(it)) << it.text;
                // With TDS_CHALLAN_PNG set, the page is also saved as a picture, the answer added
                // to the given name; without it nothing more is written.
                if (const char* png = std::getenv("TDS_CHALLAN_PNG"))
                    report->RenderPng(1, std::string(png) + answer + ".png", 96);
                report->Export(report::ExportFormat::Pdf, 1, 1, pdf);
                f.CmdClose.click();
            },
            1);
        PrintChallan(id);
        const std::string text = tds::testing::pdfText(pdf);
        // The words Ten, zero, Five and ZERO belong to 1000500, the challan printed in this loop.
        for (const char* expected :
             {"ITNS 281", "Challan 281", "2016-2017", "PNED01234F", "DEMO ENGINEERING WORKS", "92B",
              "Salary", "Ten", "zero", "Five", "ZERO", "445566", "15/01/2016", "Main Branch",
              "Camp Branch", "20/01/2016", "C-271"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    const std::string pdf = dbs.folder.file("paise.pdf");
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            f.CRView.ReportSource()->Export(report::ExportFormat::Pdf, 1, 1, pdf);
            f.CmdClose.click();
        },
        1);
    PrintChallan(paise);
    const std::string text = tds::testing::pdfText(pdf);
    for (const char* expected : {"1,000.50", "30.00", "1,030.50"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // 1,031.00 would mean that the rounded figure meant for the words had been printed as the
    // total.
    EXPECT_EQ(text.find("1,031.00"), std::string::npos) << text;
    // None of the prints in this test may show a message.
    EXPECT_TRUE(prompts().empty()) << prompts().front();
}

}  // namespace
}  // namespace tds::challantest
