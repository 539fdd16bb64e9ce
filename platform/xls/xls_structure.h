#pragma once
// The structure of an Excel 97-2003 workbook file, checked end to end before
// any reader trusts it: the compound file's sector chains (every number
// against the file) up to the workbook stream, and that stream's records
// (each whole, every part begun and ended, each sheet where the workbook's
// list of sheets says, each cell inside the size its sheet declares and
// alone in its place). A sheet may declare more rows and columns than its
// cells fill: a formatted empty row or column below or right of the data
// counts in its size. libfreexl reads past damage of these kinds without a
// word, so a damaged file would otherwise be taken for a workbook with less
// in it.
#include <cstdint>
#include <span>
#include <string>

namespace tds::xls {

// "" for a sound file, else what is wrong, in words that follow "The file ...
// cannot be read as an Excel workbook: " ("it is damaged (a record runs past
// its bounds)").
std::string xlsStructureProblem(std::span<const std::uint8_t> file);

}  // namespace tds::xls
