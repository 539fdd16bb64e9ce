#pragma once
// Writes an Excel 97-2003 workbook: BIFF8 records in the "Workbook" stream of a
// compound file. Values only, no formulas:
// - texts go to the shared string table once each, in UTF-16 (one byte per
//   character when every character is below U+0100), split over CONTINUE
//   records as the format requires; an empty text is an empty cell;
// - numbers (Integer, Long, Double, Currency) are NUMBER records;
// - dates are numbers in Excel's 1900 date system with the date format
//   "dd/mm/yyyy" (or "dd/mm/yyyy hh:mm:ss" when they carry a time); a date
//   before 1 January 1900, which that system cannot hold, is written as its text;
// - Booleans are Boolean cells; Empty and Null write nothing, unless the cell
//   has a look of its own (then it is an empty formatted cell).
// A cell may have a look of its own: its text's alignment, wrapped at the
// column's width, a solid fill. A column may have a width of its own (in
// twips, as wide as the grid showed it) or be hidden; a row a height.
// A sheet holds at most 65536 rows and 256 columns; a cell beyond them, or a
// text longer than 32767 UTF-16 units, raises XlsLimitError and nothing is
// written. Sheet names are made valid (at most 31 UTF-16 units, a character never
// cut in two, none of : \ / ? * [ ], not empty, not used twice); `names` of the
// result says what each became.
// The workbook opens on its first visible sheet; when every sheet is hidden the
// first is shown, as a workbook must show one.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::xls {

enum class XlsHAlign : unsigned { General = 0, Left = 1, Centre = 2, Right = 3 };
enum class XlsVAlign : unsigned { Top = 0, Centre = 1, Bottom = 2 };

// How a cell looks beyond its value; the default is Excel's plain cell.
struct XlsStyle {
    XlsHAlign hAlign = XlsHAlign::General;
    XlsVAlign vAlign = XlsVAlign::Bottom;
    bool wrap = false;                  // the text wraps at the column's width
    std::optional<std::uint32_t> fill;  // a solid fill, 0xRRGGBB
    bool operator==(const XlsStyle&) const = default;
};

struct XlsCell {
    std::uint32_t row = 0;  // from 0
    std::uint32_t col = 0;  // from 0
    vb::Variant value;
    XlsStyle style;
};

// A column of another width than the sheet's standard one, or hidden.
struct XlsColumn {
    std::uint32_t col = 0;  // from 0
    double width = 0;       // twips
    bool hidden = false;    // a column of width 0 is hidden too
};

// A row of another height than the sheet's standard one, or hidden.
struct XlsRow {
    std::uint32_t row = 0;  // from 0
    double height = 255;    // twips
    bool hidden = false;    // a row of height 0 is hidden too
};

struct XlsSheet {
    std::string name;
    bool hidden = false;
    std::vector<XlsCell> cells;      // any order, each place once
    std::vector<XlsRow> rows;        // any order, each row once
    std::vector<XlsColumn> columns;  // any order, each column once
};

class XlsLimitError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint32_t kXlsMaxRows = 65536;
inline constexpr std::uint32_t kXlsMaxCols = 256;

struct XlsWorkbookBytes {
    std::vector<std::uint8_t> file;  // the compound file
    std::vector<std::string> names;  // the sheet names as written
};

XlsWorkbookBytes buildXlsWorkbook(std::vector<XlsSheet> sheets);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
// UTF-16 to UTF-8; half of a surrogate pair alone becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string& text);

}  // namespace tds::xls
