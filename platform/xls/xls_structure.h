#pragma once
// The structure of an Excel 97-2003 workbook file, checked end to end before
// any reader trusts it: the compound file's sector chains (every number
// against the file) up to the workbook stream, and that stream's records
// (each whole, every part begun and ended, each sheet where the workbook's
// list of sheets says, each cell alone in its place). libfreexl reads past
// damage of these kinds without a word, so a damaged file would otherwise be
// taken for a workbook with less in it.
//
// The size a sheet declares (its DIMENSIONS record) is advisory, as it is in
// every spreadsheet program a clerk uses: a formatted empty row or column may
// reach past the cells, and a cell may lie beyond the size (a heading a
// program added without widening it). Such a cell is no damage; it is read
// where it stands. libfreexl sizes a sheet by its declaration alone and fails
// on a cell beyond it, so each such sheet's declared size is widened to hold
// its cells in what the check hands back.
//
// The library is never handed the file's own container: it reads a stream of
// exactly the mini stream's cut-off (4,096 bytes) from the mini stream, where
// the format keeps only shorter ones, and finds no sheet in a sound workbook
// that LibreOffice saved so. The check reads the workbook stream by the
// container's own rule at every size and hands back that stream alone in a
// container of its own making, which the library reads as written.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tds::xls {

struct XlsStructure {
    // "" for a sound file, else what is wrong, in words that follow "The file
    // ... cannot be read as an Excel workbook: " ("it is damaged (a record
    // runs past its bounds)").
    std::string problem;
    // For a sound file, the workbook to read: its workbook stream as read
    // here, each sheet's size widened to its cells where a cell lies beyond
    // it and nothing else changed, alone in a new container. Empty for a
    // damaged file.
    std::vector<std::uint8_t> workbook;
};

XlsStructure checkXlsStructure(std::span<const std::uint8_t> file);

// The problem of checkXlsStructure alone.
std::string xlsStructureProblem(std::span<const std::uint8_t> file);

}  // namespace tds::xls
