// The Form 16 schedules on real databases: exempt allowances, Chapter VI-A
// lines with the shared 80C room, and the deposit lines of the challans.
#include "certificates/form16_schedules.h"

#include "certificates/certificate_fixture_test.h"
#include "testing/vb_error_number.h"

namespace tds::certificates_test {
namespace {

using ScheduleTest = CertificateTest;

// The results are entered out of list order, yet the lines follow the code list: T2-2-10 comes
// before T2-2-42 and so takes a). The sum is 1200 + 5000 = 6200.
TEST_F(ScheduleTest, ExemptAllowancesInListOrderWithLetters) {
    result("E1", "T2-2-42", 50000, 45000, "Uniform allowance");     // exempt 5000
    result("E1", "T2-2-10", 19200, 18000, "Conveyance allowance");  // exempt 1200
    result("E1", "T2-1-10", 9000, 9000, "Not exempt");
    // Total minus Taxable is -2000 here; it must neither write a line nor lower the sum.
    result("E1", "T2-1-13", 1000, 3000, "Taxable above total");
    result("E1", "T2-2-2", 9000, 0, "Not a listed code");
    result("E2", "T2-2-10", 5000, 0, "Another employee");
    EXPECT_EQ(GetExemptAmount("E1", 7), 6200);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT reportid, Id, Head, Amount FROM Form16F2"),
              "7|a)|Conveyance allowance|1200;7|b)|Uniform allowance|5000");
    // An employee without results gets a sum of 0 and no rows, not an error.
    EXPECT_EQ(GetExemptAmount("nobody", 8), 0);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM Form16F2 WHERE reportid = 8"), "0");
}

TEST_F(ScheduleTest, LettersRunOnPastZByCharacterCode) {
    // 27 codes written out plus the ten from T2-2-42 to T2-2-51. A change to the list also shifts
    // the letters expected below.
    EXPECT_EQ(exemptAllowanceCodes().size(), 37u);
    for (const std::string& code : exemptAllowanceCodes()) result("E1", code, 100, 0, code);
    // Each of the 37 codes is exempt by 100, which gives 3700 and uses labels up to index 36.
    EXPECT_EQ(GetExemptAmount("E1", 40000), 3700);  // a report id beyond 16 bits
    // Samples indexes 0, 25, 26 and 29: the 26th code still gets z, the 27th is the last one
    // written out, and index 29 is the third of the appended codes.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Id, Head FROM Form16F2 WHERE reportid = 40000 AND Id IN "
                       "('a)', 'z)', '{)', '~)')"),
              "a)|T2-1-10;z)|T2-2-14;{)|T2-1-41;~)|T2-2-44");
    EXPECT_EQ(scheduleLetter(26), "{)");
    EXPECT_EQ(scheduleLetter(31), "\u20ac)");  // character 128 as the ANSI code page has it
}

// The first item takes 100000 of the 150000, the second gets the remaining 50000 of its 70000, and
// 80CCC finds 0 left. The return value ignores those cuts: 100000 + 70000 + 10000 + 15000 + 8000 =
// 203000.
TEST_F(ScheduleTest, ChapterVIALinesShareThe80CRoom) {
    // 80C items 2 and 5, 80CCC, and two other sections.
    result("E1", "T11-29-2", 100000, 100000, "Life insurance premium");
    result("E1", "T11-29-5", 70000, 70000, "Public provident fund");
    result("E1", "T11-30", 10000, 10000);
    result("E1", "T11-2", 20000, 15000);
    result("E1", "T11-35", 8000, 8000);
    result("E1", "T11-33", 9000, 9000);  // 80CCG is not a line
    // Captions of the other sections are read from table 11 by the number that ends the code; the
    // fixed lines carry their own headings and need no row there.
    insertRow(*dbs.temp, "11", {{"ID", 2}, {"Head", "80D Medical insurance"}});
    insertRow(*dbs.temp, "11", {{"ID", 35}, {"Head", "80TTA Savings interest"}});
    EXPECT_EQ(InsertDeductibleAmount("E1", 3, false), 203000);
    // The last line is e), not b), because the three fixed lines between the two lettered sections
    // also advance the letter.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT reportid, Id, Head, GAmount, QAmount, DAmount, DType FROM form16f9"),
              "3|    (1)|Life insurance premium|100000|100000|100000|80C;"
              "3|    (2)|Public provident fund|70000|70000|50000|80C;"
              "3|a)|80D Medical insurance|20000|20000|15000|80Z;"
              "3|(b)|section 80CCC|10000|10000|0|80C;"
              "3|(c)|section 80CCD|0|0|0|80C;"
              "3|(c)|section 80CCF|0|0|0|80C;"
              "3|e)|80TTA Savings interest|8000|8000|8000|80Z");
}

