#pragma once
// One sheet of a grid workbook: its cells (values and formats), its size,
// headers, widths, hidden and frozen rows and columns, and spans. Row 0 holds
// the column headers and column 0 the row headers; data cells are rows
// 1..maxRows and columns 1..maxCols. Reads outside the sheet give an empty cell
// with the column's format; writes outside it are ignored. No events here: the
// grid control (spread.h) decides which operation raises which.
//
// Column headers may take several rows (colHeaderRows): header row 0 is row 0
// of the sheet, the rows below it hold texts of their own, and header cells
// may be joined across columns (a caption over three columns) by header spans,
// whose row counts header rows from 0.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/grid/cell_format.h"
#include "platform/vb/variant.h"

namespace tds::grid {

// The height of a row the program gave none, in twips (17 pixels at 96 dots
// an inch): the rows of every grid of the windows are this tall.
inline constexpr double kStandardRowHeight = 255;

// A cell's value as a sheet keeps it, in 16 bytes: a number, a date, a
// Boolean or a text of up to eight bytes in place, a longer text or an object
// on the heap. A return workbook holds a hundred thousand rows of up to
// ninety columns, so the size of a cell is the size of the workbook.
class StoredValue {
  public:
    StoredValue() = default;
    explicit StoredValue(const vb::Variant& v);
    StoredValue(const StoredValue& other) { copyFrom(other); }
    StoredValue(StoredValue&& other) noexcept;
    StoredValue& operator=(const StoredValue& other);
    StoredValue& operator=(StoredValue&& other) noexcept;
    ~StoredValue() { release(); }

    vb::Variant toVariant() const;
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    // Anything but Empty, Null and the empty text.
    bool holdsData() const;

  private:
    enum class Kind : std::uint8_t {
        Empty,
        Null,
        Boolean,
        Integer,
        Long,
        Double,
        Currency,
        Date,
        ShortText,
        String,
        Object
    };
    static constexpr std::size_t kShortText = 8;
    void copyFrom(const StoredValue& other);
    void release();
    union {
        std::int64_t whole_ = 0;  // Currency (scaled), Integer, Long, Boolean
        double real_;             // Double, Date
        std::string* text_;
        std::shared_ptr<vb::Object>* object_;
        char short_[kShortText];
    };
    Kind kind_ = Kind::Empty;
    std::uint8_t length_ = 0;  // ShortText
};

struct Cell {
    StoredValue value;
    std::uint32_t format = 0;  // the sheet's number of the cell's own format; 0: the column's
    int comboIndex = -1;       // a drop-down list's chosen entry (entries may repeat a text)
    bool isDefault() const { return value.isEmpty() && format == 0 && comboIndex < 0; }
};

class Spread;

class Sheet {
  public:
    Sheet(std::string name, int maxRows = 0, int maxCols = 0);

    const std::string& name() const { return name_; }
    void name(std::string v) { name_ = std::move(v); }
    bool visible() const { return visible_; }
    void visible(bool v) { visible_ = v; }
    bool protect() const { return protect_; }
    void protect(bool v) { protect_ = v; }

    int maxRows() const { return maxRows_; }
    // Growing adds empty rows; shrinking drops the rows beyond.
    void maxRows(int n);
    int maxCols() const { return maxCols_; }
    void maxCols(int n);

    bool inside(int col, int row) const {
        return col >= 0 && row >= 0 && col <= maxCols_ && row <= maxRows_;
    }
    vb::Variant value(int col, int row) const;
    // Writing a value forgets the chosen entry of a drop-down list.
    void value(int col, int row, vb::Variant v);
    int comboIndex(int col, int row) const;
    void comboIndex(int col, int row, int index);
    const CellFormat& format(int col, int row) const;
    // Changes the format of every cell of the block (-1: every row/column, which
    // also changes the column's format for rows added later).
    void editFormat(const Block& block, const std::function<void(CellFormat&)>& edit);
    const CellFormat& columnFormat(int col) const;

    // The header texts: row 0 and column 0 values, or the letters and numbers
    // shown when none is set.
    std::string columnHeader(int col) const;
    std::string rowHeader(int row) const;

