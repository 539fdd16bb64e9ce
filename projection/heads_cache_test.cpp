#include "projection/heads_cache.h"

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "projection/projection_fixture_test.h"
#include "schema/schema.h"

namespace tds {
namespace {

using testing::addPayHead;
using testing::insertRow;

class HeadsCacheTest : public testing::ProjectionTest {
  protected:
    // A pay head (or a computed head) in both databases' masters.
    void setting(const std::string& earningHead, const vb::Variant& tdsCode,
                 bool singleUpdate = false, bool repeatLastMonth = false) {
        insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
                  {{"EarningHead", earningHead},
                   {"TDSCode", tdsCode},
                   {"IsSingleUpdate", singleUpdate},
                   {"RepeatLastMonth", repeatLastMonth}});
    }
    const TdsHeadEntry& entryOf(const TdsHeadsTable& table, const std::string& code) {
        for (const auto& e : table)
            if (e.headCode == code) return e;
        throw std::runtime_error("no entry " + code);
    }
};

TEST_F(HeadsCacheTest, EntriesCarrySumColumnsDescriptionGroupAndFlags) {
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    addPayHead(
        dbs,
        {.earningHead = "205", .alias = "Canteen Recovery", .earning = false, .printingOrder = 3});
    addPayHead(dbs, {.earningHead = "V7",
                     .alias = "Arrears Basic",
                     .earning = false,
                     .printingOrder = 0,
                     .computed = true});
    addPayHead(
        dbs, {.earningHead = "30", .alias = "Loan Recovery", .earning = false, .printingOrder = 2});
    addPayHead(dbs, {.earningHead = "401", .alias = "Hostel"});
    addPayHead(dbs, {.earningHead = "501", .alias = "Bank Interest"});
    setting("101", "T2-1-1", /*singleUpdate=*/true);
    setting("205", "T2-1-1");
    setting("V7", "T2-1-1");
    setting("30", "T2-5-3", false, /*repeatLastMonth=*/true);
    setting("30", "T2-5-3", true, false);  // a second row of the code: the first decides
    setting("401", "T2-3-1RFA");
    setting("501", "T6-18");
    refreshSettingsCopy();

    const TdsHeadsTable table = GetTDSHeads();
    EXPECT_TRUE(context().TdsHeadsLoaded);
    ASSERT_EQ(table.size(), 4u);
    const auto& salary = entryOf(table, "T2-1-1");
    // The computed head comes first in printing order and keeps its bare
    // column even though it counts as a deduction.
    EXPECT_EQ(salary.sumExpression, "Sum([V7]+[101]+[D205]) as T2_1_1");
    EXPECT_EQ(salary.columnList, "'V7','101','D205'");
    EXPECT_EQ(salary.columns, (std::vector<std::string>{"V7", "101", "D205"}));
    EXPECT_EQ(salary.description, "Arrears Basic");
    EXPECT_EQ(salary.group, "Salary");
    EXPECT_EQ(salary.singleUpdate, "1");
    EXPECT_EQ(salary.repeatLastMonth, "0");

    const auto& tax = entryOf(table, "T2-5-3");
    EXPECT_EQ(tax.sumExpression, "Sum([D30]) as T2_5_3");
    EXPECT_EQ(tax.columnList, "'D30'");
    EXPECT_EQ(tax.group, "Deduction");
    EXPECT_EQ(tax.singleUpdate, "0");
    EXPECT_EQ(tax.repeatLastMonth, "1");

    const auto& rfa = entryOf(table, "T2-3-1RFA");
    EXPECT_EQ(rfa.sumExpression, "Sum([401]) as T2_3_1RFA");
    EXPECT_EQ(rfa.group, "Perks");
    EXPECT_EQ(entryOf(table, "T6-18").group, "");
}

TEST_F(HeadsCacheTest, SkippedCodesLeaveUnusedEntriesAtTheEnd) {
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    addPayHead(dbs, {.earningHead = "102", .alias = "HRA", .printingOrder = 2});
    addPayHead(dbs, {.earningHead = "103", .alias = "Conveyance", .printingOrder = 3});
    addPayHead(dbs, {.earningHead = "104", .alias = "Misc", .printingOrder = 4});
    setting("104", "0");
    setting("105", "");
    setting("106", vb::null);
    setting("101", "T2-1-1");
    setting("102", "T2-2-1");
    setting("103", "T2-2-25");
    refreshSettingsCopy();

    const TdsHeadsTable table = GetTDSHeads();
    ASSERT_EQ(table.size(), 6u);
    int used = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].used()) {
            EXPECT_EQ(static_cast<int>(i), used) << "used entries come first";
            ++used;
        }
    }
    EXPECT_EQ(used, 3);
}