// Each case lists only Id and DAmount, in the order the lines were written. In the second case
// 80CCF comes down from 25000 to 20000, while 80CCD keeps its full 40000 since the shared room is
// untouched.
TEST_F(ScheduleTest, RoomTakenExactly80CCFCappedAndZeroTotalsSkipped) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, double, double>> rows;
        const char* lines;  // Id|DAmount of each line
    } cases[] = {
        {"items take the room exactly, 80CCC and 80CCD get nothing",
         {{"T11-29-1", 150000, 150000}, {"T11-30", 5000, 5000}, {"T11-31", 5000, 5000}},
         "    (1)|150000;(b)|0;(c)|0;(c)|0"},
        {"80CCF is capped on its own and leaves the room to 80CCD",
         {{"T11-32", 25000, 25000}, {"T11-31", 40000, 40000}},
         "(b)|0;(c)|40000;(c)|20000"},
        {"a Total of 0 writes no line, whatever its Taxable",
         {{"T11-29-3", 0, 5000}, {"T11-6", 0, 700}},
         "(b)|0;(c)|0;(c)|0"},
        {"an employee without results still gets the three fixed lines", {}, "(b)|0;(c)|0;(c)|0"},
    };
    // Each case has its own employee and report id, so the lines of earlier cases can stay in the
    // table without showing up in the later queries.
    ReportId id = 1;
    for (const Case& c : cases) {
        const std::string emp = "E" + std::to_string(id);
        for (const auto& [code, total, taxable] : c.rows) result(emp, code, total, taxable);
        InsertDeductibleAmount(emp, id, false);
        EXPECT_EQ(rowsText(*dbs.temp, "SELECT Id, DAmount FROM form16f9 WHERE reportid = " +
                                          std::to_string(id)),
                  c.lines)
            << c.what;
        ++id;
    }
    // E9 has no results but still gets the three fixed lines, so 9 is the one report id left once
    // the rows of the four cases are deleted.
    InsertDeductibleAmount("E9", 9, true);  // the clear flag empties every employee's lines
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT DISTINCT reportid FROM form16f9"), "9");
}

// T11-5 has an amount but no caption row in table 11. The 80C item is inserted before the lookup
// raises and stays; the fixed lines come later in the section order and are never reached.
TEST_F(ScheduleTest, AnOtherSectionWithoutCaptionRaisesAndKeepsEarlierLines) {
    result("E1", "T11-29-1", 1000, 1000, "PF");
    result("E1", "T11-5", 3000, 3000);
    EXPECT_EQ(tds::testing::vbErrorNumber([] { InsertDeductibleAmount("E1", 1, false); }), 3021);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Id FROM form16f9"), "    (1)");
}

// The dates sort to May, June and August although the challans are entered as August, May and
// June. The total is 1000 + 1500 + 2000 + 3000 = 7500, without the other employee's 999 on the
// shared challan.
TEST_F(ScheduleTest, DepositLinesInDateOrderWithTheirChallans) {
    insertRow(*dbs.company, "CompanyBank", {{"CBankId", "SBI"}, {"BSRCode", "0510001"}});
    // A bank with no code gives an empty BankDesc, whereas the bank id "0" of the third challan,
    // which has no row here, gives Null.
    insertRow(*dbs.company, "CompanyBank", {{"CBankId", "NOCODE"}});
    // Entered out of order, in both date forms a challan entry may store.
    challan(1, "07/08/2015", "SBI", "00012");
    challan(2, vb::DateSerial(2015, 5, 7), "NOCODE", "00007");
    challan(3, "07-Jun-2015", "0", "");
    // The apostrophe in the employee id checks that it reaches the query as a bound value and not
    // as SQL text.
    share(1, "O'Neil", 7, 3000, 2900.0);
    share(2, "O'Neil", 4, 1000, 970.0);
    // Second share of the same challan, so both have equal dates and must keep the order they were
    // read in. Its income tax is left out and comes back as 0.
    share(2, "O'Neil", 5, 1500);
    share(3, "O'Neil", 6, 2000);
    share(1, "E2", 7, 999);
    EXPECT_EQ(InsertDetailsOfPaymentForm16(11, "O'Neil"), 7500);
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT ReportId, DateOfPayment, BankDesc, ChequeNo, ChallanNo, AmountPaid, "
                       "IncomeTax, Surcharge, Ecess FROM Form16Details"),
              "11|2015-05-07||CHQ2|00007|1000|970|0|0;"
              "11|2015-05-07||CHQ2|00007|1500|0|0|0;"
              "11|2015-06-07|Null|CHQ3||2000|0|0|0;"
              "11|2015-08-07|0510001|CHQ1|00012|3000|2900|0|0");
    EXPECT_EQ(InsertDetailsOfPaymentForm16(12, "nobody"), 0);
}

// The year becomes part of a table name, which cannot be bound as a parameter, so a malformed one
// has to raise error 5.
TEST_F(ScheduleTest, AYearThatIsNotEightDigitsNamesNoTable) {
    // One digit short, a separator inside, eight digits with more text after them, and empty.
    for (const char* year : {"2016201", "2016-2017", "20162017; DROP", ""}) {
        context().AssessmentYear = year;
        EXPECT_EQ(tds::testing::vbErrorNumber([] { InsertDetailsOfPaymentForm16(1, "E1"); }), 5)
            << year;
    }
}

}  // namespace
}  // namespace tds::certificates_test
