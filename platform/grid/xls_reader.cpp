/*
 * Loads an .xls workbook into memory through FreeXL, then answers lookups without going back to
 * the file. open() walks sheet by sheet and cell by cell, turns each value into a Variant and
 * stores it in a per-sheet map under a key packed from row and column. A problem on the way throws
 * through refuse(), so a caller gets a complete book or an exception, not a partial one. The
 * lookups take a zero-based sheet index, as sheetIndex() returns it, and one-based rows and
 * columns.
 */
#include "platform/grid/xls_reader.h"

#include <freexl.h>

#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::grid {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw vb::VbError(kXlsUnreadable,
                      "The file " + path + " cannot be read as an Excel workbook: " + why);
}

// Owns the FreeXL handle for the length of open(), so that the exceptions thrown by refuse() still
// close it. Copying is disabled because two owners would close the same handle twice.
class Handle {
  public:
    explicit Handle(const void* h) : h_(h) {}
    ~Handle() {
        if (h_) freexl_close(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return h_; }

  private:
    const void* h_;
};

// Row and column share one map key: the row sits above the low 16 bits, the column within them.
// Row 3, column 2 gives 3 * 65536 + 2 = 196610.
std::uint64_t cellKey(std::uint32_t row, std::uint32_t col) {
    return (static_cast<std::uint64_t>(row) << 16) | col;
}

// A date as Excel keeps it ("yyyy-mm-dd", with a time after a blank) in the
// day-first text form the windows read.
vb::Variant dateValue(const char* text) {
    // Missing text gives an empty Variant, which open() then leaves out of the map.
    if (!text) return {};
    if (auto d = vb::parseDate(text)) return vb::Variant(vb::dateText(*d));
    // Text that parseDate does not accept is kept as it stands, so the cell's content is not lost.
    return vb::Variant(std::string(text));
}

}  // namespace

XlsWorkbook XlsWorkbook::open(const std::string& path) {
    const void* raw = nullptr;
    const int opened = freexl_open(path.c_str(), &raw);
    // Takes ownership before the result is checked, so a handle left by a failed open is closed as
    // well.
    Handle handle(raw);
    if (opened != FREEXL_OK || !raw) refuse(path, "it is not a workbook, or it is damaged");
    unsigned int info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK)
        refuse(path, "it is damaged");
    if (info == FREEXL_BIFF_OBFUSCATED) refuse(path, "it is protected by a password");
    unsigned int count = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        refuse(path, "its sheets cannot be listed");
    XlsWorkbook book;
    for (unsigned int s = 0; s < count; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(s), &name) != FREEXL_OK)
            refuse(path, "a sheet has no readable name");
        if (freexl_select_active_worksheet(raw, static_cast<unsigned short>(s)) != FREEXL_OK)
            refuse(path, "a sheet cannot be opened");
        Sheet sheet;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(raw, &rows, &cols) != FREEXL_OK)
            refuse(path, "a sheet's size cannot be read");
        // These are the limits of the .xls format. They also keep the column, at most 256, inside
        // the 16 bits that cellKey leaves for it.
        if (rows > 65536 || cols > 256) refuse(path, "a sheet is larger than a workbook allows");
        sheet.rows = rows;
        sheet.cols = cols;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(raw, r, c, &value) != FREEXL_OK)
                    refuse(path, "a cell cannot be read");
                vb::Variant v;
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        // Integers are widened to double, so both numeric cell kinds reach callers
                        // as the same type.
                        v = vb::Variant(static_cast<double>(value.value.int_value));
                        break;
                    case FREEXL_CELL_DOUBLE:
                        v = vb::Variant(value.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        if (value.value.text_value)
                            v = vb::Variant(std::string(value.value.text_value));
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        v = dateValue(value.value.text_value);
                        break;
                    default:
                        break;
                }
                // FreeXL counts from zero and the map from one, so the top left cell is stored as
                // row 1, column 1. Empty cells take no entry; cell() returns an empty Variant for
                // them anyway.
                if (!v.isEmpty()) sheet.cells.emplace(cellKey(r + 1, c + 1u), std::move(v));
            }
        }
        // Name and sheet are appended in the same pass, so one index serves both vectors.
        book.names_.push_back(name ? name : "");
        book.sheets_.push_back(std::move(sheet));
    }
    return book;
}

// Ignores case and returns the first match, or -1, which cell(), rowCount() and colCount() accept
// as "no such sheet".
int XlsWorkbook::sheetIndex(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (vb::EqualsIgnoreCase(names_[i], name)) return static_cast<int>(i);
    return -1;
}

vb::Variant XlsWorkbook::cell(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size()) || row < 1 || col < 1) return {};
    const Sheet& s = sheets_[static_cast<std::size_t>(sheet)];
    auto it =
        s.cells.find(cellKey(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)));
    return it == s.cells.end() ? vb::Variant() : it->second;
}

int XlsWorkbook::rowCount(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) return 0;
    return static_cast<int>(sheets_[static_cast<std::size_t>(sheet)].rows);
}

int XlsWorkbook::colCount(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) return 0;
    return sheets_[static_cast<std::size_t>(sheet)].cols;
}

}  // namespace tds::grid