    // Column header rows (1 to kMaxHeaderRows), their texts as set ("" when
    // none: no letters) and their heights (row 0's is the sheet's row 0).
    static constexpr int kMaxHeaderRows = 8;
    int colHeaderRows() const { return colHeaderRows_; }
    void colHeaderRows(int n);
    std::string headerText(int col, int headerRow) const;
    void headerText(int col, int headerRow, std::string text);
    double headerRowHeight(int headerRow) const;
    void headerRowHeight(int headerRow, double twips);
    // Joined header cells; a span's row is its header row.
    void addHeaderSpan(const Span& span);
    const Span* headerSpanAt(int col, int headerRow) const;
    const std::vector<Span>& headerSpans() const { return headerSpans_; }
    // Forgets the texts of the header rows below row 0 and every header span.
    void clearHeaderRows();

    double colWidth(int col) const;
    void colWidth(int col, double v) { colWidths_[col] = v; }
    // Whether the program gave the column a width (else it has the standard one).
    bool colWidthSet(int col) const { return colWidths_.count(col) > 0; }
    double rowHeight(int row) const;
    void rowHeight(int row, double v) { rowHeights_[row] = v; }
    // Whether the program gave the row a height (else it has the standard one).
    bool rowHeightSet(int row) const { return rowHeights_.count(row) > 0; }
    bool colHidden(int col) const;
    void colHidden(int col, bool v) { colHidden_[col] = v; }
    bool rowHidden(int row) const;
    void rowHidden(int row, bool v) { rowHidden_[row] = v; }
    int colsFrozen() const { return colsFrozen_; }
    void colsFrozen(int n) { colsFrozen_ = n; }
    int rowsFrozen() const { return rowsFrozen_; }
    void rowsFrozen(int n) { rowsFrozen_ = n; }

    // The last data row holding a value other than Empty or "" (0 for none).
    int lastDataRow() const;
    // The last data column holding a value (0 for none).
    int lastDataCol() const;

    // Copies rows row1..row2 (values and formats) onto destRow onward; rows
    // that would fall beyond the sheet are not copied.
    void copyRows(int row1, int row2, int destRow);
    // Empties the values of the block; formats stay unless dataOnly is false,
    // then the cells take their column's format again.
    void clear(const Block& block, bool dataOnly);
    // Inserts n empty rows before `row`; the last n rows fall off. Deleting
    // shifts the rows below up and leaves empty rows at the end.
    void insertRows(int row, int n);
    void deleteRows(int row, int n);
    void insertCols(int col, int n);
    void deleteCols(int col, int n);

    void addSpan(const Span& span);
    void removeSpan(int col, int row);
    // The span covering the cell, if any.
    const Span* spanAt(int col, int row) const;
    const std::vector<Span>& spans() const { return spans_; }

    // A block with -1 corners resolved to the sheet's data area and clamped to it.
    Block resolve(const Block& block) const;

    // Changes with every write of a value, a format or the sheet's size: a
    // frontend measures the cells again only when it changed.
    std::uint64_t revision() const { return revision_; }

  private:
    friend class Spread;              // the grid file writes and reads the storage as it is
    Cell* cellFor(int col, int row);  // creates the row's storage
    const Cell* findCell(int col, int row) const;
    // The cells' own formats, numbered from 1 (0 stands for the column's);
    // equal formats share one number, so a sheet holds each look once.
    const FormatPtr& cellFormat(const Cell& cell) const { return cellFormats_[cell.format]; }
    std::uint32_t formatNumber(const FormatPtr& format);

    std::string name_;
    bool visible_ = true;
    bool protect_ = false;
    int maxRows_ = 0;
    int maxCols_ = 0;
    std::vector<std::vector<Cell>> rows_;  // rows_[row][col]; short rows are empty past their end
    std::vector<FormatPtr> colFormats_;    // by column; null: the default format
    std::vector<FormatPtr> cellFormats_{nullptr};
    std::unordered_multimap<std::size_t, std::uint32_t> formatsByHash_;
    std::map<int, double> colWidths_, rowHeights_;
    std::map<int, bool> colHidden_, rowHidden_;
    int colsFrozen_ = 0, rowsFrozen_ = 0;
    std::vector<Span> spans_;
    int colHeaderRows_ = 1;
    std::map<std::pair<int, int>, std::string> headerTexts_;  // (header row >= 1, col)
    std::map<int, double> headerHeights_;                     // header row >= 1
    std::vector<Span> headerSpans_;
    std::uint64_t revision_ = 0;
    void touch();
};

}  // namespace tds::grid
