// The .xls reader of the declaration import: workbooks of our writer and of
// LibreOffice read whole; a workbook damaged anywhere is refused by name.
#include "platform/xls/xls_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/temp_files.h"
#include "platform/xls/biff_records.h"
#include "platform/xls/reader_place.h"
#include "platform/xls/reader_stand_in_test.h"
#include "platform/xls/xls_damage_test.h"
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
    // A stand-in reader program in the test's folder (reader_stand_in_test.h).
    std::string standIn(const std::string& name, const std::string& body) const {
        return xlstest::standInReader(folder, name, body);
    }
    std::string folder;
};
using xlstest::HeldReader;

// A short stream (in the container's mini stream), a long one whose texts
// run over several records, and LibreOffice's own layout.
TEST_F(XlsReaderTest, ShortAndLongWorkbooksOfEitherWriterReadWhole) {
    const XlsWorkbook small = XlsWorkbook::open(write(declarationSheet(3), "small.xls"));
    EXPECT_EQ(small.rowCount(0), 4);
    EXPECT_EQ(firstRows(small),
              "Code|Head 1 / Declared|Head 2 / Declared|Head 3 / Declared;"
              "E1001|101|102|103;");
    const XlsWorkbook large = XlsWorkbook::open(write(declarationSheet(3000, 100), "large.xls"));
    EXPECT_EQ(large.rowCount(0), 3001);
    EXPECT_EQ(large.cell(0, 3001, 4).toDouble(), 300003);
    EXPECT_EQ(large.cell(0, 3001, 5).toString().size(), 105u);

    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    const std::string csv = file("sheet.csv");
    os::writeText(csv, "Code,Head 1 / Declared\nE1001,101\nE1002,201\n");
    auto r = os::spawnProcess({"soffice", "-env:UserInstallation=file://" + file("lo-profile"),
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
            ADD_FAILURE() << "damaged from byte " << first << " read as "
                          << book.sheetNames().size() << " sheet(s) of " << book.rowCount(0)
                          << " rows";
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
            std::fill(
                zeroed.begin() + static_cast<std::ptrdiff_t>(at),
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

// Four hundred employees with two amounts and a remark; E0201's second
// amount is 40000, so that when the cell of his two amounts loses six bytes
// of its length, the bytes left over read as a short record and the walk
// goes on in step, as it did in a workbook a person brought.
XlsSheet fourHundredEmployees() {
    XlsSheet sheet{"Declarations", false, {}};
    const char* headings[] = {"Emp Code", "Life Insurance Premium / Declared",
                              "Interest on NSC VIII / Declared", "Interest on NSC VIII / Remarks"};
    for (std::uint32_t c = 0; c < 4; ++c) sheet.cells.push_back({0, c, vb::Variant(headings[c])});
    for (std::uint32_t r = 1; r <= 400; ++r) {
        char code[8];
        std::snprintf(code, sizeof code, "E%04u", r);
        sheet.cells.push_back({r, 0, vb::Variant(code)});
        sheet.cells.push_back({r, 1, vb::Variant(static_cast<double>(1000 + r))});
        sheet.cells.push_back({r, 2, vb::Variant(r == 201 ? 40000.0 : 500.0 + r)});
        sheet.cells.push_back({r, 3, vb::Variant("remark " + std::string(code))});
    }
    return sheet;
}

// Damage of each kind the format forbids, made in a sound workbook that
// holds a run of two numbers (MULRK): each is refused with the file's name
// and the reason, never read as a sheet with less (or other cells) in it.
// The sound workbook reads whole.
// The file of a workbook stream whose sectors follow one another from the
// first, with its last sector's entry in the allocation table pointing at
// that sector (`back` 0) or at the first (`back` -1) instead of ending there.
std::string withLastEntryPointingAt(const std::vector<std::uint8_t>& stream, int back) {
    std::string bytes = xlstest::fileWithWorkbookStream(stream);
    const std::size_t table = (std::size_t{static_cast<unsigned char>(bytes[0x4C])} + 1) * 512;
    const std::uint32_t last = static_cast<std::uint32_t>((stream.size() + 511) / 512 - 1);
    const std::uint32_t to = back == 0 ? last : 0;
    std::string entry(4, '\0');
    for (int i = 0; i < 4; ++i) entry[i] = static_cast<char>(to >> (8 * i));
    bytes.replace(table + 4 * last, 4, entry);
    return bytes;
}

TEST_F(XlsReaderTest, DamageTheFormatForbidsIsRefusedWithItsReason) {
    using biff::kLabelSst, biff::kRString;
    const std::string sound = bytesOf(write(fourHundredEmployees(), "sound.xls"));
    const std::string cells = everyCell(XlsWorkbook::open(file("sound.xls")));
    std::vector<std::uint8_t> joined = xlstest::workbookStreamOf(sound);
    const std::size_t mulrk = xlstest::joinNumbersIntoMulrk(joined, 201, 1);
    const std::string path = file("damaged.xls");
    os::writeText(path, xlstest::fileWithWorkbookStream(joined));
    EXPECT_EQ(everyCell(XlsWorkbook::open(path)), cells) << "the sound run of two numbers";

    using Stream = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<std::string(Stream)> damaged;  // the damaged file
        const char* reason;
    } cases[] = {
        {"the run of two numbers six bytes short",
         [&](Stream s) {
             xlstest::cutRecordLength(s, mulrk, 6);
             return xlstest::fileWithWorkbookStream(s);
         },
         "a record's length disagrees with its contents"},
        {"E0400's remark a text with formatting runs that holds its place alone",
         [&](Stream s) {
             // A text with runs (RSTRING) holds its place, its format, the
             // text and the runs; this one only its row and column.
             const auto remark = xlstest::cellRecord(s, kLabelSst, 400, 3);
             xlstest::replaceRecord(s, remark, kRString,
                                    Stream(s.begin() + remark.at + 4, s.begin() + remark.at + 8));
             return xlstest::fileWithWorkbookStream(s);
         },
         "a record is cut short"},
        {"E0005's remark in the place of his second amount",
         [&](Stream s) {
             xlstest::putLe16(s, xlstest::cellRecord(s, kLabelSst, 5, 3).at + 6, 2);
             return xlstest::fileWithWorkbookStream(s);
         },
         "two cells stand in one place"},
        {"the workbook's sector chain ending after its first sector",
         [&](Stream s) {
             std::string bytes = xlstest::fileWithWorkbookStream(s);
             // The first sector of the allocation table, as the header lists
             // it; its first entry is the workbook stream's first sector.
             const std::size_t table =
                 (std::size_t{static_cast<unsigned char>(bytes[0x4C])} + 1) * 512;
             bytes.replace(table, 4, std::string("\xfe\xff\xff\xff", 4));
             return bytes;
         },
         "a sector chain is broken"},
        {"the workbook's sector chain running from its second sector back to its first",
         [&](Stream s) {
             std::string bytes = xlstest::fileWithWorkbookStream(s);
             // The workbook stream fills the first sectors, one after another.
             const std::size_t table =
                 (std::size_t{static_cast<unsigned char>(bytes[0x4C])} + 1) * 512;
             bytes.replace(table + 4, 4, std::string("\0\0\0\0", 4));
             return bytes;
         },
         "a sector chain runs in a circle"},
        {"the workbook's last sector's entry pointing at that sector itself",
         [&](Stream s) { return withLastEntryPointingAt(s, 0); },
         "a sector chain runs in a circle"},
        {"the workbook's last sector's entry pointing back at its first",
         [&](Stream s) { return withLastEntryPointingAt(s, -1); },
         "a sector chain runs in a circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::writeText(path, c.damaged(joined));
        try {
            const XlsWorkbook book = XlsWorkbook::open(path);
            ADD_FAILURE() << "read as " << book.rowCount(0) << " rows, E0201's second amount "
                          << book.cell(0, 202, 3).toString() << ", E0400's remark "
                          << book.cell(0, 401, 4).toString();
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kXlsUnreadable);
            EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
        }
    }
}

// The size a sheet declares is advisory, as in every spreadsheet program a
// clerk uses: a cell beyond it is read where it stands, whichever side of the
// size it lies on, and the sheet's rows and columns reach to it.
TEST_F(XlsReaderTest, CellsBeyondTheSizeTheSheetDeclaresAreReadWhereTheyStand) {
    using biff::kDimensions;
    XlsSheet checked = fourHundredEmployees();
    checked.cells.push_back({0, 9, vb::Variant("Checked by")});  // J1, right of the data
    const std::string sound = bytesOf(write(checked, "sound.xls"));
    const std::string cells = everyCell(XlsWorkbook::open(file("sound.xls")));
    // The sheet's size as a record of the stream: rows from, rows to (one
    // past the last), columns from, columns to (one past the last).
    auto declaring = [&](std::uint32_t rowFrom, std::uint32_t rowTo, std::uint16_t colFrom,
                         std::uint16_t colTo) {
        std::vector<std::uint8_t> s = xlstest::workbookStreamOf(sound);
        for (const xlstest::RecordAt& r : xlstest::recordsOf(s))
            if (r.type == kDimensions) {
                xlstest::putLe16(s, r.at + 4, rowFrom & 0xFFFF);
                xlstest::putLe16(s, r.at + 6, rowFrom >> 16);
                xlstest::putLe16(s, r.at + 8, rowTo & 0xFFFF);
                xlstest::putLe16(s, r.at + 10, rowTo >> 16);
                xlstest::putLe16(s, r.at + 12, colFrom);
                xlstest::putLe16(s, r.at + 14, colTo);
            }
        return xlstest::fileWithWorkbookStream(s);
    };
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"the heading in J1 beyond the four columns declared", declaring(0, 401, 0, 4)},
        {"the size ending before the last hundred employees", declaring(0, 301, 0, 10)},
        {"the size beginning below the headings, right of the codes", declaring(1, 401, 1, 10)},
        {"a size of no rows and no columns", declaring(0, 0, 0, 0)},
    };
    const std::string path = file("declared.xls");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        os::writeText(path, c.file);
        const XlsWorkbook book = XlsWorkbook::open(path);
        EXPECT_EQ(book.rowCount(0), 401);
        EXPECT_EQ(book.colCount(0), 10);
        EXPECT_EQ(book.cell(0, 1, 10).toString(), "Checked by");
        EXPECT_EQ(everyCell(book), cells);
    }
}

