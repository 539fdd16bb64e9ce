#pragma once
// Reading an Excel 97-2003 workbook (.xls) as data: sheet names and cell
// values, through libfreexl. No formula is evaluated and no macro runs; a
// formula cell reads as the value Excel stored with it.
//
// The whole workbook is read when it is opened, in a process of its own, the
// reader program kestrum-xls-read (the library trusts the lengths and offsets
// inside the file), so a file that is not a workbook, is protected by a
// password or is damaged anywhere fails at once with VbError 32001 and a
// message that says so, before any caller has acted on a part of it, and
// nothing a damaged file makes the library do reaches the component's own
// process. The library reads past much damage without a word, so the file's
// structure is checked end to end first (xls_structure.h). The size a sheet
// declares is advisory, as in every spreadsheet program: a cell beyond it is
// read where it stands, and the sheet's rows and columns reach to it. A file
// that keeps the reading process busy past a time limit (a loop in the
// library) is refused the same way: the process is killed, and the window
// that waits for it goes on.
//
// The reader program is the one this package installed beside the code
// that reads (reader_place.h), and is handed nothing but the workbook's path
// and the pipe it answers on, within bounds of memory and time
// (reader_process.h). What it answers begins with its version
// (reader_wire.h): a reader of another version, one that cannot be run, one
// that dies or answers what is not a reading is named as the reader's
// failure, never as a damaged workbook.
//
// Only what the sheets need is read: a file of another kind is refused by
// its first bytes, a file larger than any declaration workbook by its size
// (named in the message), and of the rest only the parts the container's
// chains lead to are read, so a workbook padded with gigabytes of zeros
// costs neither time nor memory.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::xls {

inline constexpr int kXlsUnreadable = 32001;

// How long the reading process may take: far more than any real workbook
// needs (65,536 rows of 40 numbers read in seconds), so only a file the
// library loops on meets it.
inline constexpr std::chrono::milliseconds kXlsReadTimeLimit = std::chrono::minutes(5);

// The largest file taken for a workbook. A declaration workbook holds a row
// per employee (65,536 at most, the format's limit) with a few dozen
// amounts: 65,536 rows of 40 amounts and a remark come to about 50 MB.
// A larger file is refused by its size before any of it is read.
inline constexpr std::uint64_t kMaxWorkbookBytes = std::uint64_t{64} << 20;

class XlsWorkbook {
  public:
    // `whileWaiting`, when given, runs at once and then every few hundredths
    // of a second while the reading process works: the window that waits
    // lets its events through, so it paints what it says meanwhile and stays
    // live. What it throws (the window's Cancel) ends the reading process at
    // once and goes on to the caller.
    static XlsWorkbook open(const std::string& path,
                            std::chrono::milliseconds timeLimit = kXlsReadTimeLimit,
                            const std::function<void()>& whileWaiting = {});

    // Tests only: the program started in place of the package's reader (a
    // stand-in that holds the reading, never ends, or answers as a broken
    // reader would); empty for the package's own.
    static void setStandInReader(std::string program);

    // The reader program's work: reads the file in this process and writes
    // what open() hears to `fd`; returns the program's exit status.
    static int readForCaller(const std::string& path, int fd);

    const std::vector<std::string>& sheetNames() const { return names_; }
    // The sheet's index (from 0) by name, letter case ignored; -1 when none.
    int sheetIndex(const std::string& name) const;
    // The value of a cell (row and column from 1): Empty, Double or String
    // (dates as "dd/MM/yyyy" texts). Outside the sheet: Empty.
    vb::Variant cell(int sheet, int row, int col) const;
    // The used rows and columns of a sheet.
    int rowCount(int sheet) const;
    int colCount(int sheet) const;

  private:
    // Reads the file in this process.
    static XlsWorkbook readHere(const std::string& path);
    std::string serialize() const;
    static XlsWorkbook deserialize(const std::string& data);

    struct Sheet {
        std::uint32_t rows = 0;
        std::uint16_t cols = 0;
        std::unordered_map<std::uint64_t, vb::Variant> cells;
    };
    static std::uint64_t cellKey(std::uint32_t row, std::uint32_t col) {
        return (static_cast<std::uint64_t>(row) << 16) | col;
    }
    std::vector<std::string> names_;
    std::vector<Sheet> sheets_;
};

}  // namespace tds::xls
