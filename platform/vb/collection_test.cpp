#include "platform/vb/collection.h"
#include "testing/vb_error_number.h"

#include <gtest/gtest.h>

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        c.Add("Monthly salary", "QelvarKeyP");
        c.Add("Bonus", "QelvarKeyB1");
        c.Add("No key");
    }
    Collection c;
};

TEST_F(CollectionTest, KeysIgnoreLetterCase) {
    EXPECT_EQ(c.Count(), 3);
    EXPECT_TRUE(c.Contains("qelvarkeyp"));
    EXPECT_EQ(c.Item("QELVARKEYB1"), Variant("Bonus"));
    EXPECT_FALSE(c.Contains("QelvarKeyX"));
    EXPECT_EQ(vbErrorNumber([&] { c.Add("again", "QELVARKEYP"); }), kKeyAlreadyAssociated);
    EXPECT_EQ(c.Count(), 3);
}

TEST_F(CollectionTest, IndexesAreOneBasedInInsertionOrder) {
    EXPECT_EQ(c.Item(1), Variant("Monthly salary"));
    EXPECT_EQ(c.Item(3), Variant("No key"));
    EXPECT_EQ(vbErrorNumber([&] { c.Item(0); }), kSubscriptOutOfRange);
    EXPECT_EQ(vbErrorNumber([&] { c.Item(4); }), kSubscriptOutOfRange);
    EXPECT_EQ(vbErrorNumber([&] { c.Item("missing"); }), kInvalidProcedureCall);
    c.Item(2) = Variant("Changed");
    EXPECT_EQ(c.Item("qelvarkeyb1"), Variant("Changed"));
}

TEST_F(CollectionTest, RemoveByIndexAndKey) {
    c.Remove("QELVARKEYP");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1), Variant("Bonus"));
    c.Add("Monthly salary again", "qelvarkeyp");  // the key is free again
    c.Remove(1);
    EXPECT_FALSE(c.Contains("QelvarKeyB1"));
    EXPECT_EQ(vbErrorNumber([&] { c.Remove("missing"); }), kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([&] { c.Remove(9); }), kSubscriptOutOfRange);
    std::vector<std::string> items;
    for (const auto& e : c) items.push_back(e.item.toString());
    EXPECT_EQ(items, (std::vector<std::string>{"No key", "Monthly salary again"}));
}

}  // namespace
}  // namespace tds::vb
