// Cell storage of one sheet and the row and column operations on it.
#include "platform/grid/sheet.h"

#include <algorithm>

#include "platform/grid/column_letters.h"

namespace tds::grid {

// ---------------------------------------------------------------- stored values

StoredValue::StoredValue(const vb::Variant& v) {
    // Maps each Variant type to a kind and one payload member. An Empty value changes nothing and
    // keeps the members as they were initialised.
    switch (v.type()) {
        case vb::VarType::Empty:
            break;
        case vb::VarType::Null:
            kind_ = Kind::Null;
            break;
        case vb::VarType::Boolean:
            kind_ = Kind::Boolean;
            whole_ = v.toBool() ? 1 : 0;
            break;
        case vb::VarType::Integer:
            kind_ = Kind::Integer;
            whole_ = v.toInteger();
            break;
        case vb::VarType::Long:
            kind_ = Kind::Long;
            whole_ = v.toLong();
            break;
        case vb::VarType::Double:
            kind_ = Kind::Double;
            real_ = v.toDouble();
            break;
        case vb::VarType::Currency:
            kind_ = Kind::Currency;
            whole_ = v.toCurrency().scaled;
            break;
        case vb::VarType::Date:
            kind_ = Kind::Date;
            real_ = v.toDate().serial;
            break;
        case vb::VarType::String: {
            const std::string& text = v.stringRef();
            // Texts of up to kShortText bytes sit inside the value itself and need no allocation;
            // longer ones go to the heap and are owned by this object. The length counts bytes,
            // not characters.
            if (text.size() <= kShortText) {
                text.copy(short_, text.size());
                length_ = static_cast<std::uint8_t>(text.size());
                kind_ = Kind::ShortText;
            } else {
                text_ = new std::string(text);
                kind_ = Kind::String;
            }
            break;
        }
        case vb::VarType::Object:
            // The shared pointer is itself kept on the heap, so the cell stores a plain pointer to
            // it. The vb::Object stays alive as long as the cell holds this copy.
            object_ = new std::shared_ptr<vb::Object>(v.toObject());
            kind_ = Kind::Object;
            break;
    }
}

// Copying whole_ carries over whichever payload is in use, because the payload members share their
// storage. For long texts and objects that means the pointer changes owner without an allocation.
StoredValue::StoredValue(StoredValue&& other) noexcept
    : whole_(other.whole_), kind_(other.kind_), length_(other.length_) {
    // The source must forget its kind, otherwise both values would delete the same text or object.
    other.kind_ = Kind::Empty;
    other.whole_ = 0;
}

StoredValue& StoredValue::operator=(const StoredValue& other) {
    // Without this test, assigning a value to itself would release the text and then copy from the
    // freed memory.
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

// Frees the old payload, then takes over the other's in the same way as the move constructor,
// leaving the source Empty.
StoredValue& StoredValue::operator=(StoredValue&& other) noexcept {
    if (this != &other) {
        release();
        whole_ = other.whole_;
        kind_ = other.kind_;
        length_ = other.length_;
        other.kind_ = Kind::Empty;
        other.whole_ = 0;
    }
    return *this;
}

// Makes a separate text, or a further shared pointer to the same object. It frees nothing, so a
// value that already owns something must call release first.
void StoredValue::copyFrom(const StoredValue& other) {
    if (other.kind_ == Kind::String)
        text_ = new std::string(*other.text_);
    else if (other.kind_ == Kind::Object)
        object_ = new std::shared_ptr<vb::Object>(*other.object_);
    else
        whole_ = other.whole_;
    // The kind is set after the allocation: if new throws, the released value still says Empty and
    // does not claim a pointer it never got.
    kind_ = other.kind_;
    length_ = other.length_;
}

// Leaves the value Empty, so calling it again does nothing.
void StoredValue::release() {
    if (kind_ == Kind::String) delete text_;
    if (kind_ == Kind::Object) delete object_;
    kind_ = Kind::Empty;
    whole_ = 0;
}

// Rebuilds a Variant of the kind that was stored, so an Integer stays an Integer and a Long a Long
// although both are kept in whole_. Texts are copied out, while an object is shared with the cell.
vb::Variant StoredValue::toVariant() const {
    switch (kind_) {
        case Kind::Empty:
            return {};
        case Kind::Null:
            return vb::Variant(vb::null);
        case Kind::Boolean:
            return vb::Variant(whole_ != 0);
        case Kind::Integer:
            return vb::Variant(static_cast<std::int16_t>(whole_));
        case Kind::Long:
            return vb::Variant(static_cast<int>(whole_));
        case Kind::Double:
            return vb::Variant(real_);
        case Kind::Currency:
            return vb::Variant(vb::Currency{whole_});
        case Kind::Date:
            return vb::Variant(vb::Date{real_});
        case Kind::ShortText:
            return vb::Variant(std::string(short_, length_));
        case Kind::String:
            return vb::Variant(*text_);
        case Kind::Object:
            return vb::Variant(*object_);
    }
    return {};
}

bool StoredValue::holdsData() const {
    if (kind_ == Kind::Empty || kind_ == Kind::Null) return false;
    // An empty text is always ShortText with length 0, since the constructor uses String just for
    // texts above kShortText; the long kind needs no check.
    return !(kind_ == Kind::ShortText && length_ == 0);
}

// ---------------------------------------------------------------- the sheet

namespace {

// A hash of what tells formats apart most often; equal formats hash alike.
std::size_t hashOf(const CellFormat& f) {
    // Fields left out here, such as mask or checkText, merely put different formats in the same
    // bucket, where formatNumber compares them in full. A field may be added just if the equality
    // of CellFormat compares it too, or equal formats would stop finding each other.
    std::size_t h = std::hash<int>{}(f.type);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<long>{}(f.backColor));
    mix(std::hash<long>{}(f.foreColor));
    // Packs two flags into separate bits: locked alone gives 1, bold alone 2, both 3.
    mix(static_cast<std::size_t>(f.locked) | static_cast<std::size_t>(f.bold) << 1);
    mix(std::hash<int>{}(f.hAlign));
    mix(std::hash<std::string>{}(f.note));
    mix(f.comboItems.size());
    for (const Border& b : f.borders) mix(std::hash<long>{}(b.color * 16 + b.style));
    return h;
}

// A single object for the whole program, so that a reference to it stays valid and editFormat
// recognises unformatted columns by one address.
const FormatPtr& defaultFormat() {
    static const FormatPtr format = std::make_shared<const CellFormat>();
    return format;
}

// The counterpart of StoredValue::holdsData for a Variant: Empty, Null and an empty text count as
// nothing.
bool holdsData(const vb::Variant& v) {
    if (v.isEmpty() || v.isNull()) return false;
    return !(v.isString() && v.stringRef().empty());
}

// One counter for every sheet: a revision is never seen twice, even across a
// workbook loaded anew.
std::uint64_t nextRevision() {
    static std::uint64_t revision = 0;
    return ++revision;
}

}  // namespace

// Goes through the setters so that negative sizes become 0 and colFormats_ gets its entry for
// column 0 even in an empty sheet.
Sheet::Sheet(std::string name, int maxRows, int maxCols) : name_(std::move(name)) {
    this->maxCols(maxCols);
    this->maxRows(maxRows);
}

void Sheet::touch() {
    revision_ = nextRevision();
}

// Row 0 is the header, so n rows mean at most n + 1 stored rows. Storage is cut when the sheet
// shrinks but not extended when it grows; cellFor adds rows when they are written. A span is
// dropped if it starts below the new end, while one that merely reaches past it stays.
void Sheet::maxRows(int n) {
    touch();
    maxRows_ = std::max(0, n);
    if (static_cast<int>(rows_.size()) > maxRows_ + 1)
        rows_.resize(static_cast<std::size_t>(maxRows_) + 1);
    std::erase_if(spans_, [&](const Span& s) { return s.row > maxRows_; });
}

void Sheet::maxCols(int n) {
    touch();
    maxCols_ = std::max(0, n);
    // Keeps colFormats_ at exactly maxCols_ + 1 entries. editFormat, insertCols and the file code
    // index it without a further check and depend on this.
    colFormats_.resize(static_cast<std::size_t>(maxCols_) + 1);
    for (auto& row : rows_) {
        if (static_cast<int>(row.size()) > maxCols_ + 1)
            row.resize(static_cast<std::size_t>(maxCols_) + 1);
    }
    std::erase_if(spans_, [&](const Span& s) { return s.col > maxCols_; });
    std::erase_if(headerSpans_, [&](const Span& s) { return s.col > maxCols_; });
    // The key is (headerRow, col), so second is the column.
    std::erase_if(headerTexts_, [&](const auto& t) { return t.first.second > maxCols_; });
}

// Null means either outside the sheet or inside but never stored; callers then use an empty value
// and the column's format.
const Cell* Sheet::findCell(int col, int row) const {
    if (!inside(col, row) || row >= static_cast<int>(rows_.size())) return nullptr;
    const auto& r = rows_[static_cast<std::size_t>(row)];
    return col < static_cast<int>(r.size()) ? &r[static_cast<std::size_t>(col)] : nullptr;
}

// Creates the storage up to the cell if needed, so use findCell for mere reading. Null is returned
// just for a position outside the sheet. The pointer leads into the row's vector and must not be
// kept across calls that may grow or shift the cells.
Cell* Sheet::cellFor(int col, int row) {
    if (!inside(col, row)) return nullptr;
    if (row >= static_cast<int>(rows_.size())) rows_.resize(static_cast<std::size_t>(row) + 1);
    auto& r = rows_[static_cast<std::size_t>(row)];
    const auto needed = static_cast<std::size_t>(col) + 1;
    if (needed > r.size()) {
        // A row grows by doubling, but never past the sheet's width.
        if (needed > r.capacity())
            r.reserve(std::max(needed,
                               std::min(static_cast<std::size_t>(maxCols_) + 1, 2 * r.capacity())));
        r.resize(needed);
    }
    return &r[static_cast<std::size_t>(col)];
}

// Returns the number under which this sheet keeps the format, adding it if no equal one is there.
// 0 stands for no own format, so place 0 of cellFormats_ must be taken before the first format is
// added. Entries are not removed here, and a number has meaning just within its own sheet.
std::uint32_t Sheet::formatNumber(const FormatPtr& format) {
    if (!format) return 0;
    const std::size_t h = hashOf(*format);
    auto [from, to] = formatsByHash_.equal_range(h);
    // Different formats can share a hash, so the full comparison decides.
    for (auto it = from; it != to; ++it)
        if (*cellFormats_[it->second] == *format) return it->second;
    const auto number = static_cast<std::uint32_t>(cellFormats_.size());
    cellFormats_.push_back(format);
    formatsByHash_.emplace(h, number);
    return number;
}

vb::Variant Sheet::value(int col, int row) const {
    const Cell* c = findCell(col, row);
    return c ? c->value.toVariant() : vb::Variant();
}

void Sheet::value(int col, int row, vb::Variant v) {
    touch();
    // An empty value of a cell never written leaves it unstored.
    if (v.isEmpty() && !findCell(col, row)) return;
    if (Cell* c = cellFor(col, row)) {
        c->value = StoredValue(v);
        // A new value ends the earlier choice from the drop-down list, so a caller that wants both
        // must set the value first and the index after it.
        c->comboIndex = -1;
    }
}

int Sheet::comboIndex(int col, int row) const {
    const Cell* c = findCell(col, row);
    return c ? c->comboIndex : -1;
}

void Sheet::comboIndex(int col, int row, int index) {
    if (Cell* c = cellFor(col, row)) c->comboIndex = index;
}

// A column without a format, or a number outside the sheet, gives the default format, so the
// result is always a usable reference.
const CellFormat& Sheet::columnFormat(int col) const {
    if (col >= 0 && col < static_cast<int>(colFormats_.size()) &&
        colFormats_[static_cast<std::size_t>(col)])
        return *colFormats_[static_cast<std::size_t>(col)];
    return *defaultFormat();
}

const CellFormat& Sheet::format(int col, int row) const {
    const Cell* c = findCell(col, row);
    // The search goes from the cell to the column and then to the default. A cell's own format
    // replaces the column's entirely; the two are not merged.
    return c && c->format ? *cellFormat(*c) : columnFormat(col);
}

// Turns a block into ordered limits inside the sheet. A -1 means all columns or rows without the
// header: with 30 rows, row -1 becomes 1 to 30. The result can be empty, since columns 50 to 60 on
// a sheet of 12 become 50 to 12, and callers have to allow for that.
Block Sheet::resolve(const Block& b) const {
    Block r = b;
    if (b.col == -1) {
        r.col = 1;
        r.col2 = maxCols_;
    }
    if (b.row == -1) {
        r.row = 1;
        r.row2 = maxRows_;
    }
    if (r.col > r.col2) std::swap(r.col, r.col2);
    if (r.row > r.row2) std::swap(r.row, r.row2);
    r.col = std::max(r.col, 0);
    r.row = std::max(r.row, 0);
    r.col2 = std::min(r.col2, maxCols_);
    r.row2 = std::min(r.row2, maxRows_);
    return r;
}

// Formats are shared and constant, so an edit works on copies. Each distinct old format is copied
// and edited once, and the cells that had it share the result; edit is therefore called per format
// and not per cell.
void Sheet::editFormat(const Block& block, const std::function<void(CellFormat&)>& edit) {
    std::map<const CellFormat*, FormatPtr> made;  // old format -> its edited copy
    auto edited = [&](const FormatPtr& old) -> FormatPtr {
        const FormatPtr& base = old ? old : defaultFormat();
        auto [it, added] = made.emplace(base.get(), nullptr);
        if (added) {
            auto copy = std::make_shared<CellFormat>(*base);
            edit(*copy);
            it->second = std::move(copy);
        }
        return it->second;
    };
    Block b = resolve(block);
    if (b.col > b.col2 || b.row > b.row2) return;
    touch();
    // Looks at the block as given, because resolve has already replaced the -1. A block listing
    // rows 1 to maxRows_ explicitly is treated as single cells and leaves the column's format
    // alone.
    bool wholeColumns = block.row == -1;
    for (int c = b.col; c <= b.col2; ++c) {
        auto& colFormat = colFormats_[static_cast<std::size_t>(c)];
        if (wholeColumns) colFormat = edited(colFormat);
        for (int r = b.row; r <= b.row2; ++r) {
            if (wholeColumns) {
                const Cell* existing = findCell(c, r);
                // In a whole-column edit, just cells with their own format need a change. Creating
                // the others would fill the column with storage for no gain.
                if (!existing || !existing->format) continue;  // follows the column's format
            }
            Cell* cell = cellFor(c, r);
            // A cell without its own format starts from the column's, so changing its colour, say,
            // keeps the column's alignment and type.
            cell->format = formatNumber(edited(cell->format ? cellFormat(*cell) : colFormat));
        }
    }
}

std::string Sheet::columnHeader(int col) const {
    // A text written into row 0 replaces the column letters; an empty one brings them back.
    const vb::Variant& v = value(col, 0);
    return holdsData(v) ? v.toString() : columnLetters(col);
}

std::string Sheet::rowHeader(int row) const {
    const vb::Variant& v = value(0, row);
    return holdsData(v) ? v.toString() : std::to_string(row);
}

void Sheet::colHeaderRows(int n) {
    // At least one header row remains, because row 0 is part of the cell storage. Going from 3
    // rows to 1 drops the texts of rows 1 and 2 and the spans that start there.
    colHeaderRows_ = std::clamp(n, 1, kMaxHeaderRows);
    std::erase_if(headerTexts_, [&](const auto& t) { return t.first.first >= colHeaderRows_; });
    std::erase_if(headerSpans_, [&](const Span& s) { return s.row >= colHeaderRows_; });
}

std::string Sheet::headerText(int col, int headerRow) const {
    // Row 0 is kept with the ordinary cells and the further rows in headerTexts_. Unlike
    // columnHeader, this gives an empty text and not the column letters when nothing was written.
    if (headerRow == 0) {
        const vb::Variant& v = value(col, 0);
        return holdsData(v) ? v.toString() : std::string();
    }
    auto it = headerTexts_.find({headerRow, col});
    return it == headerTexts_.end() ? std::string() : it->second;
}

void Sheet::headerText(int col, int headerRow, std::string text) {
    // A position outside the headers is ignored without an error, so colHeaderRows has to be
    // raised before texts for the new rows are set.
    if (col < 0 || col > maxCols_ || headerRow < 0 || headerRow >= colHeaderRows_) return;
    if (headerRow == 0) return value(col, 0, vb::Variant(std::move(text)));
    touch();
    headerTexts_[{headerRow, col}] = std::move(text);
}

double Sheet::headerRowHeight(int headerRow) const {
    if (headerRow == 0) return rowHeight(0);
    auto it = headerHeights_.find(headerRow);
    // A further header row without its own height is as high as row 0, and follows it when that
    // changes.
    return it == headerHeights_.end() ? rowHeight(0) : it->second;
}

void Sheet::headerRowHeight(int headerRow, double twips) {
    if (headerRow == 0)
        rowHeight(0, twips);
    else if (headerRow > 0 && headerRow < colHeaderRows_)
        headerHeights_[headerRow] = twips;
}

void Sheet::addHeaderSpan(const Span& span) {
    if (span.numCols < 1 || span.numRows < 1 || span.col < 0 || span.col > maxCols_ ||
        span.row < 0 || span.row >= colHeaderRows_)
        return;
    // At most one span starts at a given header cell, so adding another there replaces the first.
    std::erase_if(headerSpans_,
                  [&](const Span& s) { return s.col == span.col && s.row == span.row; });
    headerSpans_.push_back(span);
}

const Span* Sheet::headerSpanAt(int col, int headerRow) const {
    for (const auto& s : headerSpans_) {
        // The end is exclusive: a span at column 2 with numCols 3 covers 2, 3 and 4. Where spans
        // overlap, the one earlier in the list is found.
        if (col >= s.col && col < s.col + s.numCols && headerRow >= s.row &&
            headerRow < s.row + s.numRows)
            return &s;
    }
    return nullptr;
}

// Removes texts and spans of the header rows, but row 0's cell texts, the heights and the number
// of rows stay.
void Sheet::clearHeaderRows() {
    touch();
    headerTexts_.clear();
    headerSpans_.clear();
}

double Sheet::colWidth(int col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? 1200 : it->second;
}

double Sheet::rowHeight(int row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? kStandardRowHeight : it->second;
}

bool Sheet::colHidden(int col) const {
    auto it = colHidden_.find(col);
    // An entry may be present and false, as after loading a column that is not hidden, so finding
    // it is not enough.
    return it != colHidden_.end() && it->second;
}

bool Sheet::rowHidden(int row) const {
    auto it = rowHidden_.find(row);
    return it != rowHidden_.end() && it->second;
}

int Sheet::lastDataRow() const {
    // Searches upwards from the last stored row and stops at the first with data. Row 0 and column
    // 0 are headers and do not count; 0 means there is no data.
    for (int r = std::min(maxRows_, static_cast<int>(rows_.size()) - 1); r >= 1; --r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        for (std::size_t c = 1; c < row.size(); ++c) {
            if (row[c].value.holdsData()) return r;
        }
    }
    return 0;
}

int Sheet::lastDataCol() const {
    int last = 0;
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        // Columns up to the best found so far are not looked at again: once column 5 is known,
        // later rows are searched just down to column 6.
        for (int c = static_cast<int>(row.size()) - 1; c > last; --c) {
            if (row[static_cast<std::size_t>(c)].value.holdsData()) {
                last = c;
                break;
            }
        }
    }
    return last;
}