// The workbooks of the tests' own folder (testdata), from the tree the
// tests were built from when ctest does not name it.
std::string testdata(const std::string& name) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    return std::string(source && *source ? source : TDS_SOURCE_TREE) + "/platform/xls/testdata/" +
           name;
}

// Workbooks LibreOffice saved from sheets a clerk formatted beyond the data:
// whole empty rows below it, an empty cell right of it filled with a colour.
// Each declares a size past its cells, and each reads whole. They were made
// from the .fods sheets beside them with
//     soffice --headless --convert-to xls <sheet>.fods
// (the external case below makes them afresh and compares).
struct LibreOfficeSheet {
    const char* name;
    const char* cells;  // everyCell of the workbook
};
const LibreOfficeSheet kLibreOfficeSheets[] = {
    {"libreoffice-formatted-rows",
     "Declarations:\n"
     "Emp Code|Interest on NSC VIII / Declared|LIC Paid|\n"
     "E0001|1500|12000|\nE0002|2500|8000|\nE0003||6000|\n|||\n|||\n|||\n"},
    {"libreoffice-filled-cell",
     "Declarations:\n"
     "Emp Code|Interest on NSC VIII / Declared||||\nE0001|1500||||\nE0002|2500||||\n"},
};

TEST_F(XlsReaderTest, LibreOfficeWorkbooksFormattedPastTheirDataReadWhole) {
    for (const LibreOfficeSheet& sheet : kLibreOfficeSheets) {
        SCOPED_TRACE(sheet.name);
        const std::string path = testdata(std::string(sheet.name) + ".xls");
        EXPECT_EQ(everyCell(XlsWorkbook::open(path)), sheet.cells);
    }
}

