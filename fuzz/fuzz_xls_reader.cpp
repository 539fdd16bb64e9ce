// The declaration import reads workbooks that employees send in: any bytes
// must either read as a workbook or be refused with the reader's error, and a
// workbook that reads must answer every cell question inside and outside its
// sheets without fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vb/vb_error.h"
#include "platform/xls/xls_reader.h"

using namespace tds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/fuzz_xls_readerXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    try {
        const xls::XlsWorkbook book = xls::XlsWorkbook::open(path);
        for (int s = -1; s <= static_cast<int>(book.sheetNames().size()); ++s) {
            const int rows = book.rowCount(s), cols = book.colCount(s);
            for (int r = 0; r <= rows + 1 && r < 300; ++r)
                for (int c = 0; c <= cols + 1; ++c) (void)book.cell(s, r, c);
        }
    } catch (const vb::VbError& e) {
        if (e.number() != xls::kXlsUnreadable) std::abort();
    }
    unlink(path);
    return 0;
}
