// Chapter VI-A deductions: the 80C group's shared limit, each section's rule
// and the closing rows, on real databases.
#include "projection/chapter_via_step.h"

#include <gtest/gtest.h>

#include "projection/steps_fixture_test.h"

namespace tds {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// Adds the head table [11] and a way to set marks to the shared steps fixture, whose databases,
// row writers and message count the tests use. Results are compared as text, with | between
// columns and ; between rows.
class ChapterVIATest : public tds::testing::StepsTest {
  protected:
    void SetUp() override {
        StepsTest::SetUp();
        // The head table as the host keeps it, in its own order.
        const std::pair<int, const char*> sections[] = {
            {2, "80D Mediclaim"}, {3, "80DD"},    {4, "80DDB"},      {5, "80E"},
            {6, "80G"},           {7, "80GG"},    {8, "Other"},      {9, "80GGC"},
            {22, "Nil"},          {28, "80U"},    {29, "80C"},       {30, "80CCC"},
            {31, "80CCD"},        {32, "80CCF"},  {33, "80CCG"},     {34, "80CCD Employer"},
            {35, "80TTA"},        {36, "Unused"}, {37, "80CCD(1B)"}, {99, "?"}};
        for (const auto& [id, head] : sections)
            insertRow(*dbs.temp, "11", {{"ID", id}, {"Head", head}});
    }
    // Inserts a new settings row with one mark. Call it once per employee and case:
    // GetProjectionInformation reads only the first row, so a mark in a second one would go
    // unnoticed.
    void setting(const std::string& field) {
        insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
                  {{"Empid", kEmp}, {field, true}});
    }
    // Lists the codes in the order they were written, which several tests rely on. The employee is
    // spelled out in the query and has to stay the same as kEmp.
    std::string allCodes() {
        return rowsText(*dbs.temp,
                        "SELECT Tbl FROM ProjectionReport WHERE EmpId = 'E1' ORDER BY rowid");
    }
};

// The two closing rows are written even when every amount is 0, while sections and the rest of the
// 80C group give neither result nor detail rows. T11-29 is written twice by the step, yet only one
// row may remain.
TEST_F(ChapterVIATest, NothingDeclaredGivesOnlyTheTwoZeroRows) {
    projDeduction80CC_80U(kEmp);
    EXPECT_EQ(allCodes(), "T11-29;T11");
    EXPECT_EQ(rows("T11-29"), "0|0|80C");
    EXPECT_EQ(rows("T11"), "0|0|80CCC-80U");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjDetail"), "0");
    EXPECT_EQ(messageCount(), 0);
}

// Each case puts pressure on a different limit: items of 120000 leave 30000 of the 150000 for
// 80CCC, a previous employer's 150000 leaves nothing, 10% of 400000 holds 80CCD to 40000, and
// 80CCF adds its own 20000 on top of a full 150000.
TEST_F(ChapterVIATest, The80CGroupSharesOneLimit) {
    struct Case {
        const char* name;
        double items, previous80C, ccc, ccd, ccf, basicAndDa;
        // Expected rows as Total|Taxable|text; an empty text means that the row must not exist.
        const char *t1129, *t1130, *t1131, *t1132, *t11;
    } cases[] = {
        {"80CCC takes what the items leave", 120000, 0, 50000, 20000, 0, 400000,
         "120000|120000|80C", "50000|30000|80CCC", "", "", "150000|150000|80CCC-80U"},
        {"previous employer used the limit", 90000, 150000, 50000, 20000, 0, 400000, "0|0|80C",
         "50000|0|80CCC", "", "", "0|0|80CCC-80U"},
        {"80CCD held to 10% of basic and DA", 0, 0, 0, 60000, 0, 400000, "0|0|80C", "",
         "40000|40000|80CCD", "", "40000|40000|80CCC-80U"},
        {"80CCF outside the limit", 150000, 0, 0, 0, 30000, 0, "150000|150000|80C", "", "",
         "30000|20000|80CCF", "170000|170000|80CCC-80U"},
    };
    // All cases share one set of databases, so results, details and declarations are emptied
    // first; a row left behind would count in the next case.
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        dbs.temp->Execute("DELETE * FROM ProjDetail");
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("tblDeclaration"));
        if (c.items) {
            // The items are split over two heads, 90000 and 30000 for a sum of 120000, so the case
            // also shows that they are added up.
            report("T14-1-5", c.items * 0.75);
            report("T14-1-11", c.items * 0.25);
        }
        // Taxable is 0 on purpose: the 10% cap has to come from the Total column, here 300000 +
        // 100000 = 400000, which gives 40000.
        report("T2-1-1", c.basicAndDa * 0.75, 0);
        report("T2-1-2", c.basicAndDa * 0.25, 0);
        // A zero in the table means that the head is not declared at all, not that a row with
        // amount 0 exists.
        if (c.previous80C) declare("PrevEmp80C", c.previous80C);
        if (c.ccc) declare("T11-30", c.ccc);
        if (c.ccd) declare("T11-31", c.ccd);
        if (c.ccf) declare("T11-32", c.ccf);
        projDeduction80CC_80U(kEmp);
        EXPECT_EQ(rows("T11-29"), c.t1129) << c.name;
        EXPECT_EQ(rows("T11-30"), c.t1130) << c.name;
        EXPECT_EQ(rows("T11-31"), c.t1131) << c.name;
        EXPECT_EQ(rows("T11-32"), c.t1132) << c.name;
        EXPECT_EQ(rows("T11"), c.t11) << c.name;
    }
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(ChapterVIATest, ItemsMoveUnderTheChapterCode) {
    // Total and Taxable differ here so that the sum shows which of them it uses.
    report("T14-1-5", 10000, 9000);
    report("T14-1-11", 5000, 5000);
    projDeduction80CC_80U(kEmp);
    // The recoded items keep their places, and the closing T11-29 comes after them because the
    // early one was deleted and written anew.
    EXPECT_EQ(allCodes(), "T11-29-5;T11-29-11;T11-29;T11");
    EXPECT_EQ(rows("T11-29-5"), "10000|9000|Null");
    // 9000 + 5000 = 14000: the Taxable column is summed, not the 15000 of the totals.
    EXPECT_EQ(rows("T11-29"), "14000|14000|80C");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjectionReport WHERE Tbl LIKE 'T14-1-%'"),
              "0");
}

