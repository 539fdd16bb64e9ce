// The structure check of workbook files runs on whatever an employee sends
// in, in the component's own process: any bytes give a sound file or a
// problem in words, never a fault. A sound file whose cells reach beyond a
// sheet's declared size comes back widened, and the widened file is sound
// with every cell inside its sheet's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/xls/xls_structure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::xls::XlsStructure checked =
        tds::xls::checkXlsStructure(std::span<const std::uint8_t>(data, size));
    if (!checked.widened.empty()) {
        if (!checked.problem.empty()) std::abort();
        const tds::xls::XlsStructure again = tds::xls::checkXlsStructure(checked.widened);
        if (!again.problem.empty() || !again.widened.empty()) std::abort();
    }
    return 0;
}
