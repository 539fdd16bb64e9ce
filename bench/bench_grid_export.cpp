// Filling a grid sheet and exporting it as an Excel 97-2003 workbook, at
// growing row counts up to the format's limit: the time per row must stay
// flat (filling, format sharing and the writer are linear in the cells).
//
//   bench_grid_export [columns]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/grid/spread.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/vb/date.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tds;
    const int columns = argc > 1 ? std::atoi(argv[1]) : 16;
    const std::string folder = os::privateTempFolder();
    std::printf("%8s %10s %10s %12s %10s\n", "rows", "fill s", "export s", "us per row", "MB");
    for (int rows : {1000, 8000, 32000, 65000}) {
        grid::Spread g(nullptr, "fpGrid");
        auto start = Clock::now();
        g.MaxRows(rows);
        g.MaxCols(columns);
        g.BlockMode(true);
        g.Row(-1);
        g.Col(3);
        g.Col2(columns);
        g.CellType(grid::CellTypeNumber);
        g.Col(2);
        g.Col2(2);
        g.CellType(grid::CellTypeDate);
        g.BlockMode(false);
        for (int r = 1; r <= rows; ++r) {
            g.SetText(1, r, "Employee " + std::to_string(r));
            g.SetValue(2, r, vb::Variant(vb::DateSerial(2026, 4, 1 + r % 28)));
            for (int c = 3; c <= columns; ++c) g.SetValue(c, r, vb::Variant(r * 1.5 + c));
        }
        double fill = seconds(start);
        start = Clock::now();
        std::string path = folder + "/bench.xls";
        if (!g.ExportExcelBook(path, "")) {
            std::fprintf(stderr, "export failed at %d rows\n", rows);
            return 1;
        }
        double exported = seconds(start);
        double mb = static_cast<double>(os::readAllText(path).size()) / (1 << 20);
        std::printf("%8d %10.3f %10.3f %12.2f %10.1f\n", rows, fill, exported,
                    (fill + exported) / rows * 1e6, mb);
    }
    return 0;
}