TEST_F(XlsReaderTest, LibreOfficeSavesTheFormattedSheetsAsTheTestsHoldThem) {
    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    for (const LibreOfficeSheet& sheet : kLibreOfficeSheets) {
        SCOPED_TRACE(sheet.name);
        auto r = os::spawnProcess({"soffice", "-env:UserInstallation=file://" + file("lo-profile"),
                                   "--headless", "--convert-to", "xls", "--outdir", folder,
                                   testdata(std::string(sheet.name) + ".fods")});
        ASSERT_EQ(r.exitStatus, 0);
        EXPECT_EQ(everyCell(XlsWorkbook::open(file(std::string(sheet.name) + ".xls"))),
                  sheet.cells);
    }
}

// A short workbook lives in the container's mini stream, in 64-byte sectors
// with a table of their own: a chain there that comes back to a sector it
// passed is refused as running in a circle too, for the same reason, never
// read on as repeated records; so is one whose last sector's entry points at
// that sector itself.
TEST_F(XlsReaderTest, AShortStreamsChainThatRunsInACircleIsRefusedAsSuch) {
    const std::string sound = bytesOf(write(declarationSheet(3), "short.xls"));
    // The mini stream's table, where the header says it starts; the
    // workbook's mini sectors come first, one after another.
    const std::size_t table = (std::size_t{static_cast<unsigned char>(sound[0x3C])} + 1) * 512;
    const std::size_t last = (xlstest::workbookStreamOf(sound).size() + 63) / 64 - 1;
    ASSERT_GT(last, 1u);
    const std::string lastItself{static_cast<char>(last), 0, 0, 0};
    for (const auto& [at, entry] :
         {std::pair{table + 4, std::string(4, '\0')}, std::pair{table + 4 * last, lastItself}}) {
        std::string bytes = sound;
        bytes.replace(at, 4, entry);
        const std::string path = file("circle.xls");
        os::writeText(path, bytes);
        try {
            XlsWorkbook::open(path);
            ADD_FAILURE() << "read with the entry at " << at - table;
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.description(), "The file " + path +
                                           " cannot be read as an Excel workbook: it is damaged (a "
                                           "sector chain runs in a circle)");
        }
    }
}

