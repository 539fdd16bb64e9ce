#pragma once
// Reading an Excel 97-2003 workbook (.xls) as data: sheet names and cell
// values, through libfreexl. No formula is evaluated and no macro runs; a
// formula cell reads as the value Excel stored with it.
//
// The whole workbook is read when it is opened, in a child process of its
// own (the library trusts the lengths and offsets inside the file), so a
// file that is not a workbook, is protected by a password or is damaged
// anywhere fails at once with VbError 32001 and a message that says so,
// before any caller has acted on a part of it, and nothing a damaged file
// makes the library do reaches the component's own process. The library
// reads past much damage without a word, so the file's structure is checked
// end to end first (xls_structure.h). A file that keeps the reading process
// busy past a time limit (a loop in the library) is refused the same way:
// the process is killed, and the window that waits for it goes on.
#include <chrono>
#include <cstdint>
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

class XlsWorkbook {
  public:
    static XlsWorkbook open(const std::string& path,
                            std::chrono::milliseconds timeLimit = kXlsReadTimeLimit);

    // Tests only: a routine the reading process runs before it reads (one
    // that never returns stands for a file the library loops on); none by
    // default.
    using ReadingHook = void (*)(const std::string& path);
    static void setReadingHook(ReadingHook hook);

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
    std::vector<std::string> names_;
    std::vector<Sheet> sheets_;
};

}  // namespace tds::xls
