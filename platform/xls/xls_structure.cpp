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

// The workbook stream's records, walked from the first to the last.
void checkRecords(const std::vector<std::uint8_t>& stream) {
    constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085;
    constexpr std::size_t kMaxRecord = 8224;
    std::vector<std::size_t> bofAt, sheetAt;
    int depth = 0;
    std::size_t complete = 0;  // the end of the last whole substream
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
