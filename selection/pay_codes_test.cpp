// The pay-code collection and the full-and-final pay code on a real company database.
#include "selection/pay_codes.h"

#include <gtest/gtest.h>

#include "core/value_helpers.h"
#include "selection/selection_fixture_test.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using selection_test::SelectionTest;
using tds::testing::rowsText;

// The pay-code tables start empty here, since the fixture's SetUp adds no employer; each test
// inserts just the rows it needs.
class PayCodesTest : public SelectionTest {
  protected:
    void addRun(const std::string& code, const std::string& description, bool monthly) {
        insertRow(*dbs.company, "AOPSettings",
                  {{"AOPSetting_PID", code},
                   {"Description", description},
                   {"MonthlyProcessing", monthly}});
    }
    void addPayment(const std::string& code, const std::string& description, bool fnf = false) {
        insertRow(*dbs.company, "SupplimentaryPayments",
                  {{"PayMasterCode", code}, {"PaymentDescripttion", description}, {"FNF", fnf}});
    }
    // One row's columns are joined by "|", so an empty result means that the table has no row.
    std::string payments() {
        return rowsText(
            *dbs.company,
            "select PayMasterCode, PaymentDescripttion, FNF, System from SupplimentaryPayments");
    }
};

// Keeps the collection's own order, so comparing the text checks the order as well as the keys and
// descriptions.
std::string describe(vb::Collection& codes) {
    std::string text;
    for (auto& entry : codes) {
        auto item = std::dynamic_pointer_cast<ClsColValue>(entry.item.toObject());
        text += item->Key() + "=" + item->value() + ";";
    }
    return text;
}

TEST_F(PayCodesTest, CollectionHoldsMonthlySalaryThenRunsThenPayments) {
    vb::Collection alone = GetPaymentTypeCollection();
    EXPECT_EQ(describe(alone), "QelvarKeyP=Monthly Salary;");

    addRun("A1", "Arrears", true);
    // Not a monthly run, so A2 must be absent from the expected text.
    addRun("A2", "Yearly bonus", false);
    addPayment("P3", "Bonus");
    // P1 is inserted after P3 and expected after it: the codes are not sorted.
    addPayment("P1", "Full & Final Settlement", true);
    vb::Collection codes = GetPaymentTypeCollection();
    EXPECT_EQ(describe(codes),
              "QelvarKeyP=Monthly Salary;QelvarKeyA1=Arrears;QelvarKeyP3=Bonus;"
              "QelvarKeyP1=Full & Final Settlement;");
    // The stored key is QelvarKeyP3; the lookup ignores letter case.
    EXPECT_TRUE(codes.Contains("qelvarkeyp3"));

    // A1 is already a key from AOPSettings, so the clash arises between the two tables, not within
    // one.
    addPayment("A1", "Same code as a pay run");
    EXPECT_EQ(testing::vbErrorNumber([] { GetPaymentTypeCollection(); }),
              vb::kKeyAlreadyAssociated);
}

// The second call must find the row that the first one inserted; a single row in the listing shows
// that nothing was added twice.
TEST_F(PayCodesTest, FullAndFinalCodeIsCreatedOnceWhenMissing) {
    EXPECT_EQ(GetFNFPayMasterCode(), "P1");
    EXPECT_EQ(GetFNFPayMasterCode(), "P1");
    EXPECT_EQ(payments(), "P1|Full & Final Settlement|True|True");
}

TEST_F(PayCodesTest, NewFullAndFinalCodeFollowsTheLargestNumber) {
    // The largest number stands in the middle, so neither the last row (P3) nor the row count (P4)
    // would give the expected P8.
    for (const char* code : {"P1", "P7", "P2"}) addPayment(code, "Other");
    EXPECT_EQ(GetFNFPayMasterCode(), "P8");
}

TEST_F(PayCodesTest, FirstFullAndFinalRowWins) {
    addPayment("P4", "Settlement", true);
    addPayment("P5", "Settlement again", true);
    EXPECT_EQ(GetFNFPayMasterCode(), "P4");
    // Still two rows: finding an existing settlement inserts nothing.
    EXPECT_EQ(rowsText(*dbs.company, "select count(*) from SupplimentaryPayments"), "2");
}

TEST_F(PayCodesTest, FullAndFinalFilterFollowsTheSelectedCodes) {
    // With this row present the lookup returns P8 and creates nothing, so the cases differ by
    // their arguments alone.
    addPayment("P8", "Full & Final Settlement", true);
    struct Case {
        std::string codes;
        bool hide, where, force;
        std::string expected;
    };
    // The second case differs in letter case, the fifth has a code that merely begins with P8, and
    // the last shows that forcing wins over hiding.
    const Case cases[] = {
        {"'P','P8'", false, false, false, ""},
        {"'P','p8'", false, false, false, ""},
        {"'P','P8'", true, false, false, " and  ForFNF=False"},
        {"'P'", false, false, false, " and  ForFNF=False"},
        {"'P','P80'", false, true, false, " where  ForFNF=False"},
        {"'P'", true, false, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFNFPaymentFilter(c.codes, c.hide, c.where, c.force), c.expected) << c.codes;
}

// Both early calls return before the code is looked up, so the table stays empty. The last call
// has to look it up and thereby creates P1, which proves that the check on the empty table means
// something.
TEST_F(PayCodesTest, ForcedOrHiddenFilterNeverCreatesTheRow) {
    GetFNFPaymentFilter("'P'", true, false, false);
    GetFNFPaymentFilter("'P'", false, false, true);
    EXPECT_EQ(payments(), "");
    GetFNFPaymentFilter("'P'", false, false, false);
    EXPECT_EQ(payments(), "P1|Full & Final Settlement|True|True");
}

}  // namespace
}  // namespace tds
