// The .xls reader of the declaration import: workbooks of our writer and of
// LibreOffice read whole; a workbook damaged anywhere is refused by name.
#include "platform/xls/xls_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Every sheet's name and every cell, as the import would see them.
std::string everyCell(const XlsWorkbook& book) {
    std::string text;
    for (int s = 0; s < static_cast<int>(book.sheetNames().size()); ++s) {
        text += book.sheetNames()[static_cast<std::size_t>(s)] + ":\n";
        for (int r = 1; r <= book.rowCount(s); ++r) {
            for (int c = 1; c <= book.colCount(s); ++c) text += book.cell(s, r, c).toString() + "|";
            text += "\n";
        }
    }
    return text;
}

// Damage of the kinds a disk or a copy leaves: a sector of zeros (in the
// container's ordinary sectors and in its mini stream), a file cut short, a
// cell record cut short. Each file is refused, or reads exactly as the sound
// one did (a sector that held nothing the workbook uses).
TEST_F(XlsReaderTest, AZeroedSectorOrAFileOrRecordCutShortIsRefused) {
    const std::string path = file("damaged.xls");
    auto readsWholeOrIsRefused = [&](const std::string& bytes, const std::string& sound,
                                     const std::string& what) {
        os::writeText(path, bytes);
        try {
            const std::string cells = everyCell(XlsWorkbook::open(path));
            EXPECT_EQ(cells, sound) << what << " read as a workbook with other cells";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kXlsUnreadable) << what;
        }
    };
    for (const std::uint32_t rows : {3u, 300u}) {
        SCOPED_TRACE(rows);
        const std::string sound = bytesOf(write(declarationSheet(rows), "sound.xls"));
        const std::string cells = everyCell(XlsWorkbook::open(file("sound.xls")));
        for (std::size_t at = 512; at < sound.size(); at += 512) {
            std::string zeroed = sound;
            std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(at),
                      zeroed.begin() + static_cast<std::ptrdiff_t>(std::min(at + 512, sound.size())),
                      '\0');
            readsWholeOrIsRefused(zeroed, cells, "zeroed from byte " + std::to_string(at));
            readsWholeOrIsRefused(sound.substr(0, at), cells,
                                  "cut short at byte " + std::to_string(at));
        }
    }
    // A number cell (record 0x0203, 14 bytes) whose length says 10, its last
    // four bytes taken by an empty record: the record walk stays in step, but
    // the cell is not whole.
    const std::string sound = bytesOf(write(declarationSheet(3), "sound.xls"));
    const std::size_t number = sound.find(std::string("\x03\x02\x0e\x00", 4));
    ASSERT_NE(number, std::string::npos);
    std::string cut = sound;
    cut[number + 2] = '\x0a';
    cut.replace(number + 4 + 10, 4, std::string("\x3c\x00\x00\x00", 4));
    os::writeText(path, cut);
    EXPECT_THROW(XlsWorkbook::open(path), vb::VbError);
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
