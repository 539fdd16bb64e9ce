#pragma once
// The records of an Excel 97-2003 workbook stream (BIFF8) by their numbers,
// and the longest a record's data may be: what the writer writes and the
// structure check reads, named once. A record is its number and the length
// of its data (16 bits each, little-endian), then the data.
#include <cstddef>
#include <cstdint>

namespace tds::xls::biff {

// The parts of the stream: each begins with BOF (its kind in the record:
// kWorkbookGlobals, kWorksheet) and ends with EOF.
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kWorkbookGlobals = 0x0005;
inline constexpr std::uint16_t kWorksheet = 0x0010;

// The workbook globals.
inline constexpr std::uint16_t kCodepage = 0x0042;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kDate1904 = 0x0022;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kPalette = 0x0092;
inline constexpr std::uint16_t kBoundSheet = 0x0085;  // a sheet's name and place
inline constexpr std::uint16_t kSst = 0x00FC;         // the shared texts
inline constexpr std::uint16_t kExtSst = 0x00FF;
inline constexpr std::uint16_t kContinue = 0x003C;  // a record's data going on

// A worksheet's own records.
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kWindow2 = 0x023E;

// The records that hold cells.
inline constexpr std::uint16_t kBlank = 0x0201;     // an empty formatted cell
inline constexpr std::uint16_t kNumber = 0x0203;    // a number
inline constexpr std::uint16_t kBoolErr = 0x0205;   // a Boolean or an error value
inline constexpr std::uint16_t kRk = 0x027E;        // a number in compressed form
inline constexpr std::uint16_t kLabelSst = 0x00FD;  // a text of the shared texts
inline constexpr std::uint16_t kLabel = 0x0204;     // a text of its own
inline constexpr std::uint16_t kRString = 0x00D6;   // a text with formatting runs
inline constexpr std::uint16_t kFormula = 0x0006;   // a formula with its value
inline constexpr std::uint16_t kMulRk = 0x00BD;     // numbers side by side in a row
inline constexpr std::uint16_t kMulBlank = 0x00BE;  // empty cells side by side in a row

// The most data one record holds; more goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

}  // namespace tds::xls::biff
