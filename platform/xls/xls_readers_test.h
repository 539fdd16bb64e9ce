#pragma once
// Reads an exported workbook back with three programs that are not ours:
// libfreexl, python3-xlrd and LibreOffice (soffice converting to CSV). Each
// gives the cells as text in one form, so a test compares them directly:
// numbers in their shortest form ("1500", "2.5"), dates "yyyy-mm-dd", texts as
// they are (UTF-8), empty cells "".
#include <freexl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace tds::xls::xlstest {

using Rows = std::vector<std::vector<std::string>>;

struct ReadSheet {
    std::string name;
    Rows rows;
    bool hidden = false;  // as xlrd reads it
};

inline std::string shortNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Every sheet through libfreexl; an error code as the only "name" on failure.
inline std::vector<ReadSheet> readWithFreexl(const std::string& path) {
    std::vector<ReadSheet> result;
    const void* handle = nullptr;
    int rc = freexl_open(path.c_str(), &handle);
    if (rc != FREEXL_OK) return {ReadSheet{"freexl_open failed " + std::to_string(rc), {}}};
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.name = name ? name : "";
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        for (unsigned int r = 0; r < rows; ++r) {
            std::vector<std::string> row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    row.push_back("<error>");
                    continue;
                }
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        row.push_back(std::to_string(v.value.int_value));
                        break;
                    case FREEXL_CELL_DOUBLE:
                        row.push_back(shortNumber(v.value.double_value));
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        row.push_back(v.value.text_value);
                        break;
                    default:
                        row.push_back("");
                        break;
                }
            }
            sheet.rows.push_back(std::move(row));
        }
        result.push_back(std::move(sheet));
    }
    freexl_close(handle);
    return result;
}

// Lines of "\x1f"-separated cells; a sheet starts with a line "#sheet <name>".
inline std::vector<ReadSheet> parseDump(const std::string& text) {
    std::vector<ReadSheet> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#sheet ", 0) == 0 || line.rfind("#hidden ", 0) == 0) {
            bool hidden = line[1] == 'h';
            result.push_back(ReadSheet{line.substr(hidden ? 8 : 7), {}, hidden});
            continue;
        }
        if (result.empty()) continue;
        std::vector<std::string> row;
        std::size_t start = 0;
        for (;;) {
            std::size_t at = line.find('\x1f', start);
            row.push_back(
                line.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
        result.back().rows.push_back(std::move(row));
    }
    return result;
}

inline const char* kXlrdScript = R"PY(
import sys, xlrd, datetime
book = xlrd.open_workbook(sys.argv[1])
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for sheet in book.sheets():
        out.write(("#hidden " if sheet.visibility else "#sheet ") + sheet.name + "\n")
        for r in range(sheet.nrows):
            cells = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    v = cell.value
                    cells.append("%d" % v if v == int(v) else repr(v))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    d = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
                    cells.append(d.strftime("%Y-%m-%d") if d.time() == datetime.time(0) else d.strftime("%Y-%m-%d %H:%M:%S"))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    cells.append("TRUE" if cell.value else "FALSE")
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    cells.append(cell.value)
                else:
                    cells.append("")
            out.write("\x1f".join(cells) + "\n")
)PY";

// True when a program of the name is on the PATH. xlrd is read through the
// system's python3, started by its full path (the one on the PATH may lack
// xlrd); the PATH is asked first all the same, so a case that reads with xlrd
// fails in the unit and database tiers, whose PATH holds no program.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && os::fileExists(os::joinPath(folder, program))) return true;
    return false;
}

inline std::vector<ReadSheet> readWithXlrd(const std::string& path, const std::string& folder) {
    if (!onPath("python3")) return {ReadSheet{"xlrd failed: no python3 on the PATH", {}}};
    std::string script = os::joinPath(folder, "dump.py");
    std::string out = os::joinPath(folder, "xlrd.txt");
    os::writeText(script, kXlrdScript);
    auto r = os::spawnProcess({"/usr/bin/python3", script, path, out});
    if (!r.started || r.exitStatus != 0) return {ReadSheet{"xlrd failed", {}}};
    return parseDump(os::readAllText(out));
}

