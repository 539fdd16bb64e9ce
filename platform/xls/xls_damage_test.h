#pragma once
// Workbooks damaged on purpose, made from a sound one: the records of the
// workbook stream as a list, a stream put back into a compound file, and the
// cell of two numbers in a row that Excel and LibreOffice write (MULRK) in
// place of our writer's two number cells.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/xls/biff_records.h"
#include "platform/xls/compound_file.h"

namespace tds::xls::xlstest {

struct RecordAt {
    std::size_t at;  // where its header begins in the stream
    std::uint16_t type, length;
};

inline std::uint16_t le16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline void putLe16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

inline std::vector<RecordAt> recordsOf(const std::vector<std::uint8_t>& stream) {
    std::vector<RecordAt> records;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const RecordAt r{at, le16At(stream, at), le16At(stream, at + 2)};
        if (r.type == 0 && r.length == 0) break;
        records.push_back(r);
        at += 4u + r.length;
    }
    return records;
}

inline std::vector<std::uint8_t> workbookStreamOf(const std::string& file) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()),
                                              file.size());
    auto stream = readCompoundStream(bytes, u"Workbook");
    if (!stream) throw std::runtime_error("no workbook stream");
    return *stream;
}

inline std::string fileWithWorkbookStream(const std::vector<std::uint8_t>& stream) {
    const std::vector<std::uint8_t> file = buildCompoundFile({{u"Workbook", stream}});
    return std::string(file.begin(), file.end());
}

// The two number cells of sheet row `row` (from 0) in columns `col` and
// `col` + 1, as our writer puts them one after the other, become one MULRK
// record holding both as whole numbers. The sheet is the workbook's last, so
// no sheet's place in the list of sheets moves. Returns where the MULRK
// begins.
inline std::size_t joinNumbersIntoMulrk(std::vector<std::uint8_t>& stream, std::uint16_t row,
                                        std::uint16_t col) {
    using biff::kMulRk, biff::kNumber;
    std::optional<RecordAt> first;
    for (const RecordAt& r : recordsOf(stream))
        if (r.type == kNumber && le16At(stream, r.at + 4) == row && le16At(stream, r.at + 6) == col)
            first = r;
    if (!first) throw std::runtime_error("no number cell there");
    const std::size_t second = first->at + 4 + first->length;
    if (le16At(stream, second) != kNumber || le16At(stream, second + 6) != col + 1)
        throw std::runtime_error("the next record is not the next column's number");
    auto wholeNumber = [&](std::size_t record) {
        double d = 0;
        std::memcpy(&d, &stream[record + 10], sizeof d);
        return static_cast<std::uint32_t>(d);
    };
    std::vector<std::uint8_t> mulrk(4 + 18);
    putLe16(mulrk, 0, kMulRk);
    putLe16(mulrk, 2, 18);
    putLe16(mulrk, 4, row);
    putLe16(mulrk, 6, col);
    std::size_t at = 8;
    for (std::size_t record : {first->at, second}) {
        putLe16(mulrk, at, le16At(stream, record + 8));            // the cell's format
        const std::uint32_t rk = (wholeNumber(record) << 2) | 2u;  // a whole number
        putLe16(mulrk, at + 2, rk & 0xFFFF);
        putLe16(mulrk, at + 4, rk >> 16);
        at += 6;
    }
    putLe16(mulrk, at, col + 1u);
    const std::size_t end = second + 4 + le16At(stream, second + 2);
    stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(first->at),
                 stream.begin() + static_cast<std::ptrdiff_t>(end));
    stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(first->at), mulrk.begin(),
                  mulrk.end());
    return first->at;
}

// The record of the cell at (row, col), both from 0, of the kind `type`.
inline RecordAt cellRecord(const std::vector<std::uint8_t>& stream, std::uint16_t type,
                           std::uint16_t row, std::uint16_t col) {
    for (const RecordAt& r : recordsOf(stream))
        if (r.type == type && le16At(stream, r.at + 4) == row && le16At(stream, r.at + 6) == col)
            return r;
    throw std::runtime_error("no such cell record");
}

// Puts `data` as a record of the kind `type` in the place of the record `old`.
// The sheet is the workbook's last, so no sheet's place in the list of sheets
// moves.
inline void replaceRecord(std::vector<std::uint8_t>& stream, const RecordAt& old,
                          std::uint16_t type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> record(4);
    putLe16(record, 0, type);
    putLe16(record, 2, static_cast<unsigned>(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    const auto from = stream.begin() + static_cast<std::ptrdiff_t>(old.at);
    stream.erase(from, from + 4 + old.length);
    stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(old.at), record.begin(),
                  record.end());
}

// Lowers the length the record at `at` gives itself by `bytes`, its bytes
// left where they are: what follows the new end is read as further records.
inline void cutRecordLength(std::vector<std::uint8_t>& stream, std::size_t at, unsigned bytes) {
    putLe16(stream, at + 2, le16At(stream, at + 2) - bytes);
}

}  // namespace tds::xls::xlstest