// One section at a time with its expected row and chapter total. As nothing is declared for the
// 80C group, T11 has to equal the section's own amounts, or 0|0 where the section gives no row.
TEST_F(ChapterVIATest, SectionsByTheirRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> declarations;
        // The projection setting to switch on, or null for none.
        const char* setting;
        // The income that the section rules should arrive at, not the salary row itself.
        double grossIncome;
        const char* code;
        const char* row;  // Total|Taxable of the section row; "" for none
        const char* t11;
    } cases[] = {
        {"80D own and senior parents",
         {{"T11-2(OwnMediclaim)", 30000}, {"T11-2(SeniorCitizenMediclaim)", 40000}},
         nullptr,
         500000,
         "T11-2",
         "55000|55000",
         "55000|55000"},
        {"80DD severe",
         {{"T11-3(AmountDeposited)", 10000}},
         "Severe80DD",
         500000,
         "T11-3",
         "125000|125000",
         "125000|125000"},
        {"80DD",
         {{"T11-3(AmountExpended)", 10000}},
         nullptr,
         500000,
         "T11-3",
         "75000|75000",
         "75000|75000"},
        {"80DDB senior",
         {{"T11-4(AmountSpent)", 90000}, {"T11-4(InsuranceRecieved)", 10000}},
         "Paid80DDB",
         500000,
         "T11-4",
         "60000|60000",
         "60000|60000"},
        {"80E in full",
         {{"T11-5(LoanAndInterest)", 70000}},
         nullptr,
         500000,
         "T11-5",
         "70000|70000",
         "70000|70000"},
        {"80G at 100% and 50%",
         {{"T11-6-1", 10000}, {"T11-6-22", 10000}},
         nullptr,
         500000,
         "T11-6",
         "20000|15000",
         "20000|15000"},
        {"80GG by rent paid",
         {{"T11-6-7_80GGRentPaid", 120000}},
         nullptr,
         500000,
         "T11-7",
         "24000|24000",
         "24000|24000"},
        {"80GG as declared",
         {{"T11-6-7", 30000}},
         nullptr,
         500000,
         "T11-7",
         "30000|30000",
         "30000|30000"},
        {"80GGC", {{"T11-9", 5000}}, nullptr, 500000, "T11-9", "5000|5000", "5000|5000"},
        {"80U", {}, "PhysicallyHandi80U", 500000, "T11-28", "75000|75000", "75000|75000"},
        {"80U severe",
         {},
         "PhysicallySever80U",
         500000,
         "T11-28",
         "125000|125000",
         "125000|125000"},
        {"80CCG", {{"T11-33", 60000}}, nullptr, 1000000, "T11-33", "25000|25000", "25000|25000"},
        {"80CCG above twelve lakh", {{"T11-33", 60000}}, nullptr, 1300000, "T11-33", "", "0|0"},
        {"80CCD employer",
         {{"T11-34", 60000}},
         nullptr,
         500000,
         "T11-34",
         "60000|40000",
         "60000|40000"},
        {"80TTA", {{"T11-35", 15000}}, nullptr, 500000, "T11-35", "15000|10000", "15000|10000"},
        {"80CCD(1B)", {{"T11-37", 60000}}, nullptr, 500000, "T11-37", "60000|50000", "60000|50000"},
        {"36 and 22 never", {{"T11-36", 60000}}, nullptr, 500000, "T11-36", "", "0|0"},
    };
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        dbs.temp->Execute("DELETE * FROM ProjDetail");
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("tblDeclaration"));
        // The settings are emptied as well, or the severe mark of one case would raise the
        // deduction of a later one.
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("ProjectionInformation"));
        report("T2-1-1", 300000, 0);
        report("T2-1-2", 100000, 0);
        // The three rows together give grossIncome: 500000 becomes 600000 - 150000 + 50000. The
        // loss in T3 shows that negative income is counted, and 1300000 lands above the 80CCG
        // income limit.
        report("T2", c.grossIncome + 100000);
        report("T3", -150000);
        report("T6", 50000);
        for (const auto& [head, amount] : c.declarations) declare(head, amount);
        if (c.setting) setting(c.setting);
        projDeduction80CC_80U(kEmp);
        const std::string row = rows(c.code);
        // Cuts off the text column, which this test leaves aside. Without a row there is no | to
        // find, and substr then returns the whole empty string, equal to the expected "".
        EXPECT_EQ(row.substr(0, row.rfind('|')), c.row) << c.name;
        EXPECT_EQ(rows("T11").substr(0, rows("T11").rfind('|')), c.t11) << c.name;
        // A section with a result row must have exactly one detail row, and one without must have
        // none.
        EXPECT_EQ(rowsText(*dbs.temp,
                           "SELECT COUNT(*) FROM ProjDetail WHERE GroupText = "
                           "'Chapter VI'"),
                  *c.row ? "1" : "0")
            << c.name;
    }
    // No listed-out Id ever gives a row.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT COUNT(*) FROM ProjectionReport WHERE Tbl IN "
                       "('T11-22','T11-99','T11-36')"),
              "0");
    EXPECT_EQ(messageCount(), 0);
}