// The cells of the declaration sheet that E0004's remark of `length`
// characters pads: a heading row and four employees.
std::string paddedDeclarations(std::size_t length) {
    return "Emp Code,Interest on NSC VIII / Declared,Remarks\nE0001,1001,\nE0002,1002,\n"
           "E0003,1003,\nE0004,2000," +
           std::string(length, 'x') + "\n";
}

// A workbook LibreOffice saved whose workbook stream is exactly 4,096 bytes,
// the container's cut-off between its mini stream and its ordinary sectors
// (made as the external case below makes it, the remark padded to that
// size): the library alone finds no sheet in it.
TEST_F(XlsReaderTest, ALibreOfficeWorkbookOfExactlyTheMiniStreamsCutOffReadsWhole) {
    const XlsWorkbook book = XlsWorkbook::open(testdata("libreoffice-4096-byte-stream.xls"));
    ASSERT_EQ(book.sheetNames().size(), 1u);
    EXPECT_EQ(book.rowCount(0), 5);
    EXPECT_EQ(firstRows(book), "Emp Code|Interest on NSC VIII / Declared|Remarks;E0001|1001|;");
    EXPECT_EQ(book.cell(0, 5, 2).toDouble(), 2000);
    EXPECT_EQ(book.cell(0, 5, 3).toString(), std::string(2081, 'x'));
}

// LibreOffice's workbooks whose workbook stream stands at each edge where
// the container changes how it keeps a stream: the mini stream's cut-off
// (4,096 bytes: shorter streams live in its 64-byte sectors), a whole number
// of mini sectors below it (4,032), one 512-byte sector past it (4,608) and
// twice the cut-off. E0004's remark pads each sheet to its size. Each reads
// whole, cell for cell as xlrd reads it.
TEST_F(XlsReaderTest, LibreOfficeWorkbooksAtEveryEdgeOfTheContainerReadWhole) {
    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    const std::vector<std::size_t> sizes = {4031, 4032, 4033, 4094, 4095, 4096,
                                            4097, 4098, 4607, 4608, 4609, 8192};
    // The remark that gives each size, found by converting and measuring:
    // a character more in the remark is about a byte more in the stream.
    std::map<std::size_t, std::size_t> remark;
    for (const std::size_t size : sizes) remark[size] = size - 2014;
    std::map<std::size_t, std::string> made;
    for (int round = 0; round < 8 && made.size() < sizes.size(); ++round) {
        std::vector<std::string> command = {
            "soffice",    "-env:UserInstallation=file://" + file("lo-profile"),
            "--headless", "--convert-to",
            "xls",        "--outdir",
            folder};
        for (const std::size_t size : sizes) {
            if (made.count(size)) continue;
            const std::string csv = file("stream-" + std::to_string(size) + ".csv");
            os::writeText(csv, paddedDeclarations(remark[size]));
            command.push_back(csv);
        }
        ASSERT_EQ(os::spawnProcess(command).exitStatus, 0);
        for (const std::size_t size : sizes) {
            if (made.count(size)) continue;
            const std::string path = file("stream-" + std::to_string(size) + ".xls");
            const std::size_t got = xlstest::workbookStreamOf(bytesOf(path)).size();
            if (got == size)
                made[size] = path;
            else
                remark[size] = remark[size] + size - got;
        }
    }
    ASSERT_EQ(made.size(), sizes.size()) << "a size LibreOffice's workbooks never came to";
    for (const auto& [size, path] : made) {
        SCOPED_TRACE(std::to_string(size) + "-byte workbook stream");
        try {
            const XlsWorkbook book = XlsWorkbook::open(path);
            const std::vector<xlstest::ReadSheet> xlrd = xlstest::readWithXlrd(path, folder);
            ASSERT_EQ(xlrd.size(), 1u) << xlrd.front().name;
            ASSERT_EQ(book.rowCount(0), 5);
            xlstest::Rows rows;
            for (int r = 1; r <= book.rowCount(0); ++r) {
                rows.emplace_back();
                for (int c = 1; c <= book.colCount(0); ++c)
                    rows.back().push_back(book.cell(0, r, c).toString());
            }
            EXPECT_EQ(rows, xlrd.front().rows);
            EXPECT_EQ(book.cell(0, 5, 3).toString(), std::string(remark[size], 'x'));
        } catch (const vb::VbError& e) {
            ADD_FAILURE() << e.description();
        }
    }
}

