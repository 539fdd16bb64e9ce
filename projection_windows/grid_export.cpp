/*
 * Exports a grid to a fresh temporary workbook and carries the outcome in a GridExportResult,
 * which openExportResult later uses to open the workbook or report the failure.
 */
#include "projection_windows/grid_export.h"

#include "core/value_helpers.h"
#include "platform/os/process.h"
#include "platform/vb/vb_error.h"

namespace tds {

GridExportResult exportGridToTempWorkbook(grid::Spread& grid, int flags,
                                          const std::string& sheetName) {
    const std::string name = GetTempXlsFileName();
    if (name.empty()) throw vb::VbError(75, "No temporary file could be made for the export.");
    GridExportResult result;
    result.workbook = name + ".xls";
    result.log = result.workbook + ".log";
    // Without a sheet name the whole book is written. The failure text is read straight
    // afterwards, so it belongs to this export.
    result.exported = sheetName.empty()
                          ? grid.ExportExcelBook(result.workbook, result.log, flags)
                          : grid.ExportToExcel(result.workbook, sheetName, result.log, flags);
    result.failure = grid.ExportFailure();
    return result;
}

void openExportResult(const GridExportResult& result) {
    OpenGridExport(result.exported, result.workbook, result.log, result.failure);
}

}  // namespace tds