// The rows of the first sheet as xlrd reads their row records: for each row
// up to the last holding a cell, "<height in twips>" or "<height> hidden", or
// "" for a row without a record of its own.
inline std::vector<std::string> readRowLooksWithXlrd(const std::string& path,
                                                     const std::string& folder) {
    static const char* script = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for r in range(sheet.nrows):
        info = sheet.rowinfo_map.get(r)
        out.write("" if info is None else "%d%s" % (info.height, " hidden" if info.hidden else ""))
        out.write("\n")
)PY";
    const std::string file = os::joinPath(folder, "rows.py");
    const std::string out = os::joinPath(folder, "rows.txt");
    os::writeText(file, script);
    auto r = os::spawnProcess({"/usr/bin/python3", file, path, out});
    if (!r.started || r.exitStatus != 0) return {"xlrd failed"};
    std::vector<std::string> rows;
    std::istringstream in(os::readAllText(out));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// How the first sheet looks as xlrd reads its formats: each cell of `row`
// (from 0) as "<horizontal> <vertical>[ wrap][ fill RRGGBB]" ("general
// bottom" for a plain cell), and each column's width in 1/256 of a digit,
// with " hidden" when it is hidden ("" for a column of the standard width).
struct SheetLooks {
    std::vector<std::string> cells, columns;
};
inline SheetLooks readLooksWithXlrd(const std::string& path, const std::string& folder, int row) {
    static const char* script = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
row = int(sys.argv[3])
across = {0: "general", 1: "left", 2: "centre", 3: "right"}
down = {0: "top", 1: "centre", 2: "bottom"}
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for c in range(sheet.ncols):
        xf = book.xf_list[sheet.cell_xf_index(row, c)]
        a = xf.alignment
        look = "%s %s" % (across.get(a.hor_align, a.hor_align), down.get(a.vert_align, a.vert_align))
        if a.text_wrapped:
            look += " wrap"
        if xf.background.fill_pattern == 1:
            look += " fill %02X%02X%02X" % book.colour_map[xf.background.pattern_colour_index]
        out.write("cell " + look + "\n")
    for c in range(sheet.ncols):
        info = sheet.colinfo_map.get(c)
        out.write("col " + ("" if info is None else "%d%s" % (info.width, " hidden" if info.hidden else "")) + "\n")
)PY";
    const std::string file = os::joinPath(folder, "looks.py");
    const std::string out = os::joinPath(folder, "looks.txt");
    os::writeText(file, script);
    auto r = os::spawnProcess({"/usr/bin/python3", file, path, out, std::to_string(row)});
    if (!r.started || r.exitStatus != 0) return {{"xlrd failed"}, {}};
    SheetLooks looks;
    std::istringstream in(os::readAllText(out));
    for (std::string line; std::getline(in, line);)
        (line.rfind("cell ", 0) == 0 ? looks.cells : looks.columns)
            .push_back(line.substr(line.find(' ') + 1));
    return looks;
}

inline bool haveSoffice() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        if (os::fileExists(std::string(dir) + "soffice")) return true;
    }
    return false;
}

// The first sheet as LibreOffice sees it, through its CSV export in UTF-8
// (separator \x1f, no quoting needed for the test's texts).
inline Rows readWithSoffice(const std::string& path, const std::string& folder) {
    std::string outDir = os::joinPath(folder, "csv");
    os::createFolders(outDir);
    auto r = os::spawnProcess(
        {"soffice", "-env:UserInstallation=file://" + os::joinPath(folder, "lo-profile"),
         "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):31,,76,1", "--outdir",
         outDir, path});
    if (!r.started || r.exitStatus != 0) return {{"soffice failed"}};
    std::string base = path.substr(path.find_last_of('/') + 1);
    base = base.substr(0, base.find_last_of('.')) + ".csv";
    std::string text = os::readAllText(os::joinPath(outDir, base));
    auto sheets = parseDump("#sheet x\n" + text);
    return sheets.empty() ? Rows{} : sheets[0].rows;
}

}  // namespace tds::xls::xlstest