// The bytes this process, and the children it has waited for, have read.
std::uint64_t bytesReadSoFar() {
    std::istringstream io(os::readAllText("/proc/self/io"));
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// Two gigabytes, sparse (no disk used), that would otherwise be read whole
// into memory first, refused with none of it read past its first bytes: a
// file of another kind named .xls by those bytes; a file that begins as a
// workbook (the container's first bytes and then zeros, or a LibreOffice
// workbook padded with zeros) by its size, larger than any declaration
// workbook, which the message names. Padded to just within that size, the
// workbook reads whole, its padding never read.
TEST_F(XlsReaderTest, ALargeFileIsRefusedByItsFirstBytesOrItsSizeUnread) {
    const std::string notes = file("declarations.xls"), zeros = file("zeros.xls"),
                      padded = file("padded.xls");
    os::writeText(notes, "Emp Code,Interest on NSC VIII / Declared\r\nE0001,1500\r\n");
    os::writeText(zeros, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    os::copyFile(testdata("libreoffice-filled-cell.xls"), padded);
    const std::string atMost = ", larger than a declaration workbook can be (64 MB at most)";
    const std::uintmax_t twoGigabytes = std::uintmax_t{2} << 30;
    const struct {
        std::string path;
        std::uintmax_t size;
        std::string reason;
    } cases[] = {
        {notes, twoGigabytes, "it is not an Excel 97-2003 workbook (.xls)"},
        {zeros, twoGigabytes, "it is 2 GB" + atMost},
        {padded, twoGigabytes, "it is 2 GB" + atMost},
        // Just over the limit, the size does not read as the limit itself.
        {padded, kMaxWorkbookBytes + 1, "it is 64 MB and 1 byte" + atMost},
        {padded, kMaxWorkbookBytes + 40000, "it is 64 MB and 40000 bytes" + atMost},
        {padded, kMaxWorkbookBytes + 60000, "it is 64.1 MB" + atMost},
    };
    for (const auto& [path, size, reason] : cases) {
        SCOPED_TRACE(reason);
        std::filesystem::resize_file(path, size);
        const std::uint64_t before = bytesReadSoFar();
        try {
            XlsWorkbook::open(path);
            ADD_FAILURE() << "read as a workbook";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), kXlsUnreadable);
            EXPECT_EQ(e.description(),
                      "The file " + path + " cannot be read as an Excel workbook: " + reason);
        }
        EXPECT_LT(bytesReadSoFar() - before, std::uint64_t{1} << 20) << "the file was read";
    }
    std::filesystem::resize_file(padded, kMaxWorkbookBytes);
    const std::uint64_t before = bytesReadSoFar();
    EXPECT_EQ(everyCell(XlsWorkbook::open(padded)), kLibreOfficeSheets[1].cells);
    EXPECT_LT(bytesReadSoFar() - before, std::uint64_t{1} << 20) << "the padding was read";
}

// The window that waits for the workbook lets its events through while the
// reading process works (it paints what it says meanwhile and stays live):
// a read that goes on only once the waiting side has run a few times ends.
TEST_F(XlsReaderTest, TheWaitingSideRunsWhileTheWorkbookIsRead) {
    const std::string path = write(declarationSheet(3), "waited.xls");
    const HeldReader held(folder);
    XlsWorkbook::setStandInReader(held.program);
    int turns = 0;
    try {
        const XlsWorkbook book = XlsWorkbook::open(path, std::chrono::seconds(60), [&] {
            if (++turns == 3) held.release();
        });
        EXPECT_EQ(book.rowCount(0), 4);
    } catch (const vb::VbError& e) {
        ADD_FAILURE() << e.description();
    }
    XlsWorkbook::setStandInReader("");
    EXPECT_GE(turns, 3);
}

