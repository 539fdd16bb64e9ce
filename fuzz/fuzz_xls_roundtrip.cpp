// The workbook writer, read back: cells made from the input (texts of any
// bytes, numbers of any bits, dates) are written as an Excel 97-2003 workbook
// and read back with libfreexl; every cell must come back as it was written.
#include <freexl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "platform/os/temp_files.h"
#include "platform/vb/date.h"
#include "platform/xls/xls_writer.h"

using namespace tds;

namespace {

// A cursor over the fuzz input: p and left move together, so p always has exactly left bytes
// behind it.
struct Input {
    const std::uint8_t* p;
    std::size_t left;
    // Copies n bytes out and steps past them, or returns false with the cursor and out untouched.
    // A short tail therefore ends the parse below instead of producing a half-filled value.
    bool take(void* out, std::size_t n) {
        if (left < n) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    std::map<std::pair<std::uint32_t, std::uint32_t>, vb::Variant> cells;
    std::uint8_t op = 0;
    while (in.take(&op, 1)) {
        std::uint16_t row = 0;
        std::uint8_t col = 0;
        if (!in.take(&row, 2) || !in.take(&col, 1)) break;
        vb::Variant value;
        // The operation byte modulo 3 picks the kind of cell: 0 text, 1 number, 2 date. An op of 7
        // gives 1, a number.
        if (op % 3 == 0) {
            std::uint16_t len = 0;
            if (!in.take(&len, 2)) break;
            // The length is capped at 19999 and at the bytes left, so the take that follows cannot
            // fail: a len of 20005 asks for 5 characters, and gets 3 when only 3 bytes remain.
            std::string text(std::min<std::size_t>(len % 20000, in.left), ' ');
            in.take(text.data(), text.size());
            for (char& c : text) {
                if (c == 0) c = ' ';  // the reader hands texts back as C strings
            }
            value = vb::Variant(text);
        } else if (op % 3 == 1) {
            double number = 0;
            if (!in.take(&number, 8)) break;
            // NaN and the infinities are passed over; a NaN would also fail the equality check
            // further down, being unequal even to itself.
            if (!std::isfinite(number)) continue;
            value = vb::Variant(number);
        } else {
            std::uint16_t days = 0;
            if (!in.take(&days, 2)) break;
            // Whole days only, from 61 to 65596, so no date carries a time of day.
            value = vb::Variant(vb::Date{61.0 + days});
        }
        // Rows stay within 0 to 2999 and columns within 0 to 255. A repeated position overwrites
        // the earlier value, so the comparison expects the last one written.
        cells[{row % 3000u, col}] = value;
    }

    xls::XlsSheet sheet{"Fuzz", false, {}};
    for (const auto& [at, v] : cells) sheet.cells.push_back({at.first, at.second, v});
    auto bytes = xls::buildXlsWorkbook({sheet});

    static const std::string path = os::privateTempFolder() + "/fuzz-roundtrip.xls";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.file.data()),
               static_cast<std::streamsize>(bytes.file.size()));
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) std::abort();
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK) std::abort();
    for (const auto& [at, v] : cells) {
        FreeXL_CellValue got;
        if (freexl_get_cell_value(handle, at.first, static_cast<unsigned short>(at.second), &got) !=
            FREEXL_OK) {
            // An empty text writes no cell, so it may lie outside the sheet's used area.
            if (v.isString() && v.stringRef().empty()) continue;
            std::abort();
        }
        if (v.isString()) {
            // The expected text takes the same trip through UTF-16 and back, so bytes that are not
            // valid UTF-8 are compared in their converted form, not as the raw input.
            std::string expected = xls::utf16ToUtf8(xls::utf8ToUtf16(v.stringRef()));
            if (expected.empty()
                    ? got.type != FREEXL_CELL_NULL
                    : (got.type != FREEXL_CELL_SST_TEXT || expected != got.value.text_value))
                std::abort();
        } else if (v.isDate()) {
            if (got.type != FREEXL_CELL_DATE ||
                vb::isoDateText(vb::Date{v.toDouble()}) != got.value.text_value)
                std::abort();
        } else {
            // A number may be handed back as an integer or a double; either is widened to double
            // and must equal the original exactly, with no tolerance.
            double back =
                got.type == FREEXL_CELL_INT ? got.value.int_value : got.value.double_value;
            if ((got.type != FREEXL_CELL_DOUBLE && got.type != FREEXL_CELL_INT) ||
                back != v.toDouble())
                std::abort();
        }
    }
    freexl_close(handle);
    return 0;
}
