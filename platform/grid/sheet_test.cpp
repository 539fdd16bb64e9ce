// The cells of a sheet as it keeps them: every kind of value comes back as
// it was written, copies of cells and sheets are whole copies, and a row
// copied over another replaces it, its row header aside.
#include "platform/grid/sheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tds::grid {
namespace {

class Thing : public vb::Object {
  public:
    std::string typeName() const override { return "Thing"; }
};

TEST(SheetCells, EveryKindOfValueComesBackAsWritten) {
    const auto thing = std::make_shared<Thing>();
    const std::vector<vb::Variant> values = {
        vb::Variant(),
        vb::Variant(vb::null),
        vb::Variant(true),
        vb::Variant(false),
        vb::Variant(static_cast<std::int16_t>(-32768)),
        vb::Variant(2147483647),
        vb::Variant(-0.1),
        vb::Variant(1e300),
        vb::Variant(vb::Currency{-922337203685477580LL}),
        vb::Variant(vb::DateSerial(2016, 3, 31)),
        vb::Variant(""),
        vb::Variant("ABCPR1234K"),
        vb::Variant(std::string(300, 'x') + "\t'quoted'"),
        vb::Variant(std::shared_ptr<vb::Object>(thing)),
    };
    Sheet sheet("Deductee", 3, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        sheet.value(static_cast<int>(i) + 1, 2, values[i]);
    Sheet copy = sheet;             // a whole copy ...
    sheet.value(12, 2, "changed");  // ... that the original's changes do not reach
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].debugText());
        const int col = static_cast<int>(i) + 1;
        EXPECT_EQ(copy.value(col, 2), values[i]);
        EXPECT_EQ(copy.value(col, 2).type(), values[i].type());
    }
    EXPECT_EQ(copy.value(14, 2).toObject().get(), thing.get());
    Sheet moved = std::move(copy);
    EXPECT_EQ(moved.value(13, 2), values[12]);
    EXPECT_EQ(sheet.value(12, 2), vb::Variant("changed"));
}

// A row copied onto another takes the source's values, formats and chosen
// entries column for column, a longer destination row included; the
// destination's row header stays.
TEST(SheetCells, ACopiedRowReplacesTheDestinationButItsHeader) {
    Sheet sheet("Deductee", 4, 6);
    sheet.value(1, 1, "E0001");
    sheet.value(3, 1, 2500.0);
    sheet.editFormat({2, 1, 2, 1}, [](CellFormat& f) { f.backColor = 0xFF; });
    sheet.comboIndex(4, 1, 1);
    for (int c = 1; c <= 6; ++c) sheet.value(c, 3, "old " + std::to_string(c));
    sheet.editFormat({6, 3, 6, 3}, [](CellFormat& f) { f.bold = true; });
    sheet.value(0, 3, "row three");
    sheet.copyRows(1, 1, 3);
    EXPECT_EQ(sheet.value(1, 3), vb::Variant("E0001"));
    EXPECT_EQ(sheet.value(3, 3), vb::Variant(2500.0));
    EXPECT_EQ(sheet.format(2, 3).backColor, 0xFF);
    EXPECT_EQ(sheet.comboIndex(4, 3), 1);
    for (int c : {2, 5, 6}) EXPECT_TRUE(sheet.value(c, 3).isEmpty()) << c;
    EXPECT_FALSE(sheet.format(6, 3).bold);
    EXPECT_EQ(sheet.rowHeader(3), "row three");
    // An empty row copied empties the destination.
    sheet.copyRows(2, 2, 1);
    EXPECT_EQ(sheet.lastDataCol(), 3);
    EXPECT_EQ(sheet.lastDataRow(), 3);
    EXPECT_EQ(sheet.format(2, 1).backColor, kDefaultBackColor);
}

}  // namespace
}  // namespace tds::grid