// The same damage in a workbook LibreOffice wrote, which keeps a row's
// neighbouring numbers in one record: the record of E0201's two amounts six
// bytes short is refused.
TEST_F(XlsReaderTest, ALibreOfficeWorkbookWithACellRecordCutShortIsRefused) {
    if (!xlstest::haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    std::string csv =
        "Emp Code,Life Insurance Premium / Declared,Interest on NSC VIII / "
        "Declared,Interest on NSC VIII / Remarks\n";
    for (int r = 1; r <= 400; ++r) {
        char line[80];
        std::snprintf(line, sizeof line, "E%04d,%d,%d,remark %d\n", r, 1000 + r,
                      r == 201 ? 40000 : 500 + r, r);
        csv += line;
    }
    os::writeText(file("employees.csv"), csv);
    auto r = os::spawnProcess({"soffice", "-env:UserInstallation=file://" + file("lo-profile"),
                               "--headless", "--convert-to", "xls", "--outdir", folder,
                               file("employees.csv")});
    ASSERT_EQ(r.exitStatus, 0);
    const std::string sound = bytesOf(file("employees.xls"));
    EXPECT_EQ(XlsWorkbook::open(file("employees.xls")).cell(0, 202, 3).toDouble(), 40000);
    std::vector<std::uint8_t> stream = xlstest::workbookStreamOf(sound);
    std::size_t mulrk = 0;
    for (const xlstest::RecordAt& rec : xlstest::recordsOf(stream))
        if (rec.type == biff::kMulRk && xlstest::le16At(stream, rec.at + 4) == 201) mulrk = rec.at;
    ASSERT_GT(mulrk, 0u) << "LibreOffice keeps E0201's two amounts in one record";
    xlstest::cutRecordLength(stream, mulrk, 6);
    // The stream stays where it was in the file: only the two bytes of the
    // length change.
    const std::size_t streamAt =
        sound.find(std::string(reinterpret_cast<const char*>(stream.data()), 64));
    ASSERT_NE(streamAt, std::string::npos);
    std::string damaged = sound;
    damaged[streamAt + mulrk + 2] = static_cast<char>(stream[mulrk + 2]);
    damaged[streamAt + mulrk + 3] = static_cast<char>(stream[mulrk + 3]);
    const std::string path = file("damaged.xls");
    os::writeText(path, damaged);
    try {
        const XlsWorkbook book = XlsWorkbook::open(path);
        ADD_FAILURE() << "read as " << book.rowCount(0) << " rows, E0201's second amount "
                      << book.cell(0, 202, 3).toString();
    } catch (const vb::VbError& e) {
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("length disagrees with its contents"), std::string::npos)
            << e.description();
    }
}

TEST_F(XlsReaderTest, AReadThatDoesNotEndIsStoppedAndTheFileNamed) {
    const std::string path = write(declarationSheet(3), "loops.xls");
    // A reading process that never ends, as the library would on a file
    // that makes it loop.
    XlsWorkbook::setStandInReader(xlstest::hungReader(folder, file("reader.pid")));
    try {
        XlsWorkbook::open(path, std::chrono::milliseconds(200));
        ADD_FAILURE() << "read";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), kXlsUnreadable);
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("did not end"), std::string::npos) << e.description();
    }
    XlsWorkbook::setStandInReader("");
    // The process is gone: none of this one's children is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(XlsWorkbook::open(path).rowCount(0), 4);
}

