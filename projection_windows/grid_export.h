#pragma once
// The spreadsheet exports of the projection windows: a grid written as an
// Excel workbook into the process's private temporary folder, with the
// grid's export log beside it, and opened with the desktop's program for it
// only when the export succeeded; else the person is told why.
#include <functional>
#include <string>

#include "platform/grid/spread.h"

namespace tds {

struct GridExportResult {
    bool exported = false;
    std::string workbook;  // <temp name>.xls
    std::string log;       // <workbook>.log
    std::string failure;   // why it was not exported (the grid's ExportFailure)
};

// Exports the whole workbook of `grid` (or, with a sheet name, its addressed
// sheet under that name) to a new temporary workbook. Raises vb::VbError when
// no temporary name can be made.
GridExportResult exportGridToTempWorkbook(grid::Spread& grid, int flags,
                                          const std::string& sheetName = "");

// Opens the workbook when the export succeeded; else opens the export log
// when there is one and raises VbError saying why (OpenGridExport).
void openExportResult(const GridExportResult& result);

}  // namespace tds
