/*
 * Checks how Collection behaves through its public calls: lookup by key or position, insertion at
 * the end or beside another item, removal, iteration and the VB errors raised on misuse. The
 * fixture gives each of its tests a fresh collection of three items, two with keys and one
 * without. Calls expected to fail run in lambdas handed to vbErrorNumber, whose result is compared
 * with an error constant. Later lookups then show that keys and positions still agree.
 */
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
    // The key differs from the fixture's only in letter case and still counts as a duplicate. The
    // count read afterwards shows that the refused Add stored nothing.
    EXPECT_EQ(vbErrorNumber([&] { c.Add("again", "QELVARKEYP"); }), kKeyAlreadyAssociated);
    EXPECT_EQ(c.Count(), 3);
}

TEST_F(CollectionTest, IndexesAreOneBasedInInsertionOrder) {
    EXPECT_EQ(c.Item(1), Variant("Monthly salary"));
    EXPECT_EQ(c.Item(3), Variant("No key"));
    // Valid positions run from 1 to Count, so with three items both 0 and 4 fail. An unknown key
    // raises a different error from a bad position.
    EXPECT_EQ(vbErrorNumber([&] { c.Item(0); }), kSubscriptOutOfRange);
    EXPECT_EQ(vbErrorNumber([&] { c.Item(4); }), kSubscriptOutOfRange);
    EXPECT_EQ(vbErrorNumber([&] { c.Item("missing"); }), kInvalidProcedureCall);
    // The assignment through position 2 must reach the stored item itself, so its key then finds
    // the new value.
    c.Item(2) = Variant("Changed");
    EXPECT_EQ(c.Item("qelvarkeyb1"), Variant("Changed"));
}

TEST_F(CollectionTest, RemoveByIndexAndKey) {
    c.Remove("QELVARKEYP");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1), Variant("Bonus"));
    c.Add("Monthly salary again", "qelvarkeyp");  // the key is free again
    // The item added again went to the end, so position 1 is now Bonus, and its key must disappear
    // with it.
    c.Remove(1);
    EXPECT_FALSE(c.Contains("QelvarKeyB1"));
    EXPECT_EQ(vbErrorNumber([&] { c.Remove("missing"); }), kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([&] { c.Remove(9); }), kSubscriptOutOfRange);
    std::vector<std::string> items;
    for (const auto& e : c) items.push_back(e.item.toString());
    EXPECT_EQ(items, (std::vector<std::string>{"No key", "Monthly salary again"}));
}

std::vector<std::string> itemsOf(const Collection& c) {
    std::vector<std::string> items;
    for (const auto& e : c) items.push_back(e.item.toString());
    return items;
}

// Before / After name an item by index or by key; keys keep finding their
// items after others are put in front of them or taken out.
TEST_F(CollectionTest, AddBeforeAndAfter) {
    c.AddBefore("First", "KeyFirst", Variant(1));
    c.AddAfter("After bonus", std::nullopt, Variant("qelvarkeyb1"));
    // Position 5 counts the two items just inserted: First, Monthly salary, Bonus, After bonus, No
    // key.
    c.AddBefore("Before no key", "KeyMid", Variant(5));
    c.AddAfter("Last", "KeyLast", Variant(6));
    EXPECT_EQ(itemsOf(c),
              (std::vector<std::string>{"First", "Monthly salary", "Bonus", "After bonus",
                                        "Before no key", "No key", "Last"}));
    EXPECT_EQ(c.Item("QelvarKeyP"), Variant("Monthly salary"));
    EXPECT_EQ(c.Item("keymid"), Variant("Before no key"));
    EXPECT_EQ(c.Item("KEYLAST"), Variant("Last"));
    c.Remove(1);
    c.Remove("QelvarKeyB1");
    EXPECT_EQ(c.Item("keymid"), Variant("Before no key"));
    EXPECT_EQ(c.Item("KeyLast"), Variant("Last"));
    EXPECT_EQ(c.Item(1), Variant("Monthly salary"));
    EXPECT_FALSE(c.Contains("KeyFirst"));

    const long before = c.Count();
    EXPECT_EQ(vbErrorNumber([&] { c.AddBefore("x", std::nullopt, Variant(0)); }),
              kInvalidProcedureCall);
    // Seven items less two leave five, so position 6 is one too far. A bad position raises
    // kInvalidProcedureCall here, but kSubscriptOutOfRange in Item and Remove.
    EXPECT_EQ(vbErrorNumber([&] { c.AddAfter("x", std::nullopt, Variant(before + 1)); }),
              kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([&] { c.AddAfter("x", std::nullopt, Variant("missing")); }),
              kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([&] { c.AddBefore("x", "KEYLAST", Variant(1)); }),
              kKeyAlreadyAssociated);
    EXPECT_EQ(c.Count(), before);
}

// Many keyed items, removed from the front one by one: every remaining key
// still finds its own item.
TEST(Collection, ManyKeysStayConsistent) {
    Collection c;
    for (int i = 0; i < 500; ++i) c.Add(i, "K" + std::to_string(i));
    // Doubling i takes out the even numbers 0 to 498, so the odd ones stay and each removal shifts
    // the items behind it.
    for (int i = 0; i < 250; ++i) c.Remove("k" + std::to_string(i * 2));
    EXPECT_EQ(c.Count(), 250);
    for (int i = 1; i < 500; i += 2) EXPECT_EQ(c.Item("K" + std::to_string(i)), Variant(i));
    EXPECT_EQ(c.Item(1), Variant(1));
    // Position p now holds 2p - 1, which gives 1 at the front and 499 at position 250.
    EXPECT_EQ(c.Item(250), Variant(499));
}

}  // namespace
}  // namespace tds::vb
