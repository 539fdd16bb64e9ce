// The .xls reader of the declaration import: workbooks of our writer and of
// LibreOffice read whole; a workbook damaged anywhere is refused by name.
#include "platform/xls/xls_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/xls/xls_readers_test.h"
#include "platform/xls/xls_writer.h"

namespace tds::xls {
namespace {

// A declaration sheet: a heading row, then `rows` employees with three
// amounts and, when `remarkLength` is given, a remark of that length.
XlsSheet declarationSheet(std::uint32_t rows, std::size_t remarkLength = 0) {
    XlsSheet sheet{"Declarations", false, {}};
    sheet.cells.push_back({0, 0, vb::Variant("Code")});
    for (std::uint32_t c = 1; c < 4; ++c)
        sheet.cells.push_back({0, c, vb::Variant("Head " + std::to_string(c) + " / Declared")});
    for (std::uint32_t r = 1; r <= rows; ++r) {
        const std::string code = "E" + std::to_string(1000 + r);
        sheet.cells.push_back({r, 0, vb::Variant(code)});
        for (std::uint32_t c = 1; c < 4; ++c)
            sheet.cells.push_back({r, c, vb::Variant(static_cast<double>(r * 100 + c))});
        if (remarkLength > 0)
            sheet.cells.push_back({r, 4, vb::Variant(code + std::string(remarkLength, 'r'))});
    }
    return sheet;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class XlsReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = os::joinPath(os::privateTempFolder(),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        os::createFolders(folder);
    }
    std::string file(const std::string& name) const { return os::joinPath(folder, name); }
    std::string write(const XlsSheet& sheet, const std::string& name) {
        const auto bytes = buildXlsWorkbook({sheet});
        const std::string path = file(name);
        os::writeText(path, std::string(bytes.file.begin(), bytes.file.end()));
        return path;
    }
    // The heading and the first employee's row, as the import reads them.
    static std::string firstRows(const XlsWorkbook& book) {
        std::string text;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= book.colCount(0); ++c)
                text += book.cell(0, r, c).toString() + (c < book.colCount(0) ? "|" : ";");
        return text;
    }
    std::string folder;
};

// A short stream (in the container's mini stream), a long one whose texts
// run over several records, and LibreOffice's own layout.
TEST_F(XlsReaderTest, ShortAndLongWorkbooksOfEitherWriterReadWhole) {
    const XlsWorkbook small = XlsWorkbook::open(write(declarationSheet(3), "small.xls"));
    EXPECT_EQ(small.rowCount(0), 4);
    EXPECT_EQ(firstRows(small), "Code|Head 1 / Declared|Head 2 / Declared|Head 3 / Declared;"
                                "E1001|101|102|103;");
    const XlsWorkbook large = XlsWorkbook::open(write(declarationSheet(3000, 100), "large.xls"));
    EXPECT_EQ(large.rowCount(0), 3001);
    EXPECT_EQ(large.cell(0, 3001, 4).toDouble(), 300003);
    EXPECT_EQ(large.cell(0, 3001, 5).toString().size(), 105u);

    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    const std::string csv = file("sheet.csv");
    os::writeText(csv, "Code,Head 1 / Declared\nE1001,101\nE1002,201\n");
    auto r = os::spawnProcess({"soffice",
                               "-env:UserInstallation=file://" + file("lo-profile"),
                               "--headless", "--convert-to", "xls", "--outdir", folder, csv});
    ASSERT_EQ(r.exitStatus, 0);
    const XlsWorkbook converted = XlsWorkbook::open(file("sheet.xls"));
    EXPECT_EQ(firstRows(converted), "Code|Head 1 / Declared;E1001|101;");
}

// One byte in every 97 changed, from each possible first byte: whatever the
// damage hits (the container, the sheet list, a record), the file is refused
// with its name, never read as a sheet with less in it.
TEST_F(XlsReaderTest, AWorkbookDamagedAnywhereIsRefusedByName) {
    const std::string sound = bytesOf(write(declarationSheet(300), "sound.xls"));
    const std::string path = file("damaged.xls");
    for (std::size_t first = 0; first < 97; ++first) {
        std::string bytes = sound;
        for (std::size_t at = first; at < bytes.size(); at += 97) bytes[at] = '\xff';
        if (bytes == sound) continue;
        os::writeText(path, bytes);
        try {
            const XlsWorkbook book = XlsWorkbook::open(path);
            ADD_FAILURE() << "damaged from byte " << first << " read as " << book.sheetNames().size()
                          << " sheet(s) of " << book.rowCount(0) << " rows";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kXlsUnreadable);
            EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        }
    }
}

// A reading process that never ends, as the library would on a file that
// makes it loop.
void neverEnds(const std::string&) {
    for (;;) ::pause();
}

TEST_F(XlsReaderTest, AReadThatDoesNotEndIsStoppedAndTheFileNamed) {
    const std::string path = write(declarationSheet(3), "loops.xls");
    XlsWorkbook::setReadingHook(neverEnds);
    try {
        XlsWorkbook::open(path, std::chrono::milliseconds(200));
        ADD_FAILURE() << "read";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), kXlsUnreadable);
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("did not end"), std::string::npos) << e.description();
    }
    XlsWorkbook::setReadingHook(nullptr);
    // The process is gone: none of this one's children is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(XlsWorkbook::open(path).rowCount(0), 4);
}

}  // namespace
}  // namespace tds::xls
