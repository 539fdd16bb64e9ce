// The structure check of workbook files runs on whatever an employee sends
// in, in the component's own process: any bytes give a sound file or a
// problem in words, never a fault. A sound file comes back as the workbook to
// read (each sheet's declared size widened to its cells), and that workbook
// is sound and comes back from the check as it went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/xls/xls_structure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::xls::XlsStructure checked =
        tds::xls::checkXlsStructure(std::span<const std::uint8_t>(data, size));
    if (checked.problem.empty() == checked.workbook.empty()) std::abort();
    if (!checked.workbook.empty()) {
        const tds::xls::XlsStructure again = tds::xls::checkXlsStructure(checked.workbook);
        if (!again.problem.empty() || again.workbook != checked.workbook) std::abort();
    }
    return 0;
}
