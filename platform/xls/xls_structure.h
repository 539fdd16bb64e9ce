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
// on a cell beyond it, so the check hands back the file to read with each
// such sheet's declared size widened to hold its cells.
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
    // For a sound file with a cell beyond its sheet's declared size: the
    // workbook again (its workbook stream alone in a new container), each such
    // sheet's size widened to its cells and nothing else changed. Empty when
    // every cell lies inside the size its sheet declares: the file is read as
    // it is.
    std::vector<std::uint8_t> widened;
};

XlsStructure checkXlsStructure(std::span<const std::uint8_t> file);

// The problem of checkXlsStructure alone.
std::string xlsStructureProblem(std::span<const std::uint8_t> file);

}  // namespace tds::xls
