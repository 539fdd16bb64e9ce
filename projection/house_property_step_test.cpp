// House property and other sources from declarations and housing loans.
#include "projection/house_property_step.h"

#include <gtest/gtest.h>

#include "projection/steps_fixture_test.h"

namespace tds {
namespace {

using HousePropertyTest = tds::testing::StepsTest;
using tds::testing::insertRow;
using tds::testing::rowsText;

// Each case gives positive interest figures and expects the signed T3 result. In the fourth,
// 150000 + 80000 is cut to a loss of 200000 before the commercial 50000 is taken off, giving
// -250000; a negative declaration turns into income.
TEST_F(HousePropertyTest, LossIsCappedButCommercialInterestIsNot) {
    struct Case {
        double declaredInterest, loanInterest, commercial;
        const char* houseProperty;
    } cases[] = {
        {0, 0, 0, "0"},
        {150000, 0, 0, "-150000"},
        {150000, 80000, 0, "-200000"},
        {150000, 80000, 50000, "-250000"},
        {-100000, 0, 0, "100000"},  // an income is never capped
        {0, 80000, 0, "-80000"},
    };
    // The cases share one employee and one set of databases, so the result, loan and declaration
    // tables are emptied first; rows left by an earlier case would otherwise mix into the next.
    for (const Case& c : cases) {
        for (const char* t :
             {"ProjectionReport", "ProjDetail", "LoanDistribution", "tblInterestFreeLoan"})
            dbs.temp->Execute(std::string("DELETE * FROM ") + t);
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("tblDeclaration"));
        if (c.declaredInterest != 0) declare("T3", c.declaredInterest, 0, "Flat at Pune");
        if (c.commercial != 0) declare("T3Commercial", c.commercial);
        // The two loan rows belong together through the key L1, and the interest amount sits in
        // the second.
        if (c.loanInterest != 0) {
            insertRow(*dbs.temp, "LoanDistribution",
                      {{"LDID", "L1"}, {"EmpId", kEmp}, {"ISUS24NEW", "1"}});
            insertRow(*dbs.temp, "tblInterestFreeLoan",
                      {{"LDID_F", "L1"}, {"IntReceived", c.loanInterest}, {"Remarks", "Actual"}});
        }
        projHousePropertyOtherSourceProc(kEmp);
        // Remarks of the T3 declarations never reach the row.
        EXPECT_EQ(rows("T3"),
                  std::string(c.houseProperty) + "|" + c.houseProperty + "|House Property")
            << c.declaredInterest;
        // The detail row is expected only for an amount other than 0, while the T3 result row is
        // there in every case.
        EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjDetail WHERE TblName = 'T3'"),
                  c.houseProperty == std::string("0") ? "0" : "1");
        EXPECT_EQ(rows("T6"), "0|0|Other Source");
    }
    EXPECT_EQ(messageCount(), 0);
}

// T6 sums the sub-heads, 10000 + 5000 = 15000, and leaves out the 999 declared under the bare
// code. The commercial remark, unlike a T3 one, becomes the text of the T3 row.
TEST_F(HousePropertyTest, OtherSourcesAreEveryT6SubHead) {
    declare("T6-4", 10000, 4000);
    declare("T6-18", 5000, 1000);
    declare("T6", 999, 999);  // the code itself is no income head
    declare("T3Commercial", 30000, 0, "Shop rent");
    projHousePropertyOtherSourceProc(kEmp);
    EXPECT_EQ(rows("T6"), "15000|15000|Other Source");
    EXPECT_EQ(rows("T3"), "-30000|-30000|Shop rent");
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT TblName, Description, GroupText, T, x, IsSingleUpdate, "
                       "[4], [4A] FROM ProjDetail ORDER BY rowid"),
              "T3|Shop rent|Other Source|-30000|-30000|True|0|;"
              "T6|Other Income|Other Source|15000|15000|True|0|");

    // Actual amounts when the run takes them.
    dbs.temp->Execute("DELETE * FROM ProjectionReport");
    // With the flag off the second amounts passed to declare count instead: 4000 + 1000 = 5000.
    // The report was emptied so that the earlier 15000 row cannot be the one read.
    engineState().ConsiderDeclaredInvestments = false;
    projHousePropertyOtherSourceProc(kEmp);
    EXPECT_EQ(taxable("T6"), "5000");
}

// Without the declaration table the step fails before its first row is written, and the single try
// block also skips T6: one message, no rows.
TEST_F(HousePropertyTest, AnErrorIsReportedAndEndsTheStep) {
    dbs.tds->Execute("DROP TABLE " + dbs.yearTable("tblDeclaration"));
    projHousePropertyOtherSourceProc(kEmp);
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(rows("T3"), "");
    EXPECT_EQ(rows("T6"), "");
}

}  // namespace
}  // namespace tds
