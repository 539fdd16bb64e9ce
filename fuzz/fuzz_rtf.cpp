// The mailed report pages are RTF files read back to find the employee's code:
// any byte sequence must turn into plain text without a crash or a runaway.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/controls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string rtf(reinterpret_cast<const char*>(data), size);
    std::string text = tds::ui::rtfToPlainText(rtf);
    // Plain text never grows beyond a few characters per input byte.
    if (text.size() > 4 * size + 16) std::abort();
    return 0;
}