TEST_F(HeadsCacheTest, AYearWithoutSettingsBuildsNothingAndTriesAgainNextTime) {
    EXPECT_TRUE(GetTDSHeads().empty());
    EXPECT_FALSE(context().TdsHeadsLoaded);
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    setting("101", "T2-1-1");
    refreshSettingsCopy();
    EXPECT_EQ(GetTDSHeads().size(), 1u);
    EXPECT_TRUE(context().TdsHeadsLoaded);
}

TEST_F(HeadsCacheTest, KeptWhileLoadedAndRebuiltOnceTheFlagIsCleared) {
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    addPayHead(dbs, {.earningHead = "102", .alias = "HRA", .printingOrder = 2});
    setting("101", "T2-1-1");
    refreshSettingsCopy();
    ASSERT_EQ(GetTDSHeads().size(), 1u);

    // Settings saved later: the loaded cache does not read them ...
    setting("102", "T2-2-1");
    refreshSettingsCopy();
    EXPECT_EQ(GetTDSHeads().size(), 1u);
    // ... until the save clears the flag.
    context().TdsHeadsLoaded = false;
    EXPECT_EQ(GetTDSHeads().size(), 2u);
}

// The cache is the context's: another year or company never gets the heads
// of an earlier build.
TEST_F(HeadsCacheTest, ANewYearOrCompanyBuildsItsOwnHeads) {
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    setting("101", "T2-1-1");
    refreshSettingsCopy();
    ASSERT_EQ(GetTDSHeads().size(), 1u);

    // The next year, whose settings are not saved yet: no heads at all.
    schema::createTdsYearTables(*dbs.tds, "20172018");
    context().AssessmentYear = "20172018";
    EXPECT_TRUE(GetTDSHeads().empty());
    EXPECT_FALSE(context().TdsHeadsLoaded);
    context().AssessmentYear = dbs.assessmentYear;
    ASSERT_EQ(GetTDSHeads().size(), 1u);

    // Another company's databases, with two head codes of the year.
    testing::TestDatabases other;
    for (const auto& [code, tdsCode] : {std::pair{"201", "T2-2-1"}, std::pair{"202", "T2-2-25"}})
        testing::addPayHead(other, {.earningHead = code, .alias = code, .tdsCode = tdsCode});
    Context& ctx = context();
    ctx.CompanyDatabase = other.company;
    ctx.TdsDatabase = other.tds;
    ctx.TempDatabase = other.temp;
    refreshSettingsCopy();
    const TdsHeadsTable heads = GetTDSHeads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].sumExpression, "Sum([201]) as T2_2_1");

    // A fresh context forgets the cache with everything else.
    resetContext();
    EXPECT_TRUE(context().TdsHeadsCache.empty());
}

TEST_F(HeadsCacheTest, FailuresRiseAndLeaveTheCacheUnbuilt) {
    // A code none of whose payroll heads exists.
    setting("999", "T2-1-9");
    refreshSettingsCopy();
    EXPECT_THROW(GetTDSHeads(), vb::VbError);
    EXPECT_FALSE(context().TdsHeadsLoaded);
    // A year whose settings table the host has not created.
    context().AssessmentYear = "20302031";
    EXPECT_THROW(GetTDSHeads(), vb::VbError);
    EXPECT_FALSE(context().TdsHeadsLoaded);
}

// A head code that no payroll head feeds, as the Temp DB's copy of the
// settings shows it: a copy never made (ShowESSModule copies nothing), a
// copy older than the TDS database's settings, and a code of the current
// copy whose pay head the masters lack. Each says why, and what copies them.
TEST_F(HeadsCacheTest, ACodeWithoutPayrollHeadsSaysWhatTheSettingsCopyLacks) {
    addPayHead(dbs, {.earningHead = "101", .alias = "Basic"});
    setting("101", "T2-1-1");
    const std::string copy = "the Temp DB's copy of the income-tax settings TDSSettings20162017";
    const std::string refresh = "ShowTDSAdjustment, or any Show... method that opens a window";
    auto whyNot = [] {
        try {
            GetTDSHeads();
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), db::kDbNoCurrentRecord);
            return e.description();
        }
        return std::string("built");
    };
    std::string why = whyNot();
    EXPECT_NE(why.find(copy + " is empty"), std::string::npos) << why;
    EXPECT_NE(why.find(refresh), std::string::npos) << why;
    EXPECT_EQ(why.find("no payroll head feeds"), std::string::npos) << why;

    insertRow(*dbs.temp, dbs.yearTable("TDSSettings"), {{"EarningHead", "999"}, {"TDSCode", "T6"}});
    why = whyNot();
    EXPECT_NE(why.find(copy + " has no row of the head code T2-1-1"), std::string::npos) << why;
    EXPECT_NE(why.find(refresh), std::string::npos) << why;

    setting("555", "T6-18");  // no pay head 555 in the masters
    refreshSettingsCopy();
    EXPECT_EQ(whyNot(), "No current record. (no payroll head feeds the head code T6-18)");
    EXPECT_FALSE(context().TdsHeadsLoaded);
}

}  // namespace
}  // namespace tds
