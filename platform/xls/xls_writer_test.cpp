// The workbook writer, read back by libfreexl, python3-xlrd and LibreOffice.
#include "platform/xls/xls_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/temp_files.h"
#include "platform/vb/date.h"
#include "platform/xls/biff_records.h"
#include "platform/xls/compound_file.h"
#include "platform/xls/xls_damage_test.h"
#include "platform/xls/xls_readers_test.h"
#include "platform/xls/xls_structure.h"

namespace tds::xls {
namespace {

using xlstest::Rows;

class XlsWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = os::joinPath(os::privateTempFolder(),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        os::createFolders(folder);
    }

    std::string write(std::vector<XlsSheet> sheets, const std::string& name = "book.xls") {
        auto bytes = buildXlsWorkbook(std::move(sheets));
        std::string path = os::joinPath(folder, name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.file.data()),
                   static_cast<std::streamsize>(bytes.file.size()));
        return path;
    }

    std::string folder;
};

const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "कर";  // 6000 UTF-16 units: crosses a record boundary
    return s;
}();

// Rows with their trailing empty cells dropped, so readers that pad rows to the
// sheet's width compare equal to those that do not.
Rows trimmed(Rows rows) {
    for (auto& r : rows) {
        for (auto& cell : r) {
            if (cell.size() > 100)
                cell = "<" + std::to_string(cell.size()) + " bytes, " +
                       (cell == kLong ? "same" : "different") + ">";
        }
        while (!r.empty() && r.back().empty()) r.pop_back();
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::vector<XlsSheet> mixedBook() {
    XlsSheet a{"Salary", false, {}};
    a.cells = {
        {0, 0, vb::Variant("Name")},    {0, 1, vb::Variant("Amount")},
        {0, 3, vb::Variant("Paid on")}, {1, 0, vb::Variant("Zoë Dsouza")},
        {1, 1, vb::Variant(1500)},      {1, 3, vb::Variant(vb::DateSerial(2026, 12, 14))},
        {2, 0, vb::Variant("रुपये 😀")},   {2, 1, vb::Variant(-2.5)},
        {2, 2, vb::Variant("")},        {2, 3, vb::Variant(vb::DateTime(2027, 3, 31, 18, 30, 0))},
        {4, 0, vb::Variant(kLong)},     {4, 1, vb::Variant(123456789012.25)},
        {4, 2, vb::Variant(true)},
    };
    XlsSheet b{"Hidden/Notes", true, {{0, 0, vb::Variant("Zoë Dsouza")}, {1, 1, vb::Variant(7)}}};
    return {a, b};
}

const Rows kMixedExpected = {
    {"Name", "Amount", "", "Paid on"},
    {"Zoë Dsouza", "1500", "", "2026-12-14"},
    {"रुपये 😀", "-2.5", "", "2027-03-31 18:30:00"},
    {},
    {"<18000 bytes, same>", "123456789012.25", "TRUE"},
};

TEST_F(XlsWriterTest, FreexlAndXlrdReadTheSameCells) {
    std::string path = write(mixedBook());

    auto xl = xlstest::readWithXlrd(path, folder);
    ASSERT_EQ(xl.size(), 2u) << (xl.empty() ? "" : xl[0].name);
    EXPECT_EQ(xl[0].name, "Salary");
    EXPECT_EQ(xl[1].name, "Hidden_Notes");  // "/" is not allowed in a sheet name
    EXPECT_FALSE(xl[0].hidden);
    EXPECT_TRUE(xl[1].hidden);
    EXPECT_EQ(trimmed(xl[0].rows), kMixedExpected);
    EXPECT_EQ(trimmed(xl[1].rows), (Rows{{"Zoë Dsouza"}, {"", "7"}}));

    auto fx = xlstest::readWithFreexl(path);
    ASSERT_EQ(fx.size(), 2u) << (fx.empty() ? "" : fx[0].name);
    EXPECT_EQ(fx[0].name, "Salary");
    Rows expected = kMixedExpected;
    expected[2][3] = "2027-03-31 18:30:00";
    expected[4][2] = "1";  // libfreexl reads a Boolean cell as the number
    EXPECT_EQ(trimmed(fx[0].rows), expected);
    EXPECT_EQ(trimmed(fx[1].rows), (Rows{{"Zoë Dsouza"}, {"", "7"}}));
}

TEST_F(XlsWriterTest, LibreOfficeConvertsTheFirstSheetToTheSameCells) {
    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    std::string path = write(mixedBook());
    Rows expected = kMixedExpected;
    expected[1][3] = "14/12/2026";  // as the date format shows it
    expected[2][3] = "31/03/2027 18:30:00";
    expected[4][2] = "1";  // a Boolean under the general number format
    EXPECT_EQ(trimmed(xlstest::readWithSoffice(path, folder)), expected);
}

TEST_F(XlsWriterTest, AWorkbookShowsItsFirstVisibleSheetAndAtLeastOne) {
    auto read =
        xlstest::readWithXlrd(write({XlsSheet{"A", true, {}}, XlsSheet{"B", true, {}}}), folder);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].hidden);
    EXPECT_TRUE(read[1].hidden);
}

