// Reading a table a page of keys at a time: every row once, in key order.
#include "platform/db/key_pages.h"

#include <gtest/gtest.h>

#include "testing/db_fixture.h"

namespace tds::db {
namespace {

using tds::testing::rowsText;

class KeyPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::Create(folder.file("k.db"));
        db->ExecuteScript(
            "CREATE TABLE r (Id TEXT COLLATE NOCASE, n INTEGER);"
            "INSERT INTO r VALUES ('e3', 1), ('E1', 2), (NULL, 3), ('E2', 4), ('e1', 5), "
            "('E5', 6), ('E4', 7), (NULL, 8), ('E''6', 9);");
    }
    // The rows of each range, in the order of the ranges.
    std::string rowsByRange(long pageSize) {
        KeyPages pages(*db, "r", "Id", pageSize);
        std::string all;
        while (const auto range = pages.nextRange()) {
            const std::string where = range->whole() ? "" : " WHERE " + range->condition("Id");
            auto rs = db->OpenRecordsetWith("SELECT n FROM r" + where + " ORDER BY n",
                                            range->parameters());
            all += "[";
            for (; !rs.Eof(); rs.MoveNext()) all += rs["n"].toString() + " ";
            all += "]";
        }
        return all;
    }

    tds::testing::TempFolder folder;
    std::shared_ptr<Database> db;
};

TEST_F(KeyPagesTest, PagesHoldEachKeyOnceInTheColumnsOrder) {
    KeyPages pages(*db, "r", "Id", 2);
    std::string seen;
    for (auto page = pages.next(); !page.empty(); page = pages.next()) {
        for (const auto& key : page) seen += key + " ";
        seen += "| ";
    }
    EXPECT_EQ(seen, "E'6 E1 | E2 e3 | E4 E5 | ");
}

TEST_F(KeyPagesTest, RangesCoverEveryRowOnceNullKeysFirst) {
    // Keys compare without regard to case; the Null keys go with the first range.
    EXPECT_EQ(rowsByRange(2), "[2 3 5 8 9 ][1 4 ][6 7 ][]");
    EXPECT_EQ(rowsByRange(3), "[2 3 4 5 8 9 ][1 6 7 ][]");
    // Less than a page: one range, the whole table.
    EXPECT_EQ(rowsByRange(100), "[1 2 3 4 5 6 7 8 9 ]");
}

}  // namespace
}  // namespace tds::db