// Follows the text from the declaration into the result row, and the head's caption from [11] into
// the detail row.
TEST_F(ChapterVIATest, SectionTextAndDetailRow) {
    // The remark given here has to come back as the text of the T11-6 row.
    declare("T11-6-22", 10000, 0, "PM relief fund");
    declare("T11-2(OwnMediclaim)", 10000);
    setting("PhysicallyHandi80U");
    projDeduction80CC_80U(kEmp);
    // 80D (Id 2) comes first: nothing has set the text yet; 80U names itself.
    EXPECT_EQ(rows("T11-2"), "10000|10000|");
    // The remark arrives through the 50% head, hence 5000 allowed out of 10000.
    EXPECT_EQ(rows("T11-6"), "10000|5000|PM relief fund");
    EXPECT_EQ(rows("T11-28"), "75000|75000|Section 80U");
    // The description is the Head of table [11], not the remark. T holds the claimed amount and x
    // the allowed one, as the 80G row with 10000 and 5000 shows.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT TblName, Description, GroupText, T, x, IsSingleUpdate "
                       "FROM ProjDetail ORDER BY rowid"),
              "T11-2|80D Mediclaim|Chapter VI|10000|10000|True;"
              "T11-6|80G|Chapter VI|10000|5000|True;T11-28|80U|Chapter VI|75000|75000|True");
}

// Reading the heads has its own handler, so its failure costs one message and the section rows,
// while the 80C group goes on.
TEST_F(ChapterVIATest, MissingHeadTableSkipsTheSectionsOnly) {
    dbs.temp->Execute("DROP TABLE [11]");
    report("T14-1-5", 160000);
    // Declared so that its absence can be seen: the 10000 must not reach T11, which stays at the
    // 150000 that the limit leaves of the 160000.
    declare("T11-2(OwnMediclaim)", 10000);
    projDeduction80CC_80U(kEmp);
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(allCodes(), "T11-29-5;T11-29;T11");
    EXPECT_EQ(rows("T11"), "150000|150000|80CCC-80U");
}

// An error inside the unit has to take back the sections, the group and the closing rows together,
// and the step still returns normally after one message.
TEST_F(ChapterVIATest, AnErrorLeavesNoTotalsFromPartOfTheFigures) {
    report("T14-1-5", 100000);
    declare("T11-6-1", 10000);
    // The declarations vanish: every section look-up fails.
    dbs.tds->Execute("DROP TABLE " + dbs.yearTable("tblDeclaration"));
    projDeduction80CC_80U(kEmp);
    // ASSERT rather than EXPECT, because the next check reads the first message box and there has
    // to be one.
    ASSERT_EQ(messageCount(), 1);
    // The expected text stops before the number, so the marks inside the step can change without
    // breaking this test.
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("in procedure projDeduction80CC_80U of Module "
                                                "Module2 at Line"),
              std::string::npos);
    // The 80C sum of the first part stays; nothing of the sections or totals.
    EXPECT_EQ(allCodes(), "T14-1-5;T11-29");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjDetail"), "0");
}

// The first sum is read before either handler is in place, so the error reaches the caller and no
// message box is shown.
TEST_F(ChapterVIATest, AnUnreadableResultTableRisesBeforeAnyRow) {
    dbs.temp->Execute("DROP TABLE ProjectionReport");
    EXPECT_ANY_THROW(projDeduction80CC_80U(kEmp));
    EXPECT_EQ(messageCount(), 0);
}

}  // namespace
}  // namespace tds