TEST_F(XlsWriterTest, SixtyFiveThousandRowsReadBackWhole) {
    constexpr std::uint32_t kRows = 65000;
    XlsSheet sheet{"Big", false, {}};
    for (std::uint32_t r = 0; r < kRows; ++r) {
        sheet.cells.push_back({r, 0, vb::Variant("Employee " + std::to_string(r))});
        sheet.cells.push_back({r, 1, vb::Variant(static_cast<double>(r) * 1.5)});
        if (r % 2 == 0)
            sheet.cells.push_back(
                {r, 2, vb::Variant(vb::DateSerial(2026, 4, 1 + static_cast<int>(r % 28)))});
        for (std::uint32_t c = 3; c < 7; ++c)
            sheet.cells.push_back({r, c, vb::Variant(static_cast<int>(r + c))});
        sheet.cells.push_back({r, 7, vb::Variant("सैलरी")});
    }
    std::string path = write({sheet});
    // Past 7 MB the allocation table outgrows the header's list (DIFAT sectors).
    EXPECT_GT(os::readAllText(path).size(), 7u << 20);

    for (auto& read : {xlstest::readWithFreexl(path), xlstest::readWithXlrd(path, folder)}) {
        ASSERT_EQ(read.size(), 1u) << (read.empty() ? "" : read[0].name);
        const Rows& rows = read[0].rows;
        ASSERT_EQ(rows.size(), kRows);
        for (std::uint32_t r = 0; r < kRows; r += 997) {
            ASSERT_EQ(rows[r][0], "Employee " + std::to_string(r));
            ASSERT_EQ(rows[r][1], xlstest::shortNumber(r * 1.5));
            ASSERT_EQ(rows[r][2], r % 2 ? ""
                                        : vb::isoDateText(vb::DateSerial(
                                              2026, 4, 1 + static_cast<int>(r % 28))));
        }
        EXPECT_EQ(rows.back()[0], "Employee 64999");
        EXPECT_EQ(rows.back()[6], "65005");
        EXPECT_EQ(rows.back()[7], "सैलरी");
    }
    if (xlstest::haveSoffice()) {
        Rows lo = xlstest::readWithSoffice(path, folder);
        ASSERT_EQ(lo.size(), kRows);
        EXPECT_EQ(lo[64998][0], "Employee 64998");
        EXPECT_EQ(lo[64998][2], "11/04/2026");
    }
}

// The looks of cells and the widths of columns, as xlrd reads them: a
// caption centred and wrapped on white, an amount on a colour the standard
// palette lacks, a plain text, an empty cell of a fill of its own, a date in
// a look (still a date); a column as wide as 2,200 twips, one of width 0 and
// one hidden.
TEST_F(XlsWriterTest, CellLooksAndColumnWidthsReadBack) {
    const XlsStyle caption{XlsHAlign::Centre, XlsVAlign::Centre, true, 0xFFFFFF};
    const XlsStyle amount{XlsHAlign::Right, XlsVAlign::Centre, false, 0x123456};
    const XlsStyle band{XlsHAlign::General, XlsVAlign::Bottom, false, 0xC0C0C0};
    XlsSheet sheet{"Looks", false, {}};
    sheet.cells = {{0, 0, vb::Variant("Click for Detail"), caption},
                   {0, 1, vb::Variant(1500.0), amount},
                   {0, 2, vb::Variant("plain")},
                   {0, 3, vb::Variant(), band},
                   {1, 0, vb::Variant(vb::Date{42095}), caption}};
    sheet.columns = {{0, 2200, false}, {1, 0, false}, {2, 700, true}};
    const std::string path = write({sheet});
    const auto looks = xlstest::readLooksWithXlrd(path, folder, 0);
    EXPECT_EQ(looks.cells, (std::vector<std::string>{"centre centre wrap fill FFFFFF",
                                                     "right centre fill 123456", "general bottom",
                                                     "general bottom fill C0C0C0"}));
    ASSERT_EQ(looks.columns.size(), 4u);
    // 2,200 twips: 21 digits of 105 twips, in 1/256 of a digit.
    EXPECT_NEAR(std::stod(looks.columns[0]), 2200.0 / 105 * 256, 2) << looks.columns[0];
    EXPECT_EQ(looks.columns[1], "0 hidden");
    EXPECT_NE(looks.columns[2].find(" hidden"), std::string::npos) << looks.columns[2];
    EXPECT_EQ(looks.columns[3], "");
    EXPECT_EQ(xlstest::readWithXlrd(path, folder)[0].rows[1][0], "2015-04-01");
}