// The waiting window's Cancel (what its waiting side throws) ends a reader
// that is still reading at once, however long its time limit: the process
// is gone when open() hands the Cancel on, and nothing of it comes later.
TEST_F(XlsReaderTest, ACancelWhileTheReaderReadsEndsItAtOnce) {
    const std::string path = write(declarationSheet(3), "slow.xls");
    const std::string pidFile = file("reader.pid");
    XlsWorkbook::setStandInReader(xlstest::hungReader(folder, pidFile));
    struct Cancelled {};
    pid_t reader = 0;
    try {
        XlsWorkbook::open(path, std::chrono::hours(1), [&] {
            reader = xlstest::hungReaderId(pidFile);
            if (reader > 0) throw Cancelled{};
        });
        ADD_FAILURE() << "read";
    } catch (const Cancelled&) {
    }
    XlsWorkbook::setStandInReader("");
    ASSERT_GT(reader, 0);
    EXPECT_EQ(::kill(reader, 0), -1) << "the reader still runs";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

// A reader that dies, answers nothing, answers what is not a reading, says
// it read the workbook but hands nothing or a cut reading, is of another
// version, or cannot be started is named as the reader's failure: the
// message names the reader program and never calls the workbook damaged.
TEST_F(XlsReaderTest, AReadersOwnFailureIsNamedAsTheReaders) {
    const std::string path = write(declarationSheet(3), "sound.xls");
    const std::string ours = std::string("kestrum-xls-read 2 ") + TDS_VERSION;
    struct Case {
        const char* name;
        std::string script;
        const char* said;
    };
    const Case cases[] = {
        {"dies", "kill -SEGV $$", "ended by signal 11"},
        {"silent", "exit 0", "answered nothing"},
        {"garbage", "echo 'Segmentation fault'", "answered what is not a reading of a workbook"},
        {"ok-with-nothing", "printf '" + ours + "\\n'",
         "said it read the workbook but answered "
         "nothing of it"},
        {"cut-short", "printf '" + ours + "\\n\\001\\000'", "cut short or garbled"},
        {"failing", "printf '" + ours + "\\nout of luck'; exit 3",
         "failed while reading it: out of luck"},
        {"older", "printf 'kestrum-xls-read 2 0.9.0\\n'",
         "is that of kestrum 0.9.0 (answer form 2), not of this kestrum"},
        {"other-form", "printf 'kestrum-xls-read 1 " + std::string(TDS_VERSION) + "\\n'",
         "(answer form 1), not of this kestrum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reader = standIn(c.name, c.script);
        XlsWorkbook::setStandInReader(reader);
        try {
            XlsWorkbook::open(path, std::chrono::seconds(60));
            ADD_FAILURE() << "read";
        } catch (const vb::VbError& e) {
            EXPECT_NE(e.description().find("the workbook reader program " + reader + " "),
                      std::string::npos)
                << e.description();
            EXPECT_NE(e.description().find(c.said), std::string::npos) << e.description();
            EXPECT_EQ(e.description().find("damaged"), std::string::npos) << e.description();
        }
    }
    // A reader that is there but may not be run.
    const std::string locked = standIn("locked", "exit 0");
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    XlsWorkbook::setStandInReader(locked);
    try {
        XlsWorkbook::open(path);
        ADD_FAILURE() << "read";
    } catch (const vb::VbError& e) {
        EXPECT_NE(e.description().find(locked + " could not be started: Permission denied"),
                  std::string::npos)
            << e.description();
    }
    XlsWorkbook::setStandInReader("");
}

// The reader gets nothing of its caller's but the workbook's path and its
// pipe: a descriptor the caller holds open, close-on-exec or not, is closed
// in it; its input is empty.
TEST_F(XlsReaderTest, TheReaderHoldsNoneOfTheCallersDescriptors) {
    const std::string path = write(declarationSheet(3), "sound.xls");
    const int held = ::open(file("sound.xls").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    const int inherited = ::fcntl(held, F_DUPFD, 77);  // not close-on-exec
    ASSERT_GE(inherited, 77);
    // This program stands in for the reader and lists what it holds.
    const std::string listing = file("listing");
    ::setenv("TDS_XLS_LIST_DESCRIPTORS", listing.c_str(), 1);
    XlsWorkbook::setStandInReader(readingModule());
    EXPECT_THROW(XlsWorkbook::open(path), vb::VbError);
    XlsWorkbook::setStandInReader("");
    ::unsetenv("TDS_XLS_LIST_DESCRIPTORS");
    ::close(inherited);
    ::close(held);
    // Its input (empty), its output (the pipe) and the errors' descriptor.
    EXPECT_EQ(os::readAllText(listing), "0 /dev/null\n1 pipe\n2\n");
}

// Run as the reader's stand-in by the case above: lists the descriptors it
// holds, and ends before any case runs.
[[maybe_unused]] const bool listingDescriptors = [] {
    const char* listing = std::getenv("TDS_XLS_LIST_DESCRIPTORS");
    if (!listing || !*listing) return false;
    std::string text;
    DIR* folder = ::opendir("/proc/self/fd");
    std::vector<int> held;
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr)
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(folder))
            held.push_back(std::atoi(entry->d_name));
    if (folder) ::closedir(folder);
    std::sort(held.begin(), held.end());
    for (int fd : held) {
        text += std::to_string(fd);
        char target[256] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0) {
            const std::string to = target;
            if (fd == 0) text += " " + to;
            if (fd == 1) text += to.starts_with("pipe:") ? " pipe" : " " + to;
        }
        text += "\n";
    }
    os::writeText(listing, text);
    std::_Exit(0);
}();