void Sheet::copyRows(int row1, int row2, int destRow) {
    touch();
    if (row1 > row2) std::swap(row1, row2);
    row1 = std::max(row1, 1);
    row2 = std::min(row2, maxRows_);
    if (row1 > row2 || destRow < 1) return;
    // Each row is copied up to its last cell holding anything, into storage
    // of just that size; the row header (column 0) of the destination stays.
    std::vector<std::vector<Cell>> source;
    for (int r = row1; r <= row2; ++r) {
        std::size_t end = 0;
        if (r < static_cast<int>(rows_.size())) {
            const auto& cells = rows_[static_cast<std::size_t>(r)];
            end = std::min(cells.size(), static_cast<std::size_t>(maxCols_) + 1);
            while (end > 1 && cells[end - 1].isDefault()) --end;
            // Nothing but the header cell is left, and the header is not copied, so the row counts
            // as blank.
            if (end <= 1) end = 0;
            source.emplace_back(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            source.emplace_back();
        }
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        int dest = destRow + static_cast<int>(i);
        // Rows that would land below the sheet are left out; copying does not make the sheet
        // longer.
        if (dest > maxRows_) break;
        if (dest >= static_cast<int>(rows_.size()))
            rows_.resize(static_cast<std::size_t>(dest) + 1);
        auto& target = rows_[static_cast<std::size_t>(dest)];
        // The header is taken out before the row is replaced and put back at the end. A blank
        // source row therefore clears the destination but keeps its header, and without a header
        // either the row stays unstored.
        Cell header = target.empty() ? Cell{} : std::move(target[0]);
        target = std::move(source[i]);
        if (target.empty() && header.isDefault()) continue;
        if (target.empty()) target.resize(1);
        target[0] = std::move(header);
    }
}

void Sheet::clear(const Block& block, bool dataOnly) {
    touch();
    Block b = resolve(block);
    for (int r = b.row; r <= b.row2; ++r) {
        for (int c = b.col; c <= b.col2; ++c) {
            const Cell* existing = findCell(c, r);
            // Skips cells that were never stored, since cellFor would create them just to empty
            // them.
            if (!existing) continue;
            Cell* cell = cellFor(c, r);
            cell->value = StoredValue();
            cell->comboIndex = -1;
            // Format 0 lets the cell follow its column's format again.
            if (!dataOnly) cell->format = 0;
        }
    }
}

void Sheet::insertRows(int row, int n) {
    touch();
    if (n <= 0 || row < 1 || row > maxRows_) return;
    // The storage is first extended to full length so that begin() + row exists, even below the
    // last written row.
    if (static_cast<int>(rows_.size()) <= maxRows_)
        rows_.resize(static_cast<std::size_t>(maxRows_) + 1);
    rows_.insert(rows_.begin() + row, static_cast<std::size_t>(n), std::vector<Cell>{});
    // The sheet keeps its size and the lowest rows fall off. With maxRows_ 5 and two rows inserted
    // at 3, old row 3 becomes row 5 and old rows 4 and 5 are lost.
    rows_.resize(static_cast<std::size_t>(maxRows_) + 1);
}

void Sheet::deleteRows(int row, int n) {
    touch();
    if (n <= 0 || row < 1 || row > maxRows_) return;
    if (static_cast<int>(rows_.size()) <= maxRows_)
        rows_.resize(static_cast<std::size_t>(maxRows_) + 1);
    // Limits the range to the sheet: with maxRows_ 5, deleting 9 rows from row 4 removes 4 and 5.
    // The resize afterwards adds blank rows at the bottom, so the sheet keeps its size.
    int end = std::min(row + n, maxRows_ + 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + end);
    rows_.resize(static_cast<std::size_t>(maxRows_) + 1);
}

void Sheet::insertCols(int col, int n) {
    touch();
    if (n <= 0 || col < 1 || col > maxCols_) return;
    for (auto& row : rows_) {
        // A row that ends before col has nothing to move and stays short.
        if (static_cast<int>(row.size()) <= col) continue;
        row.insert(row.begin() + col, static_cast<std::size_t>(n), Cell{});
        if (static_cast<int>(row.size()) > maxCols_ + 1)
            row.resize(static_cast<std::size_t>(maxCols_) + 1);
    }
    // Column formats move along with the cells. The new columns get none and show the default
    // format, and the resize restores the length that maxCols guarantees.
    colFormats_.insert(colFormats_.begin() + col, static_cast<std::size_t>(n), nullptr);
    colFormats_.resize(static_cast<std::size_t>(maxCols_) + 1);
}

void Sheet::deleteCols(int col, int n) {
    touch();
    if (n <= 0 || col < 1 || col > maxCols_) return;
    for (auto& row : rows_) {
        if (static_cast<int>(row.size()) <= col) continue;
        // Rows differ in length, so the end is limited for each one separately; the formats below
        // have their own limit.
        int end = std::min(col + n, static_cast<int>(row.size()));
        row.erase(row.begin() + col, row.begin() + end);
    }
    int end = std::min(col + n, maxCols_ + 1);
    colFormats_.erase(colFormats_.begin() + col, colFormats_.begin() + end);
    colFormats_.resize(static_cast<std::size_t>(maxCols_) + 1);
}

void Sheet::addSpan(const Span& span) {
    if (span.numCols < 1 || span.numRows < 1 || !inside(span.col, span.row)) return;
    // A span is identified by its top left cell, so a new one there replaces the old. Overlaps
    // with spans that start elsewhere are not checked.
    removeSpan(span.col, span.row);
    spans_.push_back(span);
}

// Matches the starting cell alone; naming another cell covered by the span removes nothing.
void Sheet::removeSpan(int col, int row) {
    std::erase_if(spans_, [&](const Span& s) { return s.col == col && s.row == row; });
}

const Span* Sheet::spanAt(int col, int row) const {
    // Returns the first span in the list that covers the cell. The pointer leads into spans_ and
    // holds just until a span is added or removed.
    for (const auto& s : spans_) {
        if (col >= s.col && col < s.col + s.numCols && row >= s.row && row < s.row + s.numRows)
            return &s;
    }
    return nullptr;
}

}  // namespace tds::grid