TEST_F(XlsWriterTest, CellsBeyondTheSheetLimitsOrOverlongTextsFailWhole) {
    EXPECT_THROW(buildXlsWorkbook({XlsSheet{"A", false, {{65536, 0, vb::Variant(1)}}}}),
                 XlsLimitError);
    EXPECT_THROW(buildXlsWorkbook({XlsSheet{"A", false, {{0, 256, vb::Variant(1)}}}}),
                 XlsLimitError);
    EXPECT_THROW(
        buildXlsWorkbook({XlsSheet{"A", false, {{0, 0, vb::Variant(std::string(32768, 'x'))}}}}),
        XlsLimitError);
    EXPECT_NO_THROW(buildXlsWorkbook(
        {XlsSheet{"A", false, {{65535, 255, vb::Variant(std::string(32767, 'x'))}}}}));
}

// Names of any letters come back as given, in UTF-8; one cut at 31 UTF-16
// units never cuts a character in two (an emoji is two units), not even to
// make room for " (2)".
TEST_F(XlsWriterTest, SheetNamesAreMadeValidAndUnique) {
    const std::string thirty(30, 'N');
    auto bytes = buildXlsWorkbook(
        {XlsSheet{"Form 24Q", false, {}}, XlsSheet{"form 24q", false, {}}, XlsSheet{"", false, {}},
         XlsSheet{std::string(40, 'N'), false, {}}, XlsSheet{"a[1]:b*?", false, {}},
         XlsSheet{"वेतन 😀", false, {}}, XlsSheet{thirty + "😀", false, {}},
         XlsSheet{thirty, false, {}}, XlsSheet{"Pay " + std::string(24, 'x') + "😀", false, {}},
         XlsSheet{"pay " + std::string(24, 'x') + "😀", false, {}}});
    EXPECT_EQ(bytes.names,
              (std::vector<std::string>{"Form 24Q", "form 24q (2)", "Sheet3", std::string(31, 'N'),
                                        "a_1__b__", "वेतन 😀", thirty, std::string(27, 'N') + " (2)",
                                        "Pay " + std::string(24, 'x') + "😀",
                                        "pay " + std::string(23, 'x') + " (2)"}));
    // The names as the workbook holds them, read back.
    const std::string path =
        write({XlsSheet{"वेतन 😀", false, {}}, XlsSheet{thirty + "😀", false, {}}});
    const auto read = xlstest::readWithFreexl(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "वेतन 😀");
    EXPECT_EQ(read[1].name, thirty);
}

// Cells given out of row order are written in row order, inside the size
// their sheet declares, and read back each in its place.
TEST_F(XlsWriterTest, CellsGivenOutOfRowOrderAreWrittenInRowOrder) {
    XlsSheet sheet{"Order", false, {}};
    sheet.cells = {{3, 1, vb::Variant(40)},         {0, 2, vb::Variant("c")},
                   {3, 0, vb::Variant("Employee")}, {0, 0, vb::Variant("a")},
                   {1, 4, vb::Variant(true)},       {0, 1, vb::Variant(2.5)}};
    const auto bytes = buildXlsWorkbook({sheet});
    EXPECT_EQ(xlsStructureProblem(bytes.file), "");
    const std::string file(bytes.file.begin(), bytes.file.end());
    const std::vector<std::uint8_t> stream = xlstest::workbookStreamOf(file);
    std::vector<std::pair<int, int>> places;
    for (const xlstest::RecordAt& r : xlstest::recordsOf(stream))
        if (r.type == biff::kNumber || r.type == biff::kLabelSst || r.type == biff::kBoolErr)
            places.emplace_back(xlstest::le16At(stream, r.at + 4),
                                xlstest::le16At(stream, r.at + 6));
    EXPECT_EQ(places,
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 4}, {3, 0}, {3, 1}}));
    const auto read = xlstest::readWithFreexl(write({sheet}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].rows, (Rows{{"a", "2.5", "c", "", ""},
                                  {"", "", "", "", "1"},
                                  {"", "", "", "", ""},
                                  {"Employee", "40", "", "", ""}}));
}

TEST(CompoundFile, LargeStreamsUseDifatSectorsAndSmallOnesTheMiniStreamAndReadBack) {
    // A stream of 8 MB needs more allocation-table sectors than the header lists.
    std::vector<std::uint8_t> big(8u << 20);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
    auto file =
        buildCompoundFile({CompoundStream{u"Workbook", big}, CompoundStream{u"Small", {1, 2, 3}}});
    auto u32 = [&](std::size_t at) {
        return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) |
               (std::uint32_t{file[at + 3]} << 24);
    };
    EXPECT_GT(u32(44), 109u);  // allocation-table sectors
    EXPECT_GE(u32(72), 1u);    // DIFAT sectors
    EXPECT_EQ(u32(64), 1u);    // one mini allocation-table sector
    EXPECT_EQ(file.size() % 512, 0u);
    // Read back, by names in any case: through the DIFAT sectors and the mini stream.
    EXPECT_EQ(readCompoundStream(file, u"WORKBOOK"), big);
    EXPECT_EQ(readCompoundStream(file, u"small"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(readCompoundStream(file, u"Book"), std::nullopt);
    EXPECT_THROW(buildCompoundFile({CompoundStream{u"A", {}}, CompoundStream{u"a", {}}}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace tds::xls
