// Checks the container and the record structure of a workbook file.
#include "platform/xls/xls_structure.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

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

constexpr std::uint16_t kSst = 0x00FC, kLabelSst = 0x00FD;

// Whether a record of a kind every cell and row record has is whole: its
// length holds what its kind always holds. A record cut short would lose
// its cell without a word.
bool wholeRecord(std::uint16_t type, std::uint16_t length) {
    switch (type) {
        case 0x0200: return length >= 14;  // the sheet's dimensions
        case 0x0201: return length == 6;   // an empty formatted cell
        case 0x0203: return length == 14;  // a number
        case 0x0205: return length == 8;   // a Boolean or error value
        case 0x0208: return length == 16;  // a row
        case 0x027E: return length == 10;  // a number in compressed form
        case kLabelSst: return length == 10;  // a text of the shared list
        case 0x0204: return length >= 9;      // a text of its own
        case 0x0006: return length >= 22;     // a formula with its value
        case 0x00BD: return length >= 12 && (length - 6) % 6 == 0;  // numbers in a row
        case 0x00BE: return length >= 8 && length % 2 == 0;        // empty cells in a row
        case kSst: return length >= 8;
        default: return true;
    }
}

// The workbook stream's records, walked from the first to the last.
void checkRecords(const std::vector<std::uint8_t>& stream) {
    constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085;
    constexpr std::size_t kMaxRecord = 8224;
    std::vector<std::size_t> bofAt, sheetAt;
    int depth = 0;
    std::size_t complete = 0;  // the end of the last whole substream
    std::uint64_t sharedTexts = 0;  // the texts the shared list holds
    std::size_t at = 0;
    auto damaged = [](const std::string& what) { throw std::runtime_error(what); };
    while (at + 4 <= stream.size()) {
        const std::uint16_t type = le16(stream, at), length = le16(stream, at + 2);
        if (type == 0 && length == 0 && depth == 0) break;  // padding after the last substream
        if (at == 0 && type != kBof) damaged("the workbook stream does not begin with a workbook record");
        if (length > kMaxRecord || at + 4 + length > stream.size()) {
            if (depth == 0 && complete > 0) break;  // bytes after the workbook: not read
            damaged("a record runs past its bounds");
        }
        // No record of a workbook has the number 0: zeros inside a part are
        // a sector that lost what it held.
        if (type == 0 && depth > 0) damaged("a part of the workbook is blank where records belong");
        if (!wholeRecord(type, length)) damaged("a record is cut short");
        if (type == kSst) sharedTexts = le32(stream, at + 8);
        if (type == kLabelSst && le32(stream, at + 10) >= sharedTexts)
            damaged("a cell names a text the workbook does not hold");
        if (type == kBof) {
            bofAt.push_back(at);
            ++depth;
        } else if (type == kEof) {
            if (--depth < 0) damaged("a part of the workbook ends that never began");
            if (depth == 0) complete = at + 4 + length;
        } else if (type == kBoundSheet && bofAt.size() == 1) {
            if (length < 4) damaged("the list of sheets is damaged");
            sheetAt.push_back(static_cast<std::size_t>(stream[at + 4]) |
                              (static_cast<std::size_t>(stream[at + 5]) << 8) |
                              (static_cast<std::size_t>(stream[at + 6]) << 16) |
                              (static_cast<std::size_t>(stream[at + 7]) << 24));
        }
        at += 4 + length;
    }
    if (complete == 0 || depth != 0) damaged("a part of the workbook never ends");
    for (std::size_t sheet : sheetAt)
        if (sheet >= complete || std::find(bofAt.begin(), bofAt.end(), sheet) == bofAt.end())
            damaged("a sheet is not where the list of sheets says");
}

}  // namespace

std::string xlsStructureProblem(std::span<const std::uint8_t> file) {
    try {
        auto stream = readCompoundStream(file, u"Workbook");
        if (!stream) stream = readCompoundStream(file, u"Book");
        if (!stream) return "it holds no workbook";
        checkRecords(*stream);
    } catch (const std::runtime_error& e) {
        return std::string("it is damaged (") + e.what() + ")";
    }
    return {};
}

}  // namespace tds::xls