// The reader program is looked for only where the package puts it: the
// libexec/kestrum of the installation whose lib or bin folder holds the
// reading code, reached by the install folders' relation (so a moved
// installation finds its own), and the build tree's own for code in the
// build tree. Never a folder above: a library copied elsewhere finds none.
TEST_F(XlsReaderTest, TheReaderProgramIsLookedForOnlyWhereThePackagePutsIt) {
    namespace fs = std::filesystem;
    const InstallFolders installed = installFolders();
    const std::string reader = "/opt/moved/kestrum/" + installed.libexec + "/kestrum-xls-read";
    // This program lies in platform/xls of its build tree.
    const fs::path tree = fs::path(readingModule()).parent_path().parent_path().parent_path();
    const std::string built = (tree / installed.libexec / "kestrum-xls-read").string();
    struct Case {
        std::string module;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {readingModule(), {built}},
        {"/opt/moved/kestrum/" + installed.lib + "/libkestrum.so.1.0.0", {reader}},
        {"/opt/moved/kestrum/" + installed.lib + "/libkestrum-desktop.so.1", {reader}},
        {"/opt/moved/kestrum/" + installed.bin + "/tds", {reader}},
        // Copied beside a payroll program, or into a folder of its own.
        {"/opt/payroll/libkestrum.so.1", {}},
        {"/tmp/libkestrum.so.1", {}},
        {"/" + installed.lib + "/libkestrum.so.1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(readerProgramPlaces(c.module), c.places);
    }
    EXPECT_EQ(findReaderProgram(readingModule()).path, built);
    const ReaderProgram none = findReaderProgram("/opt/payroll/libkestrum.so.1");
    EXPECT_EQ(none.path, "");
    EXPECT_NE(none.lookedFor.find("/opt/payroll/libkestrum.so.1"), std::string::npos)
        << none.lookedFor;
}

// Run as a copy of itself inside an installation the test below makes: the
// copy reads the workbook named, says what came of it and ends, before any
// case runs.
[[maybe_unused]] const bool readingAsInstalled = [] {
    const char* path = std::getenv("TDS_XLS_READ_AS_INSTALLED");
    if (!path || !*path) return false;
    try {
        const XlsWorkbook book = XlsWorkbook::open(path);
        std::printf("read %d rows\n", book.rowCount(0));
    } catch (const vb::VbError& e) {
        std::printf("%s\n", e.description().c_str());
    }
    std::fflush(stdout);
    std::_Exit(0);
}();

// This program copied into the bin folder of an installation made by hand
// reads a workbook with the installation's reader program, also once the
// installation is moved. With that reader removed, readers planted in the
// folders above never run (the one two folders above bin, the one beside
// the program); the refusal names the installation's place. A reader there
// that may not be run is named so, not as missing.
TEST_F(XlsReaderTest, AnInstalledProgramRunsOnlyItsInstallationsReader) {
    namespace fs = std::filesystem;
    const InstallFolders installed = installFolders();
    const std::string workbook = write(declarationSheet(3), "sound.xls");
    const fs::path top = fs::path(folder) / "outer";
    const fs::path prefix = top / "kestrum";
    fs::create_directories(prefix / installed.bin);
    fs::create_directories(prefix / installed.libexec);
    const fs::path program = prefix / installed.bin / "reads-workbooks";
    fs::copy_file(readingModule(), program);
    fs::copy_file(findReaderProgram(readingModule()).path,
                  prefix / installed.libexec / "kestrum-xls-read");
    auto readThrough = [&](const fs::path& copy) {
        ::setenv("TDS_XLS_READ_AS_INSTALLED", workbook.c_str(), 1);
        const std::optional<std::string> said = os::programOutput({copy.string()});
        ::unsetenv("TDS_XLS_READ_AS_INSTALLED");
        return said.value_or("(did not run)");
    };
    EXPECT_EQ(readThrough(program), "read 4 rows\n");
    const fs::path moved = top / "moved";
    fs::rename(prefix, moved);
    EXPECT_EQ(readThrough(moved / installed.bin / "reads-workbooks"), "read 4 rows\n");
    fs::rename(moved, prefix);

    const fs::path place = prefix / installed.libexec / "kestrum-xls-read";
    fs::remove(place);
    const std::string ran = file("planted-ran");
    for (const fs::path& above : {top, prefix / installed.bin}) {
        const fs::path planted = above / installed.libexec / "kestrum-xls-read";
        fs::create_directories(planted.parent_path());
        os::writeText(planted.string(), "#!/bin/sh\necho \"$0\" >> '" + ran + "'\n");
        fs::permissions(planted, fs::perms::owner_all);
    }
    EXPECT_EQ(readThrough(program),
              "The file " + workbook +
                  " cannot be read: the workbook reader program kestrum-xls-read is not "
                  "installed: there is no " +
                  place.string() + "\n");
    EXPECT_FALSE(fs::exists(ran)) << os::readAllText(ran);

    os::writeText(place.string(), "#!/bin/sh\n");
    fs::permissions(place, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readThrough(program),
              "The file " + workbook + " cannot be read: the workbook reader program " +
                  place.string() + " is installed but cannot be run: Permission denied\n");
    EXPECT_FALSE(fs::exists(ran));
}

}  // namespace
}  // namespace tds::xls
