#pragma once
// Writes an OLE compound file (the container of Excel 97-2003 workbooks):
// version 3, 512-byte sectors, one storage (the root) holding named streams.
//
// Streams shorter than 4096 bytes live in the mini stream (64-byte sectors),
// as the format requires; longer ones in ordinary sectors. The allocation
// table grows past the 109 sectors the header can list through DIFAT sectors,
// so there is no size limit below what a 32-bit sector number can address.
// The directory is a red-black tree ordered by name length, then by the
// upper-cased name, as readers that search it expect.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tds::xls {

struct CompoundStream {
    std::u16string name;  // at most 31 characters
    std::vector<std::uint8_t> data;
};

// The whole file. Throws std::invalid_argument for a name that is empty,
// longer than 31 characters or used twice.
std::vector<std::uint8_t> buildCompoundFile(const std::vector<CompoundStream>& streams);

// Whether a file's first bytes are the compound file's signature: the first
// test of a file offered as a workbook, made before the rest of it is read.
inline constexpr std::size_t kCompoundSignatureSize = 8;
bool beginsAsCompoundFile(std::span<const std::uint8_t> firstBytes);

// Reads the stream `name` (letter case ignored) of a compound file of either
// version, every sector number, chain and length checked against the file:
// nothing when there is no such stream; std::runtime_error saying what is
// wrong when the container is damaged on the way to the stream.
std::optional<std::vector<std::uint8_t>> readCompoundStream(std::span<const std::uint8_t> file,
                                                            std::u16string_view name);

}  // namespace tds::xls
