// Checks the container and the record structure of a workbook file.
#include "platform/xls/xls_structure.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/xls/biff_records.h"
#include "platform/xls/compound_file.h"

namespace tds::xls {

namespace {

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) |
           (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

using namespace biff;

// Whether a record of a kind every cell and row record has is whole: its
// length holds what its kind always holds. A record cut short would lose
// its cell without a word.
bool wholeRecord(std::uint16_t type, std::uint16_t length) {
    switch (type) {
        case kDimensions:
            return length >= 14;  // the sheet's dimensions
        case kBlank:
            return length == 6;  // an empty formatted cell
        case kNumber:
            return length == 14;  // a number
        case kBoolErr:
            return length == 8;  // a Boolean or error value
        case kRow:
            return length == 16;  // a row
        case kRk:
            return length == 10;  // a number in compressed form
        case kLabelSst:
            return length == 10;  // a text of the shared list
        case kLabel:
            return length >= 9;  // a text of its own
        case kFormula:
            return length >= 22;  // a formula with its value
        case kMulRk:
            return length >= 12 && (length - 6) % 6 == 0;  // numbers in a row
        case kMulBlank:
            return length >= 8 && length % 2 == 0;  // empty cells in a row
        case kRString:
            return length >= 6;  // a text with formatting runs
        case kSst:
            return length >= 8;
        default:
            return true;
    }
}

bool isCell(std::uint16_t type) {
    switch (type) {
        case kBlank:
        case kNumber:
        case kBoolErr:
        case kRk:
        case kLabelSst:
        case kLabel:
        case kFormula:
        case kMulRk:
        case kMulBlank:
        case kRString:
            return true;
        default:
            return false;
    }
}

// Whether a whole record's length is the one its own contents give: the
// columns a run of cells names, the characters a text counts, the bytes a
// formula counts. A length lowered by a few bytes would otherwise still pass
// as a record, lose the cells at its end and have its last bytes read as
// further records.
bool lengthAgreesWithContents(std::uint16_t type, const std::uint8_t* data, std::uint16_t length) {
    auto at16 = [data](std::size_t i) {
        return static_cast<unsigned>(data[i] | (data[i + 1] << 8));
    };
    switch (type) {
        case kMulRk:
        case kMulBlank: {
            const unsigned each = type == kMulRk ? 6 : 2;
            const unsigned first = at16(2), last = at16(length - 2u);
            return last >= first && last - first + 1 == (length - 6u) / each;
        }
        case kLabel: {
            const unsigned characters = at16(6), flags = data[8];
            const unsigned text = 9 + characters * ((flags & 0x01) ? 2 : 1);
            // Rich-text runs or phonetic data would follow the characters.
            return (flags & 0x0C) ? length >= text : length == text;
        }
        case kFormula:
            return length >= 22u + at16(20);
        default:
            return true;
    }
}

[[noreturn]] void damaged(const std::string& what) {
    throw std::runtime_error(what);
}

// The last column a sheet of the format can have (columns from 0).
constexpr std::uint16_t kLastColumn = 255;

// A sheet's declared size that leaves some of its cells outside: where its
// DIMENSIONS record stands in the stream and the size that holds them all.
struct Widening {
    std::size_t at;
    std::uint32_t rowBegin, rowEnd;
    std::uint16_t colBegin, colEnd;
};

// The size a DIMENSIONS record declares: the first row and one past the
// last, the first column and one past the last.
Widening declaredSize(const std::vector<std::uint8_t>& stream, std::size_t at) {
    return {at, le32(stream, at + 4), le32(stream, at + 8), le16(stream, at + 12),
            le16(stream, at + 14)};
}

// The cells of the worksheet being walked. The size a sheet declares is
// advisory: it may reach past its last cell (a formatted empty row or column
// counts there) and a cell may lie beyond it. No two cells may stand in one
// place, and none beyond the last column a sheet can have.
class WorksheetCells {
  public:
    void dimensions(std::size_t at) { dimensionsAt_.push_back(at); }
    // A record of the cells firstCol..lastCol of a row.
    void cells(std::uint32_t row, std::uint16_t firstCol, std::uint16_t lastCol) {
        if (lastCol > kLastColumn) damaged("a cell lies beyond the last column a sheet can have");
        for (std::uint32_t col = firstCol; col <= lastCol; ++col)
            places_.push_back((std::uint64_t{row} << 16) | col);
    }
    // The sheet's end: each place holds one cell at most. Each size record
    // that leaves a cell outside is added to `widen` with the size that holds
    // every cell of the sheet.
    void end(const std::vector<std::uint8_t>& stream, std::vector<Widening>& widen) {
        std::sort(places_.begin(), places_.end());
        if (std::adjacent_find(places_.begin(), places_.end()) != places_.end())
            damaged("two cells stand in one place");
        if (places_.empty()) return;
        const auto rowOf = [](std::uint64_t place) {
            return static_cast<std::uint32_t>(place >> 16);
        };
        const auto colOf = [](std::uint64_t place) { return static_cast<std::uint16_t>(place); };
        std::uint16_t firstCol = kLastColumn, lastCol = 0;
        for (std::uint64_t place : places_) {
            firstCol = std::min(firstCol, colOf(place));
            lastCol = std::max(lastCol, colOf(place));
        }
        const std::uint32_t firstRow = rowOf(places_.front()), lastRow = rowOf(places_.back());
        for (std::size_t at : dimensionsAt_) {
            const Widening declared = declaredSize(stream, at);
            const Widening holding{at, std::min(declared.rowBegin, firstRow),
                                   std::max(declared.rowEnd, lastRow + 1),
                                   std::min(declared.colBegin, firstCol),
                                   std::max<std::uint16_t>(declared.colEnd, lastCol + 1)};
            if (holding.rowBegin != declared.rowBegin || holding.rowEnd != declared.rowEnd ||
                holding.colBegin != declared.colBegin || holding.colEnd != declared.colEnd)
                widen.push_back(holding);
        }
    }

  private:
    std::vector<std::size_t> dimensionsAt_;
    std::vector<std::uint64_t> places_;
};

// The workbook stream's records, walked from the first to the last. Returns
// the size records to widen so that every cell lies inside its sheet's size.
std::vector<Widening> checkRecords(const std::vector<std::uint8_t>& stream) {
    std::vector<Widening> widen;
    std::vector<std::size_t> bofAt, sheetAt;
    int depth = 0;
    std::optional<WorksheetCells> worksheet;  // while a worksheet is walked
    std::size_t complete = 0;                 // the end of the last whole substream
    std::uint64_t sharedTexts = 0;            // the texts the shared list holds
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t type = le16(stream, at), length = le16(stream, at + 2);
        if (type == 0 && length == 0 && depth == 0) break;  // padding after the last substream
        if (at == 0 && type != kBof)
            damaged("the workbook stream does not begin with a workbook record");
        if (length > kMaxRecordData || at + 4 + length > stream.size()) {
            if (depth == 0 && complete > 0) break;  // bytes after the workbook: not read
            damaged("a record runs past its bounds");
        }
        // No record of a workbook has the number 0: zeros inside a part are
        // a sector that lost what it held.
        if (type == 0 && depth > 0) damaged("a part of the workbook is blank where records belong");
        if (!wholeRecord(type, length)) damaged("a record is cut short");
        const std::uint8_t* data = stream.data() + at + 4;
        if (!lengthAgreesWithContents(type, data, length))
            damaged("a record's length disagrees with its contents");
        if (worksheet && depth == 1 && type == kDimensions) worksheet->dimensions(at);
        if (worksheet && depth == 1 && isCell(type)) {
            const std::uint16_t col = le16(stream, at + 6);
            const std::uint16_t lastCol =
                type == kMulRk || type == kMulBlank ? le16(stream, at + 4 + length - 2) : col;
            worksheet->cells(le16(stream, at + 4), col, lastCol);
        }
        if (type == kSst) sharedTexts = le32(stream, at + 8);
        if (type == kLabelSst && le32(stream, at + 10) >= sharedTexts)
            damaged("a cell names a text the workbook does not hold");
        if (type == kBof) {
            bofAt.push_back(at);
            if (++depth == 1) {
                worksheet.reset();
                if (bofAt.size() > 1 && length >= 4 && le16(stream, at + 6) == kWorksheet)
                    worksheet.emplace();
            }
        } else if (type == kEof) {
            if (depth == 1 && worksheet) worksheet->end(stream, widen);
            if (--depth < 0) damaged("a part of the workbook ends that never began");
            if (depth == 0) complete = at + 4 + length;
        } else if (type == kBoundSheet && bofAt.size() == 1) {
            if (length < 4) damaged("the list of sheets is damaged");
            sheetAt.push_back(le32(stream, at + 4));
        }
        at += 4 + length;
    }
    if (complete == 0 || depth != 0) damaged("a part of the workbook never ends");
    for (std::size_t sheet : sheetAt)
        if (sheet >= complete || std::find(bofAt.begin(), bofAt.end(), sheet) == bofAt.end())
            damaged("a sheet is not where the list of sheets says");
    return widen;
}

void putLe16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    putLe16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    putLe16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

XlsStructure checkXlsStructure(std::span<const std::uint8_t> file) {
    XlsStructure checked;
    try {
        std::u16string name = u"Workbook";
        auto stream = readCompoundStream(file, name);
        if (!stream) stream = readCompoundStream(file, name = u"Book");
        if (!stream) {
            checked.problem = "it holds no workbook";
            return checked;
        }
        for (const Widening& w : checkRecords(*stream)) {
            putLe32(*stream, w.at + 4, w.rowBegin);
            putLe32(*stream, w.at + 8, w.rowEnd);
            putLe16(*stream, w.at + 12, w.colBegin);
            putLe16(*stream, w.at + 14, w.colEnd);
        }
        checked.workbook = buildCompoundFile({{name, std::move(*stream)}});
    } catch (const std::runtime_error& e) {
        checked.problem = std::string("it is damaged (") + e.what() + ")";
    }
    return checked;
}

std::string xlsStructureProblem(std::span<const std::uint8_t> file) {
    return checkXlsStructure(file).problem;
}

}  // namespace tds::xls
