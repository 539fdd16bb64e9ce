// The grid's Excel export and its log.
#include <string_view>

#include "platform/grid/spread.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "platform/vb/vb_error.h"
#include "platform/xls/xls_writer.h"

namespace tds::grid {

namespace {

// The value a cell exports: what its kind holds, in the type a reader expects.
vb::Variant exportValue(const grid::Sheet& sheet, int col, int row) {
    const vb::Variant& v = sheet.value(col, row);
    const CellFormat& f = sheet.format(col, row);
    if (v.isEmpty() || v.isNull()) {
        return f.type == CellTypeButton && !f.buttonText.empty() ? vb::Variant(f.buttonText)
                                                                 : vb::Variant();
    }
    if (f.type == CellTypeCheckBox) {
        bool ticked = v.isNumber() ? v.toDouble() != 0 : (v.isBoolean() && v.toBool());
        return vb::Variant(ticked ? 1 : 0);
    }
    return v;
}

void addSheet(std::vector<xls::XlsSheet>& out, const grid::Sheet& sheet, const std::string& name,
              int flags) {
    xls::XlsSheet x{name, !sheet.visible(), {}};
    std::uint32_t rowShift = (flags & ExcelSaveFlagColHeaders) ? 1 : 0;
    std::uint32_t colShift = (flags & ExcelSaveFlagRowHeaders) ? 1 : 0;
    int lastRow = sheet.lastDataRow();
    int lastCol = sheet.lastDataCol();
    for (int c = 1; c <= lastCol && rowShift; ++c)
        x.cells.push_back(
            {0, static_cast<std::uint32_t>(c - 1) + colShift, vb::Variant(sheet.columnHeader(c))});
    for (int r = 1; r <= lastRow; ++r) {
        std::uint32_t xr = static_cast<std::uint32_t>(r - 1) + rowShift;
        // A row the grid hides or gives a height of its own keeps it in the
        // workbook (a row of height 0 is hidden there too).
        if (sheet.rowHidden(r) || sheet.rowHeightSet(r))
            x.rows.push_back({xr, sheet.rowHeight(r), sheet.rowHidden(r)});
        if (colShift) x.cells.push_back({xr, 0, vb::Variant(sheet.rowHeader(r))});
        for (int c = 1; c <= lastCol; ++c) {
            vb::Variant v = exportValue(sheet, c, r);
            if (!v.isEmpty())
                x.cells.push_back({xr, static_cast<std::uint32_t>(c - 1) + colShift, std::move(v)});
        }
    }
    out.push_back(std::move(x));
}

// The log is as private as the workbook and, like it, shows only whole; a
// log that cannot be written is left out, as the export's result says what
// happened.
void writeLog(const std::string& logPath, const std::string& text) {
    if (logPath.empty()) return;
    try {
        os::replaceWholeFile(logPath, text);
    } catch (const vb::VbError&) {
    }
}

}  // namespace

bool Spread::ExportExcelBook(const std::string& path, const std::string& logPath, int flags) {
    std::vector<int> all;
    for (int n = 1; n <= SheetCount(); ++n) all.push_back(n);
    return exportSheets(all, path, "", logPath, flags);
}

bool Spread::ExportToExcel(const std::string& path, const std::string& sheetName,
                           const std::string& logPath, int flags) {
    return exportSheets({s_.sheet}, path, sheetName, logPath, flags);
}

bool Spread::exportSheets(const std::vector<int>& sheets, const std::string& path,
                          const std::string& sheetName, const std::string& logPath, int flags) {
    std::string log = "Export to " + path + "\r\n";
    std::vector<xls::XlsSheet> book;
    for (int n : sheets) {
        const grid::Sheet& sh = s_.sheets[static_cast<std::size_t>(n - 1)];
        addSheet(book, sh, sheetName.empty() ? sh.name() : sheetName, flags);
    }
    try {
        xls::XlsWorkbookBytes bytes = xls::buildXlsWorkbook(book);
        for (std::size_t i = 0; i < book.size(); ++i) {
            const grid::Sheet& sh = s_.sheets[static_cast<std::size_t>(sheets[i] - 1)];
            log += "Sheet \"" + bytes.names[i] + "\": " + std::to_string(sh.lastDataRow()) +
                   " rows, " + std::to_string(sh.maxCols()) + " columns\r\n";
        }
        // Written to a new private file beside the target and moved into place,
        // so a failed write never leaves a half workbook under the expected name.
        os::replaceWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.file.data()),
                                                    bytes.file.size()));
    } catch (const std::exception& e) {
        writeLog(logPath, log + "Export failed: " + e.what() + "\r\n");
        return false;
    }
    writeLog(logPath, log + "Export completed\r\n");
    return true;
}

}  // namespace tds::grid
