// The structure check of workbook files runs on whatever an employee sends
// in, in the component's own process: any bytes give a sound file or a
// problem in words, never a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/xls/xls_structure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)tds::xls::xlsStructureProblem(std::span<const std::uint8_t>(data, size));
    return 0;
}
