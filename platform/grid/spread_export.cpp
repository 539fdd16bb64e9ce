// The grid's Excel export and its log.
#include <optional>
#include <string_view>
#include <utility>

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

// A colour as a workbook holds it (0xRRGGBB): an OLE colour's own; the
// window's and the buttons' system colours as the desktop draws them;
// nothing for another system colour.
std::optional<std::uint32_t> workbookColour(long ole) {
    constexpr long kSystem = 0x80000000L, kWindowBackground = 0x80000005L,
                   kButtonFace = 0x8000000FL;
    if ((ole & kSystem) == 0)
        return static_cast<std::uint32_t>(((ole & 0xFF) << 16) | (ole & 0xFF00) |
                                          ((ole >> 16) & 0xFF));
    if (ole == kWindowBackground) return 0xFFFFFF;
    if (ole == kButtonFace) return 0xF0F0F0;
    return std::nullopt;
}

// How a cell looks in the workbook: its alignment, its lines, the colour the
// program gave it. A cell of a look of its own sits in the middle of its row's
// height, as the grid draws its cells.
xls::XlsStyle cellLook(const CellFormat& f) {
    xls::XlsStyle look;
    switch (f.hAlign) {
        case TypeHAlignLeft:
            look.hAlign = xls::XlsHAlign::Left;
            break;
        case TypeHAlignRight:
            look.hAlign = xls::XlsHAlign::Right;
            break;
        case TypeHAlignCenter:
            look.hAlign = xls::XlsHAlign::Centre;
            break;
        default:
            break;
    }
    look.wrap = f.multiLine;
    if (f.backColorSet || f.backColor != kDefaultBackColor) look.fill = workbookColour(f.backColor);
    if (look != xls::XlsStyle{}) look.vAlign = xls::XlsVAlign::Centre;
    return look;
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
    // A column the grid hides or gives a width of its own keeps it.
    for (int c = colShift ? 0 : 1; c <= lastCol; ++c)
        if (sheet.colHidden(c) || sheet.colWidthSet(c))
            x.columns.push_back({static_cast<std::uint32_t>(c - 1 + static_cast<int>(colShift)),
                                 sheet.colWidth(c), sheet.colHidden(c)});
    for (int r = 1; r <= lastRow; ++r) {
        std::uint32_t xr = static_cast<std::uint32_t>(r - 1) + rowShift;
        // A row the grid hides or gives a height of its own keeps it in the
        // workbook (a row of height 0 is hidden there too).
        if (sheet.rowHidden(r) || sheet.rowHeightSet(r))
            x.rows.push_back({xr, sheet.rowHeight(r), sheet.rowHidden(r)});
        if (colShift) x.cells.push_back({xr, 0, vb::Variant(sheet.rowHeader(r))});
        for (int c = 1; c <= lastCol; ++c) {
            vb::Variant v = exportValue(sheet, c, r);
            xls::XlsStyle look = cellLook(sheet.format(c, r));
            if (!v.isEmpty() || look != xls::XlsStyle{})
                x.cells.push_back({xr, static_cast<std::uint32_t>(c - 1) + colShift, std::move(v),
                                   std::move(look)});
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
    return exportSheets({state_.sheet}, path, sheetName, logPath, flags);
}

bool Spread::exportSheets(const std::vector<int>& sheets, const std::string& path,
                          const std::string& sheetName, const std::string& logPath, int flags) {
    std::string log = "Export to " + path + "\r\n";
    exportFailure_.clear();
    std::vector<xls::XlsSheet> book;
    for (int n : sheets) {
        const grid::Sheet& sh = state_.sheets[static_cast<std::size_t>(n - 1)];
        addSheet(book, sh, sheetName.empty() ? sh.name() : sheetName, flags);
    }
    try {
        // The cells go to the writer as they are, never copied.
        xls::XlsWorkbookBytes bytes = xls::buildXlsWorkbook(std::move(book));
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const grid::Sheet& sh = state_.sheets[static_cast<std::size_t>(sheets[i] - 1)];
            log += "Sheet \"" + bytes.names[i] + "\": " + std::to_string(sh.lastDataRow()) +
                   " rows, " + std::to_string(sh.maxCols()) + " columns\r\n";
        }
        // Written to a new private file beside the target and moved into place,
        // so a failed write never leaves a half workbook under the expected name.
        os::replaceWholeFile(
            path,
            std::string_view(reinterpret_cast<const char*>(bytes.file.data()), bytes.file.size()));
    } catch (const std::exception& e) {
        exportFailure_ = e.what();
        writeLog(logPath, log + "Export failed: " + exportFailure_ + "\r\n");
        return false;
    }
    writeLog(logPath, log + "Export completed\r\n");
    return true;
}

}  // namespace tds::grid
